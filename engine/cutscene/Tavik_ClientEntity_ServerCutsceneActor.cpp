#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"

#include "engine/net/Tavik_Message.h"

Tavik_ClientEntity_ServerCutsceneActor::Tavik_ClientEntity_ServerCutsceneActor() { DeleteInterpolator(); }

bool Tavik_ClientEntity_ServerCutsceneActor::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID != kMessageDestroy) {
        m_xMessageData.Keep(message);
    }
    return Tavik_Entity_Renderable::HandleMessage(message);
}

void Tavik_ClientEntity_ServerCutsceneActor::Render() {}

void Tavik_ClientEntity_ServerCutsceneActor::Render(const Tavik_Vector_3& /*position*/,
                                                    const Tavik_Matrix_3x3& /*orientation*/) {}
