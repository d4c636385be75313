// The lobby status (message 0x8087, 12 data bytes) that the server sends to every remote client: the level,
// the rules chosen in the lobby, the server's lobby state and the round's time taken. The lobby, its
// handler and the tests share this layout.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_LobbyStatus {
    static constexpr uint16_t kMessageID = 0x8087;
    static constexpr uint32_t kDataSize = 12;

    uint8_t m_ucLevel = 0;
    uint8_t m_ucMaxNetPlayers = 0;
    uint8_t m_ucTotalLives = 0;
    uint8_t m_ucFriendlyFire = 0;
    uint8_t m_ucTimeLimit = 0;
    uint8_t m_ucLobbyState = 0;
    uint8_t m_ucMirrorWorld = 0;
    float m_fTimeTaken = 0.0f;

    // False when the data is short; the fields are then their defaults.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
