#include "engine/animation/Tavik_Animation_System.h"

void Tavik_Animation_System::Initialise() {}
void Tavik_Animation_System::Shutdown() {}
void Tavik_Animation_System::Reset() {}
