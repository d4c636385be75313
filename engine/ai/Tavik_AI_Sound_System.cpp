#include "engine/ai/Tavik_AI_Sound_System.h"

void Tavik_AI_Sound_System::Initialise() {}
void Tavik_AI_Sound_System::Shutdown() {}
void Tavik_AI_Sound_System::Update() {}
void Tavik_AI_Sound_System::Reset() {}
