// The bio-chip placement volume's create message (0x8059): the usable static object's create record, then
// the chip type and the second GUID. Read only whole: a shorter payload fails Read and changes nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

struct KX_Msg_BiochipVolume_Create : Tavik_Payload<KX_Msg_BiochipVolume_Create, 0x8059, 156> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xUsable, m_uChipType, m_uSecondGuid); }

    KX_Msg_UsableStaticObject_Create m_xUsable;  // bytes 0 to 147
    uint32_t m_uChipType = 0;                      // 148
    uint32_t m_uSecondGuid = 999;                  // 152
};
