// Message 0x801E: knocks an armour plate off the traitor general's dropship. The level logic sends it to
// the wave NPC's server half, which forwards it unchanged to the client halves.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_WaveNPC_ArmourPlateOff : Tavik_Payload<KX_Msg_WaveNPC_ArmourPlateOff, 0x801E, 8> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uAttachmentID, m_uThrow);
    }

    // Which plate: 0 takes the next one still on.
    uint32_t m_uAttachmentID = 0;
    // Not 0: the plate is thrown off with its debris and effect; 0: it simply goes.
    uint32_t m_uThrow = 0;
};
