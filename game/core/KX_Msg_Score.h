// The score-table messages the server sends its clients (and the character choice a client sends the
// server): one payload type per message, read and written field by field in big-endian order, so the
// sender, the handlers and the tests share one layout. A short payload fails Read.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

class KX_PlayerInfo;

// 0x8078: one player's score. The narrow fields carry the low bits of the server's counters.
struct KX_Msg_Score_Update : Tavik_Payload<KX_Msg_Score_Update, 0x8078, 24> {
    // Takes the fields from a round record.
    void FillFrom(const KX_PlayerInfo& info);

    uint32_t m_uPlayerId = 0;
    uint32_t m_uDamageDealt = 0;
    uint8_t m_ucTeamKills = 0;
    uint8_t m_ucDeaths = 0;
    uint8_t m_ucSuicides = 0;
    uint8_t m_ucGrenadesThrown = 0;
    uint8_t m_ucMinesLaid = 0;
    uint8_t m_ucWeapon4Kills = 0;
    uint8_t m_ucKillMoves = 0;
    uint8_t m_ucStatus = 0;
    uint8_t m_ucLatencyRating = 0;
    uint16_t m_usKills = 0;
    uint16_t m_usBonusPoints = 0;
    uint16_t m_usPoints = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uPlayerId, m_uDamageDealt, m_ucTeamKills, m_ucDeaths, m_ucSuicides, m_ucGrenadesThrown, m_ucMinesLaid,
                m_ucWeapon4Kills, m_ucKillMoves, m_ucStatus, m_ucLatencyRating);
        archive.Pad(1);
        archive(m_usKills, m_usBonusPoints, m_usPoints);
    }
};

// 0x807A: a player's multiplayer character and underslung weapon.
struct KX_Msg_Score_Character : Tavik_Payload<KX_Msg_Score_Character, 0x807A, 8> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uPlayerId, m_ucCharacter, m_ucUnderslungType);
        archive.Pad(2);
    }

    void FillFrom(const KX_PlayerInfo& info);

    uint32_t m_uPlayerId = 0;
    uint8_t m_ucCharacter = 0;
    uint8_t m_ucUnderslungType = 0;
};

// 0x8076: a player joined the table: id, name, join time, score and character.
struct KX_Msg_Score_AddPlayer : Tavik_Payload<KX_Msg_Score_AddPlayer, 0x8076, 72> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uPlayerId);
        archive.Text(m_awcName);
        archive(m_uJoinTime, m_xScore, m_xCharacter);
    }

    static constexpr uint32_t kNameLength = 16;

    void FillFrom(const KX_PlayerInfo& info);

    uint32_t m_uPlayerId = 0;
    char16_t m_awcName[kNameLength] = {};
    uint32_t m_uJoinTime = 0;
    KX_Msg_Score_Update m_xScore;
    KX_Msg_Score_Character m_xCharacter;
};

// 0x8077: a player left the table.
struct KX_Msg_Score_RemovePlayer : Tavik_Payload<KX_Msg_Score_RemovePlayer, 0x8077, 8> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uPlayerId);
        archive.Pad(4);
    }

    uint32_t m_uPlayerId = 0;
};
