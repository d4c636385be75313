#include "engine/sound/Tavik_Sound_System.h"

void Tavik_Sound_System::Initialise() {}
void Tavik_Sound_System::Shutdown() {}
void Tavik_Sound_System::Reset() {}
void Tavik_Sound_System::Update() {}
void Tavik_Sound_System::PauseAllSystems(bool /*bRelease*/) {}
void Tavik_Sound_System::UnpauseAllSystems() {}
