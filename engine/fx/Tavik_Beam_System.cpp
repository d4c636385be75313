#include "engine/fx/Tavik_Beam_System.h"

float Tavik_Beam_System::s_fEndEffectAngleTolerance{};

void Tavik_Beam_System::Initialise() {}
void Tavik_Beam_System::Shutdown() {}
void Tavik_Beam_System::Reset() {}
void Tavik_Beam_System::Update() {}
void Tavik_Beam_System::Render() {}
