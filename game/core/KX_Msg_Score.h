// The score-table messages the server sends its clients (and the character choice a client sends the
// server): one payload type per message, read and written field by field in big-endian order, so the
// sender, the handlers and the tests share one layout. A short payload fails Read.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;
class KX_PlayerInfo;

// 0x8078: one player's score. The narrow fields carry the low bits of the server's counters.
struct KX_Msg_Score_Update {
    static constexpr uint16_t kMessageID = 0x8078;
    static constexpr uint32_t kDataSize = 24;

    // Takes the fields from a round record.
    void FillFrom(const KX_PlayerInfo& info);
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;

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
};

// 0x807A: a player's multiplayer character and underslung weapon.
struct KX_Msg_Score_Character {
    static constexpr uint16_t kMessageID = 0x807A;
    static constexpr uint32_t kDataSize = 8;

    void FillFrom(const KX_PlayerInfo& info);
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;

    uint32_t m_uPlayerId = 0;
    uint8_t m_ucCharacter = 0;
    uint8_t m_ucUnderslungType = 0;
};

// 0x8076: a player joined the table: id, name, join time, score and character.
struct KX_Msg_Score_AddPlayer {
    static constexpr uint16_t kMessageID = 0x8076;
    static constexpr uint32_t kDataSize = 72;
    static constexpr uint32_t kNameLength = 16;

    void FillFrom(const KX_PlayerInfo& info);
    // The name always ends in a NUL once read: a name that fills the field is cut to 15 characters.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;

    uint32_t m_uPlayerId = 0;
    char16_t m_awcName[kNameLength] = {};
    uint32_t m_uJoinTime = 0;
    KX_Msg_Score_Update m_xScore;
    KX_Msg_Score_Character m_xCharacter;
};

// 0x8077: a player left the table.
struct KX_Msg_Score_RemovePlayer {
    static constexpr uint16_t kMessageID = 0x8077;
    static constexpr uint32_t kDataSize = 8;

    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;

    uint32_t m_uPlayerId = 0;
};
