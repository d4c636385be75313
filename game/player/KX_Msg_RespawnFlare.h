// The respawn flare (message 0x809B) the server player sends every client while its player waits for the
// next respawn wave: where the flare burns. The sender, the client and the tests share this 12-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_RespawnFlare : Tavik_Payload<KX_Msg_RespawnFlare, 0x809B, 12> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPosition); }

    Tavik_Vector_3 m_xPosition;
};
