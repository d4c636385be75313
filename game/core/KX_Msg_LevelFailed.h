// The level has failed (message 0x8014), sent to the server and passed on to every client. Its one data
// byte is why (1 time ran out, 2 all lives used); a message without it leaves the reason unknown.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_LevelFailed {
    static constexpr uint16_t kMessageID = 0x8014;
    static constexpr uint32_t kDataSize = 1;

    uint8_t m_ucReason = 0;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
