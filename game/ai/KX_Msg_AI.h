// The payloads of the messages an NPC's AI takes from level scripts and other entities: its settings
// (0x8006), its zones (0x8012), an allegiance change (0x8019) and the companion's inventory state
// (0x8035), and a team's posted threat (0x8010) and member limit (0x8011). Each states its fields once, in wire order, in Fields; reading, writing and the size all
// come from that one list, so a short message simply fails its Read.
#pragma once

#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

// 0x8006: pause, shoot-to-miss, sight, hearing and threat filters, and whom the NPC takes damage from.
struct KX_Msg_AI_Settings : Tavik_Payload<KX_Msg_AI_Settings, 0x8006, 16> {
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

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uReserved, m_uFlags, m_uShootToMissMode, m_uDamageFlags);
    }
};

// 0x8012: the zones the NPC fights and guards in; 999 leaves a zone as it is.
struct KX_Msg_AI_ZoneAssignment : Tavik_Payload<KX_Msg_AI_ZoneAssignment, 0x8012, 12> {

    uint32_t m_uReserved = 0;
    uint32_t m_uCombatZoneGuid = 999;
    uint32_t m_uGuardZoneGuid = 999;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uReserved, m_uCombatZoneGuid, m_uGuardZoneGuid);
    }
};

// 0x8019: the NPC's allegiance level (0 hostile, 1 friendly) towards one allegiance group (0-5).
struct KX_Msg_AI_Allegiance : Tavik_Payload<KX_Msg_AI_Allegiance, 0x8019, 12> {

    uint32_t m_uReserved = 0;
    uint32_t m_uGroup = 0;
    uint32_t m_uLevel = 0;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_uGroup, m_uLevel); }
};

// 0x8035: whether the player's inventory is full (1), for the inventory companion.
struct KX_Msg_AI_CompanionInventory : Tavik_Payload<KX_Msg_AI_CompanionInventory, 0x8035, 8> {

    uint32_t m_uReserved = 0;
    uint32_t m_uState = 0;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_uState); }
};

// 0x8010: a threat at a place, posted to a team by a level script.
struct KX_Msg_AI_TeamPostThreat : Tavik_Payload<KX_Msg_AI_TeamPostThreat, 0x8010, 16> {

    uint32_t m_uReserved = 0;
    Tavik_Vector_3 m_xPosition;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_xPosition); }
};

// 0x8011: a team's fifth parameter and whether its members throw grenades (bit 0 of the last word).
struct KX_Msg_AI_TeamMemberLimit : Tavik_Payload<KX_Msg_AI_TeamMemberLimit, 0x8011, 12> {

    uint32_t m_uReserved = 0;
    int32_t m_iLimit = 0;
    uint32_t m_uGrenades = 0;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_iLimit, m_uGrenades); }
};
