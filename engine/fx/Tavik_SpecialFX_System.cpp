#include "engine/fx/Tavik_SpecialFX_System.h"

void Tavik_SpecialFX_System::Initialise() {}
void Tavik_SpecialFX_System::Shutdown() {}
void Tavik_SpecialFX_System::Reset() {}
