// Message 0x805F: a kill move starts. The attacker's server half sends it to the attacker's client
// halves, which start the kill-move cutscene from it. The head is 12 bytes; after it come two bytes per
// camera shot (the chosen camera candidate), which the kill move itself reads.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_KillMove_Play : Tavik_Payload<KX_Msg_KillMove_Play, 0x805F, 12> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uVictimGUID, m_uNameHash, m_ucCamerasDisabled);
        archive.Pad(3);
    }

    uint32_t m_uVictimGUID = 999;
    // The name hash of the kill-move cutscene.
    uint32_t m_uNameHash = 0;
    uint8_t m_ucCamerasDisabled = 0;
};
