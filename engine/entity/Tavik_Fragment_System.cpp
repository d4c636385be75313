#include "engine/entity/Tavik_Fragment_System.h"

void Tavik_Fragment_System::Initialise() {}
void Tavik_Fragment_System::Shutdown() {}
void Tavik_Fragment_System::Reset() {}
