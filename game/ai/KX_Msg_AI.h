// The payloads of the messages an NPC's AI takes from level scripts and other entities: its settings
// (0x8006), its zones (0x8012), an allegiance change (0x8019) and the companion's inventory state
// (0x8035). Each states its fields once, in wire order, in Fields; reading, writing and the size all
// come from that one list, so a short message simply fails its Read.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

// The archives that visit a payload's fields.
namespace KX_Msg_AI_Archive {
struct Reader {
    Tavik_DataReader& reader;
    void operator()(uint32_t& value) { reader.ReadU32(value); }
    void operator()(float& value) { reader.ReadFloat(value); }
};
struct Writer {
    Tavik_DataWriter& writer;
    bool ok = true;
    void operator()(const uint32_t& value) { ok = writer.WriteU32(value) && ok; }
    void operator()(const float& value) { ok = writer.WriteFloat(value) && ok; }
};
struct Size {
    uint32_t bytes = 0;
    void operator()(const uint32_t&) { bytes += 4; }
    void operator()(const float&) { bytes += 4; }
};

// Every field of the payload, or none: a short read leaves the payload at its defaults.
template <class Payload>
bool Read(Payload& payload, Tavik_DataReader& reader) {
    Payload read;
    Reader archive{reader};
    Payload::Fields(archive, read);
    if (reader.IsInError()) {
        payload = Payload();
        return false;
    }
    payload = read;
    return true;
}

template <class Payload>
bool Write(const Payload& payload, Tavik_DataWriter& writer) {
    Writer archive{writer};
    Payload::Fields(archive, payload);
    return archive.ok;
}

template <class Payload>
uint32_t SizeOf() {
    Size archive;
    Payload payload;
    Payload::Fields(archive, payload);
    return archive.bytes;
}
}  // namespace KX_Msg_AI_Archive

// 0x8006: pause, shoot-to-miss, sight, hearing and threat filters, and whom the NPC takes damage from.
struct KX_Msg_AI_Settings {
    static constexpr uint16_t kMessageID = 0x8006;
    // Word 1.
    static constexpr uint32_t FLAG_PAUSE = 0x1;
    static constexpr uint32_t FLAG_UNPAUSE = 0x2;
    static constexpr uint32_t FLAG_BLIND = 0x10;
    static constexpr uint32_t FLAG_RESTORE_SIGHT = 0x20;
    static constexpr uint32_t FLAG_DEAF = 0x40;
    static constexpr uint32_t FLAG_RESTORE_HEARING = 0x80;
    static constexpr uint32_t FLAG_NO_PLAYER_THREATS = 0x100;
    static constexpr uint32_t FLAG_NO_NPC_THREATS = 0x200;
    // Word 2: this value leaves the shoot-to-miss mode alone.
    static constexpr uint32_t kKeepShootToMissMode = 3;
    // Word 3.
    static constexpr uint32_t DAMAGE_ONLY_FROM_PLAYERS = 0x1;
    static constexpr uint32_t DAMAGE_FROM_ANYONE = 0x2;

    uint32_t m_uReserved = 0;
    uint32_t m_uFlags = 0;
    uint32_t m_uShootToMissMode = kKeepShootToMissMode;
    uint32_t m_uDamageFlags = 0;

    template <class Archive, class Self>
    static void Fields(Archive& archive, Self& self) {
        archive(self.m_uReserved);
        archive(self.m_uFlags);
        archive(self.m_uShootToMissMode);
        archive(self.m_uDamageFlags);
    }
    bool Read(Tavik_DataReader& reader) { return KX_Msg_AI_Archive::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return KX_Msg_AI_Archive::Write(*this, writer); }
};

// 0x8012: the zones the NPC fights and guards in; 999 leaves a zone as it is.
struct KX_Msg_AI_ZoneAssignment {
    static constexpr uint16_t kMessageID = 0x8012;

    uint32_t m_uReserved = 0;
    uint32_t m_uCombatZoneGuid = 999;
    uint32_t m_uGuardZoneGuid = 999;

    template <class Archive, class Self>
    static void Fields(Archive& archive, Self& self) {
        archive(self.m_uReserved);
        archive(self.m_uCombatZoneGuid);
        archive(self.m_uGuardZoneGuid);
    }
    bool Read(Tavik_DataReader& reader) { return KX_Msg_AI_Archive::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return KX_Msg_AI_Archive::Write(*this, writer); }
};

// 0x8019: the NPC's allegiance level (0 hostile, 1 friendly) towards one allegiance group (0-5).
struct KX_Msg_AI_Allegiance {
    static constexpr uint16_t kMessageID = 0x8019;

    uint32_t m_uReserved = 0;
    uint32_t m_uGroup = 0;
    uint32_t m_uLevel = 0;

    template <class Archive, class Self>
    static void Fields(Archive& archive, Self& self) {
        archive(self.m_uReserved);
        archive(self.m_uGroup);
        archive(self.m_uLevel);
    }
    bool Read(Tavik_DataReader& reader) { return KX_Msg_AI_Archive::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return KX_Msg_AI_Archive::Write(*this, writer); }
};

// 0x8035: whether the player's inventory is full (1), for the inventory companion.
struct KX_Msg_AI_CompanionInventory {
    static constexpr uint16_t kMessageID = 0x8035;

    uint32_t m_uReserved = 0;
    uint32_t m_uState = 0;

    template <class Archive, class Self>
    static void Fields(Archive& archive, Self& self) {
        archive(self.m_uReserved);
        archive(self.m_uState);
    }
    bool Read(Tavik_DataReader& reader) { return KX_Msg_AI_Archive::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return KX_Msg_AI_Archive::Write(*this, writer); }
};
