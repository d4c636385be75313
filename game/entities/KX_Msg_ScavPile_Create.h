// The salvage pile's create message (0x805B): the usable static object's create record, then the salvage the
// pile holds. The server sends it again when the pile is emptied, which is how clients learn of it.
// A payload shorter than 152 bytes fails Read, and the client then takes it as none.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

struct KX_Msg_ScavPile_Create : Tavik_Payload<KX_Msg_ScavPile_Create, 0x805B, 152, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xUsable, m_uSalvage); }

    KX_Msg_UsableStaticObject_Create m_xUsable;  // bytes 0 to 147
    uint32_t m_uSalvage = 0;                       // 148
};
