// Message 0x806D: a wave NPC has died into a ragdoll. The client half makes the ragdoll (or, when it has
// one already, pushes it) with the impulse at the bone that was hit.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_WaveNPC_Ragdoll : Tavik_Payload<KX_Msg_WaveNPC_Ragdoll, 0x806D, 16> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xImpulse, m_uHitLocation);
    }

    // Length 3 for an explosive hit, 1 for any other, 0 when the hit came from no direction.
    Tavik_Vector_3 m_xImpulse;
    // The damage message's hit location (bone) word.
    uint32_t m_uHitLocation = 0;
};
