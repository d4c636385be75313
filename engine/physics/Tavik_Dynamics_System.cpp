#include "engine/physics/Tavik_Dynamics_System.h"

float Tavik_Dynamics_System::s_fGravity = 10.0f;

void Tavik_Dynamics_System::Initialise() {}
void Tavik_Dynamics_System::Shutdown() {}
void Tavik_Dynamics_System::Reset() {}
