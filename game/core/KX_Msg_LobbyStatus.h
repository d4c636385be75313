// The lobby status (message 0x8087, 12 data bytes) that the server sends to every remote client: the level,
// the rules chosen in the lobby, the server's lobby state and the round's time taken. The lobby, its
// handler and the tests share this layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_LobbyStatus : Tavik_Payload<KX_Msg_LobbyStatus, 0x8087, 12> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_ucLevel, m_ucMaxNetPlayers, m_ucTotalLives, m_ucFriendlyFire);
        archive(m_ucTimeLimit, m_ucLobbyState, m_ucMirrorWorld);
        archive.Pad(1);
        archive(m_fTimeTaken);
    }

    uint8_t m_ucLevel = 0;
    uint8_t m_ucMaxNetPlayers = 0;
    uint8_t m_ucTotalLives = 0;
    uint8_t m_ucFriendlyFire = 0;
    uint8_t m_ucTimeLimit = 0;
    uint8_t m_ucLobbyState = 0;
    uint8_t m_ucMirrorWorld = 0;
    float m_fTimeTaken = 0.0f;
};
