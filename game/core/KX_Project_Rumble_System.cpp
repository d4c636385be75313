// The game's side of the engine's rumble start-up and shutdown: nothing of its own beyond its console
// half's.
#include "engine/input/Tavik_Rumble_System.h"

void Tavik_Rumble_System::Project_Initialise() { PlatformProject_Initialise(); }

void Tavik_Rumble_System::Project_Shutdown() { PlatformProject_Shutdown(); }
