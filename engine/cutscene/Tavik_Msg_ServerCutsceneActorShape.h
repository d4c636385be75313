// Message 106: the state of a shape actor of a cutscene that runs on the server, sent by the actor's
// server entity at its start and every frame. The first one for a GUID makes the actor's client twin.
// The sender, the client factory and the tests share this one layout of the message's 40 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_Msg_ServerCutsceneActorShape : Tavik_Payload<Tavik_Msg_ServerCutsceneActorShape, 106, 40> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uCutsceneHash, m_uShapeHash, m_xPosition, m_xOrientation, m_fCutsceneTime);
    }

    uint32_t m_uCutsceneHash = 0;
    uint32_t m_uShapeHash = 0;
    Tavik_Vector_3 m_xPosition;
    Tavik_Quat m_xOrientation;
    float m_fCutsceneTime = 0.0f;
};
