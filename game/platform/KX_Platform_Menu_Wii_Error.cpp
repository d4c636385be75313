// The console half of the flash-memory error pages: the way out to the console's data management
// screen, where the player can make room or remove damaged data.
#include "engine/platform/Tavik_GX.h"
#include "game/core/KX_Connection.h"
#include "game/menus/KX_Menu_Wii_Error.h"

void KX_Menu_Wii_Error::Platform_ReturnToDataManager() {
    KX_Connection::Log(2, u"Save data: leaving for the console's data management screen");
    // Does not return on the console; the host ends the process (or a test's exit hook takes it).
    Tavik_GX::ReturnToDataManager();
}
