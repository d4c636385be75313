// The explosion announced to every client: where it went off, how far it reached, how hard it hit and
// whether it burned. The sender, the client's handler and the tests share this one layout of the
// message's 24 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_ClientExplosion : Tavik_Payload<KX_Msg_ClientExplosion, 0x8094, 24> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xCentre, m_fRadius, m_fTotalDamage, m_ucBurning);
        // Behind the burning flag the record is padded to a whole number of words.
        archive.Pad(3);
    }

    Tavik_Vector_3 m_xCentre;
    float m_fRadius = 0.0f;
    // The sum of the explosion's five damage components before any scaling.
    float m_fTotalDamage = 0.0f;
    // 1 when the explosion's fire component is above 0.
    uint8_t m_ucBurning = 0;
};
