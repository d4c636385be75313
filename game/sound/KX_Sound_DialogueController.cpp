#include "game/sound/KX_Sound_DialogueController.h"

void KX_Sound_DialogueController::Initialise() {}
void KX_Sound_DialogueController::Shutdown() {}
void KX_Sound_DialogueController::RenderDialogueStats() {}
