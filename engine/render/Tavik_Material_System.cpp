#include "engine/render/Tavik_Material_System.h"

void Tavik_Material_System::Initialise() {}
void Tavik_Material_System::Shutdown() {}
void Tavik_Material_System::Reset() {}
