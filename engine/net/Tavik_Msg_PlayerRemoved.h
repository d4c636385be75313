// Message 90: a player was removed from the game. The network sends it to the player's own machine (whose
// client handler takes the reason as its reason for disconnection) and to the server's game (which drops
// the player). The sender, both handlers and the tests share this one layout of the 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct Tavik_Msg_PlayerRemoved {
    static constexpr uint16_t kMessageID = 90;
    static constexpr uint32_t kDataSize = 8;

    uint32_t m_uGuid = 999;
    uint32_t m_uReason = 0;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
