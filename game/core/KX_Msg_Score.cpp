#include "game/core/KX_Msg_Score.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/core/KX_PlayerInfo.h"

// ---- 0x8078 ------------------------------------------------------------------------------------------

void KX_Msg_Score_Update::FillFrom(const KX_PlayerInfo& info) {
    // Only the low bits travel; the server keeps the full counters.
    m_uPlayerId = info.m_uPlayerId;
    m_uDamageDealt = info.m_uDamageDealt;
    m_ucTeamKills = static_cast<uint8_t>(info.m_uTeamKills);
    m_ucDeaths = static_cast<uint8_t>(info.m_uDeaths);
    m_ucSuicides = static_cast<uint8_t>(info.m_uSuicides);
    m_ucGrenadesThrown = static_cast<uint8_t>(info.m_uGrenadesThrown);
    m_ucMinesLaid = static_cast<uint8_t>(info.m_uMinesLaid);
    m_ucWeapon4Kills = static_cast<uint8_t>(info.m_uWeapon4Kills);
    m_ucKillMoves = static_cast<uint8_t>(info.m_uKillMoves);
    m_ucStatus = static_cast<uint8_t>(info.m_eStatus);
    m_ucLatencyRating = static_cast<uint8_t>(info.m_uLatencyRating);
    m_usKills = static_cast<uint16_t>(info.m_uKills);
    m_usBonusPoints = static_cast<uint16_t>(info.m_uBonusPoints);
    m_usPoints = static_cast<uint16_t>(info.m_uPoints);
}

bool KX_Msg_Score_Update::Read(Tavik_DataReader& reader) {
    reader >> m_uPlayerId >> m_uDamageDealt >> m_ucTeamKills >> m_ucDeaths >> m_ucSuicides >> m_ucGrenadesThrown >>
        m_ucMinesLaid >> m_ucWeapon4Kills >> m_ucKillMoves >> m_ucStatus >> m_ucLatencyRating;
    reader.Skip(1);
    reader >> m_usKills >> m_usBonusPoints >> m_usPoints;
    if (reader.IsInError()) {
        *this = KX_Msg_Score_Update{};
        return false;
    }
    return true;
}

bool KX_Msg_Score_Update::Write(Tavik_DataWriter& writer) const {
    writer << m_uPlayerId << m_uDamageDealt << m_ucTeamKills << m_ucDeaths << m_ucSuicides << m_ucGrenadesThrown
           << m_ucMinesLaid << m_ucWeapon4Kills << m_ucKillMoves << m_ucStatus << m_ucLatencyRating;
    writer.WriteZeros(1);
    writer << m_usKills << m_usBonusPoints << m_usPoints;
    return !writer.IsInError();
}

// ---- 0x807A ------------------------------------------------------------------------------------------

void KX_Msg_Score_Character::FillFrom(const KX_PlayerInfo& info) {
    m_uPlayerId = info.m_uPlayerId;
    m_ucCharacter = static_cast<uint8_t>(info.m_eCharacter);
    m_ucUnderslungType = static_cast<uint8_t>(info.m_eUnderslungType);
}

bool KX_Msg_Score_Character::Read(Tavik_DataReader& reader) {
    reader >> m_uPlayerId >> m_ucCharacter >> m_ucUnderslungType;
    reader.Skip(2);
    if (reader.IsInError()) {
        *this = KX_Msg_Score_Character{};
        return false;
    }
    return true;
}

bool KX_Msg_Score_Character::Write(Tavik_DataWriter& writer) const {
    writer << m_uPlayerId << m_ucCharacter << m_ucUnderslungType;
    writer.WriteZeros(2);
    return !writer.IsInError();
}

// ---- 0x8076 ------------------------------------------------------------------------------------------

void KX_Msg_Score_AddPlayer::FillFrom(const KX_PlayerInfo& info) {
    m_uPlayerId = info.m_uPlayerId;
    for (uint32_t index = 0; index < kNameLength; ++index) {
        m_awcName[index] = info.m_awcName[index];
    }
    m_awcName[kNameLength - 1] = 0;
    m_uJoinTime = info.m_uJoinTime;
    m_xScore.FillFrom(info);
    m_xCharacter.FillFrom(info);
}

bool KX_Msg_Score_AddPlayer::Read(Tavik_DataReader& reader) {
    reader >> m_uPlayerId;
    for (char16_t& character : m_awcName) {
        reader.ReadChar16(character);
    }
    // The name comes from another machine: it is printed and copied, so it must end inside its field.
    m_awcName[kNameLength - 1] = 0;
    reader >> m_uJoinTime;
    if (reader.IsInError() || !m_xScore.Read(reader) || !m_xCharacter.Read(reader)) {
        *this = KX_Msg_Score_AddPlayer{};
        return false;
    }
    return true;
}

bool KX_Msg_Score_AddPlayer::Write(Tavik_DataWriter& writer) const {
    writer << m_uPlayerId;
    // Written as a terminated string: whatever follows the terminator goes out as zeros.
    bool ended = false;
    for (uint32_t index = 0; index < kNameLength; ++index) {
        const char16_t character = (ended || index + 1 == kNameLength) ? u'\0' : m_awcName[index];
        ended = ended || character == 0;
        writer.WriteChar16(character);
    }
    writer << m_uJoinTime;
    return !writer.IsInError() && m_xScore.Write(writer) && m_xCharacter.Write(writer);
}

// ---- 0x8077 ------------------------------------------------------------------------------------------

bool KX_Msg_Score_RemovePlayer::Read(Tavik_DataReader& reader) {
    reader >> m_uPlayerId;
    reader.Skip(4);
    if (reader.IsInError()) {
        *this = KX_Msg_Score_RemovePlayer{};
        return false;
    }
    return true;
}

bool KX_Msg_Score_RemovePlayer::Write(Tavik_DataWriter& writer) const {
    writer << m_uPlayerId << uint32_t{0};
    return !writer.IsInError();
}
