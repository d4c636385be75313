// The pickup create message (0x8054): the usable static object's create record, then the pickup's type. The
// server sends it when a client asks for the pickup and whenever it starts or stops riding a parent.
// A payload shorter than 152 bytes fails Read, and the client then takes it as none.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_MP_Pickup_Create {
    static constexpr uint16_t kMessageID = 0x8054;
    static constexpr uint32_t kDataSize = 152;

    KX_Msg_UsableStaticObject_Create m_xUsable;  // bytes 0 to 147
    uint32_t m_uType = 0;                       // 148

    // False when fewer than 152 bytes remain; the fields are then left as they were.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
