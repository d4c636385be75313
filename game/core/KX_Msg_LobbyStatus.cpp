/*
 * Streams the lobby's settings as seven single bytes, one padding byte and a float, in the same
 * order both ways.
 */
#include "game/core/KX_Msg_LobbyStatus.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_LobbyStatus::Read(Tavik_DataReader& reader) {
    uint8_t padding = 0;
    // The padding byte is read and dropped; it brings the seven bytes to 8, so the time starts at
    // offset 8 and ends the 12 bytes.
    reader >> m_ucLevel >> m_ucMaxNetPlayers >> m_ucTotalLives >> m_ucFriendlyFire >> m_ucTimeLimit >>
        m_ucLobbyState >> m_ucMirrorWorld >> padding >> m_fTimeTaken;
    if (reader.IsInError()) {
        *this = KX_Msg_LobbyStatus{};
        return false;
    }
    return true;
}

bool KX_Msg_LobbyStatus::Write(Tavik_DataWriter& writer) const {
    writer << m_ucLevel << m_ucMaxNetPlayers << m_ucTotalLives << m_ucFriendlyFire << m_ucTimeLimit << m_ucLobbyState
           << m_ucMirrorWorld << static_cast<uint8_t>(0) << m_fTimeTaken;
    return !writer.IsInError();
}
