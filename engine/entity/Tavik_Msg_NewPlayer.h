// Message 89: a player entity came into being on this machine; its GUID travels in the data, as the
// message's source stays "none". The player entity and the tests share this 4-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct Tavik_Msg_NewPlayer {
    static constexpr uint16_t kMessageID = 89;
    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uGuid = 999;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
