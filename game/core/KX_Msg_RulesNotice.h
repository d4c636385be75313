// A game-rules notice (message 0x808C) for every client: which notice (0 lives remaining, 1 minutes of the
// time limit remaining, 2 seconds until the level restarts) and its value. The rules, the client and the
// tests share this layout of 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_RulesNotice {
    static constexpr uint16_t kMessageID = 0x808C;
    static constexpr uint32_t kDataSize = 8;

    uint32_t m_uKind = 0;
    uint32_t m_uValue = 0;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
