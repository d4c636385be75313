// The damage message (0x804C) sent to the victim's server entity: where the harm came from, its flags,
// the total after every adjustment, who dealt it with what, the bone hit, a word from the caller and the
// position. The damage service, the victims and the tests share this one layout of 48 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_Damage : Tavik_Payload<KX_Msg_Damage, 0x804C, 48> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xDirection, m_uFlags, m_fTotalDamage, m_uAttackerGuid);
        archive(m_uWeapon, m_iBoneId, m_uPassedWord, m_xPosition);
    }

    // Set when component 4 of the final block is above 0.
    static constexpr uint32_t kFlagComponent4 = 0x8;
    // Set when the fire component of the final block is above 0.
    static constexpr uint32_t kFlagBurning = 0x2;

    Tavik_Vector_3 m_xDirection;
    uint32_t m_uFlags = 0;
    float m_fTotalDamage = 0.0f;
    uint32_t m_uAttackerGuid = 999;
    uint32_t m_uWeapon = 0;
    int32_t m_iBoneId = 0;
    uint32_t m_uPassedWord = 0;
    Tavik_Vector_3 m_xPosition;
};
