// The join response (message 0x8071) the server sends a client whose join request it accepted. In a
// multiplayer game it carries one byte, the mirrored-world flag (0 or 1); in a story game no data at all.
// The server, the client and the tests share this layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_JoinResponse : Tavik_Payload<KX_Msg_JoinResponse, 0x8071, 1> {
    template <class Archive> void Fields(Archive& archive) { archive(m_ucMirroredWorld); }

    uint8_t m_ucMirroredWorld = 0;  // 0 or 1; a client leaves its flag alone for any other value
};
