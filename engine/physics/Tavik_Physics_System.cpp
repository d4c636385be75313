#include "engine/physics/Tavik_Physics_System.h"

void Tavik_Physics_System::Initialise() {}
void Tavik_Physics_System::Shutdown() {}
void Tavik_Physics_System::Reset() {}
void Tavik_Physics_System::Update() {}
