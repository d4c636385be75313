// The pickup create message (0x8054): the usable static object's create record, then the pickup's type. The
// server sends it when a client asks for the pickup and whenever it starts or stops riding a parent.
// A payload shorter than 152 bytes fails Read, and the client then takes it as none.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

struct KX_Msg_MP_Pickup_Create : Tavik_Payload<KX_Msg_MP_Pickup_Create, 0x8054, 152, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xUsable, m_uType); }

    KX_Msg_UsableStaticObject_Create m_xUsable;  // bytes 0 to 147
    uint32_t m_uType = 0;                       // 148
};
