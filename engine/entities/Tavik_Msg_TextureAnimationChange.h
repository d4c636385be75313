// Message 26: change the texture animation of an entity that shows one (a physical object, or the
// level's texture-animation control): a new sequence, a new speed, or both, as the flags say. The
// senders, the receivers and the tests share this one layout of the 12 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct Tavik_Msg_TextureAnimationChange {
    static constexpr uint16_t kMessageID = 26;
    static constexpr uint32_t kDataSize = 12;
    static constexpr uint32_t kFlagSetSequence = 0x80000000u;
    static constexpr uint32_t kFlagSetSpeed = 0x40000000u;

    uint32_t m_uFlags = 0;
    uint32_t m_uSequence = 0;
    float m_fSpeed = 0.0f;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
