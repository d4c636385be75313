/*
 * Fills the score-table payloads from a player's round record, narrowing the counters to their
 * width in the message. The add-player message nests the score and character payloads and fills
 * them through their own FillFrom, so a newcomer's entry is built by the same code as later
 * updates.
 */
#include "game/core/KX_Msg_Score.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/core/KX_PlayerInfo.h"

// ---- 0x8078 ------------------------------------------------------------------------------------------

void KX_Msg_Score_Update::FillFrom(const KX_PlayerInfo& info) {
    // Only the low bits travel; the server keeps the full counters.
    m_uPlayerId = info.m_uPlayerId;
    m_uDamageDealt = info.m_uDamageDealt;
    // The casts to one byte wrap at 256: 300 deaths travel as 44.
    m_ucTeamKills = static_cast<uint8_t>(info.m_uTeamKills);
    m_ucDeaths = static_cast<uint8_t>(info.m_uDeaths);
    m_ucSuicides = static_cast<uint8_t>(info.m_uSuicides);
    m_ucGrenadesThrown = static_cast<uint8_t>(info.m_uGrenadesThrown);
    m_ucMinesLaid = static_cast<uint8_t>(info.m_uMinesLaid);
    m_ucWeapon4Kills = static_cast<uint8_t>(info.m_uWeapon4Kills);
    m_ucKillMoves = static_cast<uint8_t>(info.m_uKillMoves);
    m_ucStatus = static_cast<uint8_t>(info.m_eStatus);
    m_ucLatencyRating = static_cast<uint8_t>(info.m_uLatencyRating);
    // These three have two bytes and wrap at 65536, so 70000 points travel as 4464.
    m_usKills = static_cast<uint16_t>(info.m_uKills);
    m_usBonusPoints = static_cast<uint16_t>(info.m_uBonusPoints);
    m_usPoints = static_cast<uint16_t>(info.m_uPoints);
}

// ---- 0x807A ------------------------------------------------------------------------------------------

void KX_Msg_Score_Character::FillFrom(const KX_PlayerInfo& info) {
    m_uPlayerId = info.m_uPlayerId;
    m_ucCharacter = static_cast<uint8_t>(info.m_eCharacter);
    m_ucUnderslungType = static_cast<uint8_t>(info.m_eUnderslungType);
}

// ---- 0x8076 ------------------------------------------------------------------------------------------

void KX_Msg_Score_AddPlayer::FillFrom(const KX_PlayerInfo& info) {
    m_uPlayerId = info.m_uPlayerId;
    for (uint32_t index = 0; index < kNameLength; ++index) {
        m_awcName[index] = info.m_awcName[index];
    }
    // The copy takes all 16 units whether or not the name ended earlier, so the last is forced to
    // NUL and a name that fills the field keeps 15 characters.
    m_awcName[kNameLength - 1] = 0;
    m_uJoinTime = info.m_uJoinTime;
    // Both nested payloads carry the player id again, so it appears three times in the 72 bytes.
    m_xScore.FillFrom(info);
    m_xCharacter.FillFrom(info);
}
