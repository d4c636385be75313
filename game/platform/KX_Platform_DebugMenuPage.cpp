// The console half of the debug menu page: the page id comes from the boot options.
#include "console/boot.h"
#include "game/menus/KX_DebugMenuPage.h"

int32_t KX_DebugMenuPage::Platform_GetRequestedPage() { return console::GetBootOptions().menuPage; }
