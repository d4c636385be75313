// What level scripts tell an automated turret: its settings (0x8006) and its allegiance group (0x8016),
// each a word behind a reserved one.
#pragma once

#include "engine/core/Tavik_FieldList.h"

// 0x8006: bits 0x1 disable and 0x2 enable the turret, 0x10 and 0x20 stop and restart its targeting, 0x100
// and 0x200 make it ignore allegiance group 2 or the other groups. 0x8016: the turret's allegiance group.
struct KX_Msg_AutomatedTurret_Word : Tavik_Payload<KX_Msg_AutomatedTurret_Word, 0x8006, 8> {
    static constexpr uint16_t kMessageAllegiance = 0x8016;

    uint32_t m_uReserved = 0;
    uint32_t m_uWord = 0;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_uWord); }
};
