// Message 130: level logic sets the sequence and speed of one of the level's texture animations on every
// client machine. The sender (the texture-animation control entity), the client's texture-animation
// system and the tests share this one layout of the 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct Tavik_Msg_TextureAnimation {
    static constexpr uint16_t kMessageID = 130;
    static constexpr uint32_t kDataSize = 8;

    uint32_t m_uAnimationHash = 0;
    // The speed times 100, rounded.
    int16_t m_sSpeedTimes100 = 100;
    uint8_t m_ucSequence = 0;

    // The speed field for a speed: times 100, halves rounded away from zero, held to the field's range.
    static int16_t EncodeSpeed(float speed);
    float GetSpeed() const { return static_cast<float>(m_sSpeedTimes100) / 100.0f; }

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
