#include "game/ai/KX_AI_System.h"

void KX_AI_System::PreLoadInitialise() {}
void KX_AI_System::PrePlayInitialise() {}
void KX_AI_System::Shutdown() {}
void KX_AI_System::RenderDebugInfo() {}
