#include "engine/sound/Tavik_Sound_DialogueController.h"

void Tavik_Sound_DialogueController::Update() {}
void Tavik_Sound_DialogueController::DestroyAllDialogue() {}
void Tavik_Sound_DialogueController::UpdateDialogueHandle(int32_t& handle) { handle = -1; }
void Tavik_Sound_DialogueController::DestroyDialogue(int32_t& handle) { handle = -1; }
