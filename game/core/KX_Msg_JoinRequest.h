// The join request (message 0x8070) a client sends the server once its level is loaded: the number of
// local players and the level it loaded, then one 44-byte record per player (GUID, name, multiplayer
// character and underslung weapon, health). Sender, server and tests all read and write it here.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

class KX_Msg_JoinRequest {
public:
    static constexpr uint32_t kHeaderSize = 2;
    static constexpr uint32_t kRecordSize = 44;
    static constexpr uint32_t kNameLength = 16;
    static constexpr uint32_t kMaxPlayers = 4;

    struct Player {
        uint32_t m_uGuid = 0;
        // Always ends in a NUL once read: a name that fills the field is cut to 15 characters.
        char16_t m_acName[kNameLength] = {};
        uint8_t m_ucCharacter = 0;
        uint8_t m_ucUnderslungType = 0;
        float m_fHealth = 0.0f;

        template <class Archive>
        void Fields(Archive& archive) {
            archive(m_uGuid);
            archive.Text(m_acName);
            archive(m_ucCharacter, m_ucUnderslungType);
            archive.Pad(2);
            archive(m_fHealth);
        }
    };

    // The size of the message's data for the players it holds.
    uint32_t GetSize() const { return kHeaderSize + kRecordSize * m_uPlayerCount; }

    // The count, the level, then the players the count names.
    template <class Archive>
    void Fields(Archive& archive) {
        uint8_t count = static_cast<uint8_t>(m_uPlayerCount < kMaxPlayers ? m_uPlayerCount : kMaxPlayers);
        archive(count, m_ucLevel);
        if constexpr (Archive::kReading) {
            // The records must be exactly the ones the count lists: fewer would be read past the end,
            // more would hide data that nothing reads.
            if (count > kMaxPlayers || archive.BytesLeft() != kRecordSize * count) {
                archive.Fail();
                return;
            }
        }
        m_uPlayerCount = count;
        for (uint32_t index = 0; index < m_uPlayerCount; ++index) {
            archive(m_axPlayers[index]);
        }
    }

    // False for data that is short, whose count is above four, whose records are fewer or more than the
    // count says, or whose last record is cut short.
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    // False when the players do not fit the writer (or there are more than four).
    bool Write(Tavik_DataWriter& writer) const;

    uint32_t m_uPlayerCount = 0;
    uint8_t m_ucLevel = 0;
    Player m_axPlayers[kMaxPlayers];
};
