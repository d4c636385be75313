// The termination message (0x8072): the server ends a client's game, or answers a join request it cannot
// take. Byte 0 is the termination reason, byte 1 the server's level index. The server, the client and
// the tests share this layout; a message without both bytes counts as carrying no reason.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_Termination {
    static constexpr uint16_t kMessageID = 0x8072;
    static constexpr uint32_t kDataSize = 2;

    uint8_t m_ucReason = 0;
    uint8_t m_ucLevel = 0;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
