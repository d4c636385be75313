// The console half of the showcase stand-in: the boot option that switches it on.
#include "game/core/KX_DebugShowcase.h"

#include "console/boot.h"

bool KX_DebugShowcase::Platform_IsRequested() { return console::GetBootOptions().showcase; }
