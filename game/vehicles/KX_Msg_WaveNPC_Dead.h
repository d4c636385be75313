// Message 0x806C: a wave NPC has died into its death animation. The server half sends it to the client
// halves, which fade the body out over the end of the dead time and then finish.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_WaveNPC_Dead : Tavik_Payload<KX_Msg_WaveNPC_Dead, 0x806C, 4> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fDeadTime);
    }

    // Seconds until the body is gone: the death animation's length, or 10 when it is not known.
    float m_fDeadTime = 0.0f;
};
