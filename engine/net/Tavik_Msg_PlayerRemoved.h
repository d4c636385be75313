// Message 90: a player was removed from the game. The network sends it to the player's own machine (whose
// client handler takes the reason as its reason for disconnection) and to the server's game (which drops
// the player). The sender, both handlers and the tests share this one layout of the 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct Tavik_Msg_PlayerRemoved : Tavik_Payload<Tavik_Msg_PlayerRemoved, 90, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uGuid, m_uReason); }

    uint32_t m_uGuid = 999;
    uint32_t m_uReason = 0;
};
