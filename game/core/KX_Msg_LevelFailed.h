// The level has failed (message 0x8014), sent to the server and passed on to every client. Its one data
// byte is why (1 time ran out, 2 all lives used); a message without it leaves the reason unknown.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_LevelFailed : Tavik_Payload<KX_Msg_LevelFailed, 0x8014, 1> {
    template <class Archive> void Fields(Archive& archive) { archive(m_ucReason); }

    uint8_t m_ucReason = 0;
};
