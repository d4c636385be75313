#include "engine/entity/Tavik_Entity_System.h"

void Tavik_Entity_System::Initialise() {}
void Tavik_Entity_System::Shutdown() {}
void Tavik_Entity_System::Reset() {}
