#include "engine/sound/Tavik_Sound_DialogueController.h"

void Tavik_Sound_DialogueController::Update() {}
void Tavik_Sound_DialogueController::DestroyAllDialogue() {}
