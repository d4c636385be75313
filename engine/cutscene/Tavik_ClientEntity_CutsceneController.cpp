#include "engine/cutscene/Tavik_ClientEntity_CutsceneController.h"

#include "engine/net/Tavik_Message.h"

Tavik_ClientEntity_CutsceneController::Tavik_ClientEntity_CutsceneController() { m_usClassification = kClassification; }

bool Tavik_ClientEntity_CutsceneController::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID != kMessageDestroy) {
        m_xMessageData.Keep(message);
    }
    return Tavik_Entity_Renderable::HandleMessage(message);
}

void Tavik_ClientEntity_CutsceneController::Render() {}
