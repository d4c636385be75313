// The kill move the local player asks its server half to start (message 0x805D): the victim, the kind
// of kill move the search found, and the place and orientation the player takes for it. The sender,
// the server half and the tests share this 36-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_KillMoveRequest : Tavik_Payload<KX_Msg_KillMoveRequest, 0x805D, 36> {
    template <class Archive> void Fields(Archive& archive) {
        archive(m_uVictimGUID, m_uKind, m_xPosition, m_xOrientation);
    }

    uint32_t m_uVictimGUID = 0;
    uint32_t m_uKind = 0;
    Tavik_Vector_3 m_xPosition;
    // x, y, z, w on the wire.
    Tavik_Quat m_xOrientation;
};
