// The termination message (0x8072): the server ends a client's game, or answers a join request it cannot
// take. Byte 0 is the termination reason, byte 1 the server's level index. The server, the client and
// the tests share this layout; a message without both bytes counts as carrying no reason.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_Termination : Tavik_Payload<KX_Msg_Termination, 0x8072, 2> {
    template <class Archive> void Fields(Archive& archive) { archive(m_ucReason, m_ucLevel); }

    uint8_t m_ucReason = 0;
    uint8_t m_ucLevel = 0;
};
