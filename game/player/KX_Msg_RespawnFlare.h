// The respawn flare (message 0x809B) the server player sends every client while its player waits for the
// next respawn wave: where the flare burns. The sender, the client and the tests share this 12-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_RespawnFlare {
    static constexpr uint16_t kMessageID = 0x809B;
    static constexpr uint32_t kDataSize = 12;

    Tavik_Vector_3 m_xPosition;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
