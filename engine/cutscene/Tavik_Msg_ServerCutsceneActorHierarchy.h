// Message 96: the state of a skinned actor of a cutscene that runs on the server, sent by the actor's
// server entity at its start and every frame. The first one for a GUID makes the actor's client twin.
// The sender, the client factory and the tests share this one layout of the message's 60 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_Msg_ServerCutsceneActorHierarchy : Tavik_Payload<Tavik_Msg_ServerCutsceneActorHierarchy, 96, 60> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uCutsceneHash, m_sSkinIndex, m_sAnimationIndex, m_iAnimationMode, m_fAnimationStart, m_uFlags,
                m_xPosition, m_xOrientation, m_fTrackSpeed, m_fCutsceneTime, m_uTextureHash);
    }

    uint32_t m_uCutsceneHash = 0;
    int16_t m_sSkinIndex = 0;
    int16_t m_sAnimationIndex = 0;
    int32_t m_iAnimationMode = 0;
    float m_fAnimationStart = 0.0f;
    uint32_t m_uFlags = 0;
    Tavik_Vector_3 m_xPosition;
    Tavik_Quat m_xOrientation;
    float m_fTrackSpeed = 0.0f;
    float m_fCutsceneTime = 0.0f;
    uint32_t m_uTextureHash = 0;
};
