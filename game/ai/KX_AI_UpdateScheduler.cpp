#include "game/ai/KX_AI_UpdateScheduler.h"

void KX_AI_UpdateScheduler::BeginFrame() {}
void KX_AI_UpdateScheduler::EndFrame() {}
