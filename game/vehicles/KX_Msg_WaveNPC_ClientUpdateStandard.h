// Message 0x806E: a wave NPC's state, sent by its server half every frame. The first one for a GUID
// makes the NPC's client half. Bytes 0 to 55 have the layout of the engine's cutscene hierarchy actor
// update. The sender, the client factory and the tests share this one layout of the 84 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_WaveNPC_ClientUpdateStandard {
    static constexpr uint16_t kMessageID = 0x806E;
    static constexpr uint32_t kDataSize = 84;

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
    Tavik_Quat m_xWeaponOrientation;
    uint8_t m_ucWeaponFiring = 0;
    int32_t m_iKind = 0;  // KX_WAVENPC_TYPE

    // The whole layout from the reader; false when it is short (the fields are then their defaults).
    bool Read(Tavik_DataReader& reader);
    // The whole layout, the unused word and the padding written as zeros.
    bool Write(Tavik_DataWriter& writer) const;
};
