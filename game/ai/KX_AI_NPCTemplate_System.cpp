#include "game/ai/KX_AI_NPCTemplate_System.h"

void KX_AI_NPCTemplate_System::Initialise() {}
void KX_AI_NPCTemplate_System::Shutdown() {}
