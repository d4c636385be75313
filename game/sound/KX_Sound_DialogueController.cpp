#include "game/sound/KX_Sound_DialogueController.h"

void KX_Sound_DialogueController::Initialise() {}
void KX_Sound_DialogueController::Shutdown() {}
void KX_Sound_DialogueController::RenderDialogueStats() {}

int32_t KX_Sound_DialogueController::PlayDialogue(uint32_t /*category*/, uint32_t /*characterType*/,
                                                  const Tavik_Vector_3& /*position*/) {
    return -1;
}

int32_t KX_Sound_DialogueController::PlayScriptDialogue(uint32_t /*sound*/, const Tavik_Vector_3& /*position*/,
                                                        uint32_t /*parameter*/) {
    return -1;
}

void KX_Sound_DialogueController::DestroyDialogue(int32_t& handle) { handle = -1; }

bool KX_Sound_DialogueController::ChipIsSpeaking(uint32_t /*chip*/) { return false; }

int32_t KX_Sound_DialogueController::PlayDialogue(const KX_Zoru_Dialogue_ID& /*dialogue*/,
                                                  const Tavik_Vector_3* /*position*/, float /*radius*/) {
    return -1;
}

int32_t KX_Sound_DialogueController::PlayDialogue(const KX_Dazidi_Dialogue_ID& /*dialogue*/,
                                                  const Tavik_Vector_3* /*position*/, float /*radius*/) {
    return -1;
}

int32_t KX_Sound_DialogueController::PlayDialogue(const KX_Dodeza_Dialogue_ID& /*dialogue*/,
                                                  const Tavik_Vector_3* /*position*/, float /*radius*/) {
    return -1;
}
