#include "engine/ai/Tavik_AI_Navigation_System.h"

void Tavik_AI_Navigation_System::Initialise() {}
void Tavik_AI_Navigation_System::Shutdown() {}
void Tavik_AI_Navigation_System::Reset() {}
