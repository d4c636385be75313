// Message 130: level logic sets the sequence and speed of one of the level's texture animations on every
// client machine. The sender (the texture-animation control entity), the client's texture-animation
// system and the tests share this one layout of the 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct Tavik_Msg_TextureAnimation : Tavik_Payload<Tavik_Msg_TextureAnimation, 130, 8> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uAnimationHash, m_sSpeedTimes100, m_ucSequence);
        archive.Pad(1);
    }

    uint32_t m_uAnimationHash = 0;
    // The speed times 100, rounded.
    int16_t m_sSpeedTimes100 = 100;
    uint8_t m_ucSequence = 0;

    // The speed field for a speed: times 100, halves rounded away from zero, held to the field's range.
    static int16_t EncodeSpeed(float speed);
    float GetSpeed() const { return static_cast<float>(m_sSpeedTimes100) / 100.0f; }
};
