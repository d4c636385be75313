// A client's ready flag in the lobby (message 0x8088, 1 data byte: 1 ready, 0 not ready), sent to the
// server with the client's GUID as its source.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_LobbyReady {
    static constexpr uint16_t kMessageID = 0x8088;
    static constexpr uint32_t kDataSize = 1;

    bool m_bReady = false;

    // False when the data is short; the flag is then false.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
