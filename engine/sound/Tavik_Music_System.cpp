/*
 * Empty start, stop and frame hooks; StopSecondary always answers false.
 */
#include "engine/sound/Tavik_Music_System.h"

void Tavik_Music_System::Initialise() {}
void Tavik_Music_System::Shutdown() {}
void Tavik_Music_System::Update() {}
bool Tavik_Music_System::StopSecondary() { return false; }
