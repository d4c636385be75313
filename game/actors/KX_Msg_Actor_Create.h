// Message 0x8044: an actor's create message, which its server actor sends so that every client makes
// the actor's client half. The sender, the client factory and the tests share this one layout of the
// message's 48 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_Actor_Create : Tavik_Payload<KX_Msg_Actor_Create, 0x8044, 48> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_fYaw, m_fHealth, m_uSkin, m_iCharacterType, m_uSkinTextureHash, m_xRagdollFallDirection,
                m_ucFlags);
        // Behind the flag byte the record is padded to a whole number of words.
        archive.Pad(3);
    }

    // Bits of the flag byte.
    static constexpr uint8_t kFlagActive = 0x80;
    static constexpr uint8_t kFlagDead = 0x40;
    static constexpr uint8_t kFlagPaused = 0x20;

    Tavik_Vector_3 m_xPosition;
    float m_fYaw = 0.0f;
    float m_fHealth = 0.0f;
    uint32_t m_uSkin = 0;
    int32_t m_iCharacterType = 0;  // KX_CHAR_TYPE
    uint32_t m_uSkinTextureHash = 0;
    Tavik_Vector_3 m_xRagdollFallDirection;
    uint8_t m_ucFlags = 0;
};
