#include "engine/sound/Tavik_ModuleReverb_System.h"

void Tavik_ModuleReverb_System::Initialise() {}
void Tavik_ModuleReverb_System::Shutdown() {}
void Tavik_ModuleReverb_System::Reset() {}
