// The server's answer to a player's respawn request (message 0x8083), sent to the machine that owns the
// player: seconds until the next respawn wave and the respawn code. The rules, the client and the tests
// share this layout of 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_RespawnAnswer {
    static constexpr uint16_t kMessageID = 0x8083;
    static constexpr uint32_t kDataSize = 8;

    float m_fSecondsUntilWave = 0.0f;
    uint32_t m_uCode = 0;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
