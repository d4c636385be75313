#include "engine/physics/Tavik_Module_System.h"

void Tavik_Module_System::Initialise() {}
void Tavik_Module_System::Shutdown() {}
void Tavik_Module_System::Reset() {}
