// Message 89: a player entity came into being on this machine; its GUID travels in the data, as the
// message's source stays "none". The player entity and the tests share this 4-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct Tavik_Msg_NewPlayer : Tavik_Payload<Tavik_Msg_NewPlayer, 89, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uGuid); }

    uint32_t m_uGuid = 999;
};
