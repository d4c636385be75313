// The game's user-input hooks on this console: the engine's snapshot needs nothing more.
#include "engine/input/Tavik_UserInput.h"

void Tavik_UserInput::PlatformProject_Initialise() {}

void Tavik_UserInput::PlatformProject_Update() {}

void Tavik_UserInput::PlatformProject_Shutdown() {}
