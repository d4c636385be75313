#include "engine/physics/Tavik_Environment_System.h"

void Tavik_Environment_System::Initialise() {}
void Tavik_Environment_System::Shutdown() {}
void Tavik_Environment_System::Reset() {}
void Tavik_Environment_System::Update() {}
