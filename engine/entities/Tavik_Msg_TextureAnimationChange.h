// Message 26: change the texture animation of an entity that shows one (a physical object, or the
// level's texture-animation control): a new sequence, a new speed, or both, as the flags say. The
// senders, the receivers and the tests share this one layout of the 12 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct Tavik_Msg_TextureAnimationChange : Tavik_Payload<Tavik_Msg_TextureAnimationChange, 26, 12> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uFlags, m_uSequence, m_fSpeed); }

    static constexpr uint32_t kFlagSetSequence = 0x80000000u;
    static constexpr uint32_t kFlagSetSpeed = 0x40000000u;

    Tavik_Msg_TextureAnimationChange() = default;
    Tavik_Msg_TextureAnimationChange(uint32_t flags, uint32_t sequence, float speed)
        : m_uFlags(flags), m_uSequence(sequence), m_fSpeed(speed) {}

    uint32_t m_uFlags = 0;
    uint32_t m_uSequence = 0;
    float m_fSpeed = 0.0f;
};
