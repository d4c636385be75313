// The health pack a local player used (message 0x803A, to the player's own server half): the two health
// bonuses of the inventory's medi-pack level, the immediate one and the regeneration reserve. The sender,
// the server half and the tests share this 8-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_HealthPack {
    static constexpr uint16_t kMessageID = 0x803A;
    static constexpr uint32_t kDataSize = 8;

    float m_fImmediateBonus = 0.0f;
    float m_fRegenerationBonus = 0.0f;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
