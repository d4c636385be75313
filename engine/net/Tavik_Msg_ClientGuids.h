// Message 88: the first of the player GUIDs the server hands a client machine; the client's players take
// GUIDs from it on. The transport's sender, the client handler and the tests share this 4-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct Tavik_Msg_ClientGuids : Tavik_Payload<Tavik_Msg_ClientGuids, 88, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uFirstGuid); }

    uint32_t m_uFirstGuid = 0;
};
