// The server's answer to a player's respawn request (message 0x8083), sent to the machine that owns the
// player: seconds until the next respawn wave and the respawn code, which the player keeps as its respawn
// wait and mode. The rules, the client player and the tests share this one layout of 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_RespawnAnswer : Tavik_Payload<KX_Msg_RespawnAnswer, 0x8083, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_fSecondsUntilWave, m_uCode); }

    float m_fSecondsUntilWave = 0.0f;
    uint32_t m_uCode = 0;
};
