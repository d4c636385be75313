/*
 * Defines the rumble entry points with empty bodies, so calling them changes neither flag.
 */
#include "engine/core/Tavik_Rumble_System.h"

bool Tavik_Rumble_System::s_bPaused{};
bool Tavik_Rumble_System::s_bInitialised{};

void Tavik_Rumble_System::Initialise() {}
void Tavik_Rumble_System::Shutdown() {}
void Tavik_Rumble_System::Update() {}
void Tavik_Rumble_System::StopAllRumbling() {}
