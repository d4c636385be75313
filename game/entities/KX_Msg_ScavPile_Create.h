// The salvage pile's create message (0x805B): the usable static object's create record, then the salvage the
// pile holds. The server sends it again when the pile is emptied, which is how clients learn of it.
// A payload shorter than 152 bytes fails Read, and the client then takes it as none.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_ScavPile_Create {
    static constexpr uint16_t kMessageID = 0x805B;
    static constexpr uint32_t kDataSize = 152;

    KX_Msg_UsableStaticObject_Create m_xUsable;  // bytes 0 to 147
    uint32_t m_uSalvage = 0;                       // 148

    // False when fewer than 152 bytes remain; the fields are then left as they were.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
