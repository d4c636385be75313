#include "engine/sound/Tavik_ShapeSound_System.h"

void Tavik_ShapeSound_System::Initialise() {}
void Tavik_ShapeSound_System::Shutdown() {}
void Tavik_ShapeSound_System::Reset() {}
