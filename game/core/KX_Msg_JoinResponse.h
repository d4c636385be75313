// The join response (message 0x8071) the server sends a client whose join request it accepted. In a
// multiplayer game it carries one byte, the mirrored-world flag (0 or 1); in a story game no data at all.
// The server, the client and the tests share this layout.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_JoinResponse {
    static constexpr uint16_t kMessageID = 0x8071;
    static constexpr uint32_t kDataSize = 1;

    uint8_t m_ucMirroredWorld = 0;  // 0 or 1; a client leaves its flag alone for any other value

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
