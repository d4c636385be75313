// Message 88: the first of the player GUIDs the server hands a client machine; the client's players take
// GUIDs from it on. The transport's sender, the client handler and the tests share this 4-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct Tavik_Msg_ClientGuids {
    static constexpr uint16_t kMessageID = 88;
    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uFirstGuid = 0;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
