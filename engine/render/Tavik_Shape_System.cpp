#include "engine/render/Tavik_Shape_System.h"

void Tavik_Shape_System::Initialise() {}
void Tavik_Shape_System::Shutdown() {}
void Tavik_Shape_System::Reset() {}
