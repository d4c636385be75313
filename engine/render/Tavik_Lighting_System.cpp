#include "engine/render/Tavik_Lighting_System.h"

void Tavik_Lighting_System::Initialise() {}
void Tavik_Lighting_System::Shutdown() {}
void Tavik_Lighting_System::Reset() {}
