#include "game/hud/KX_HUD_System.h"

void KX_HUD_System::Initialise() {}
void KX_HUD_System::Shutdown() {}
