// The actor update record (message 0x8043): what the client half of an actor shows, replicated field by
// field. The player's, the hologram double's and the vehicles' records begin with it and register these
// fourteen fields before their own.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_AnimFlag.h"

class KX_ServerEntity_Actor;
class Tavik_NetMsg;

struct KX_Message_Actor_ClientUpdate : Tavik_FieldRecord<KX_Message_Actor_ClientUpdate, Tavik_ShortRead::KEEP> {
    template <class Archive>
    void Fields(Archive& archive) {
        // Byte 49 is padding.
        archive(m_xPosition, m_fYaw, m_fPitch, m_fHealth, m_xAnimFlags);
        archive(m_uSkin, m_ucWeapon, m_ucCharacterType, m_usSalvage, m_ucSpecies);
        archive.Pad(1);
        archive(m_usFlags);
    }

    static constexpr uint16_t kMessageID = 0x8043;
    static constexpr uint8_t kDataSize = 52;
    static constexpr uint8_t kFieldCount = 14;

    // Flags word.
    static constexpr uint16_t FLAG_BURNING = 0x8000;
    static constexpr uint16_t FLAG_PLAYER_STATE = 0x4000;
    static constexpr uint16_t FLAG_PLAYER_STATE_2 = 0x1000;
    static constexpr uint16_t FLAG_KILL_MOVABLE_BY_0 = 0x0800;
    static constexpr uint16_t FLAG_KILL_MOVABLE_BY_1 = 0x0400;
    static constexpr uint16_t FLAG_KILL_MOVABLE_BY_2 = 0x0200;
    static constexpr uint16_t FLAG_KILL_MOVABLE_BY_3 = 0x0100;
    static constexpr uint16_t FLAG_ACTIVE = 0x0080;
    static constexpr uint16_t FLAG_PAUSED = 0x0040;
    static constexpr uint16_t FLAG_SPECIES_USE = 0x0020;
    // Bits that belong to subclasses: FillActor leaves them clear.
    static constexpr uint16_t FLAGS_SUBCLASS = 0x0F00 | FLAG_SPECIES_USE;

    Tavik_Vector_3 m_xPosition;
    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;
    float m_fHealth = 0.0f;
    KX_AnimFlag m_xAnimFlags;
    uint32_t m_uSkin = 0;
    uint8_t m_ucWeapon = 0;
    uint8_t m_ucCharacterType = 0;
    uint16_t m_usSalvage = 0;
    uint8_t m_ucSpecies = 0;
    uint16_t m_usFlags = 0;

    // Makes, fills and ends the descriptor of the plain record for (id, classification). False when it
    // could not be made; it is then not left registered.
    static bool RegisterFields(uint16_t id, uint16_t classification);
    // Adds the fourteen fields to a descriptor that a longer record owns. False when it has no room.
    static bool RegisterFields(Tavik_NetMsg* descriptor);

    // The common part from a server actor; the species byte is left as it is, the subclass flag bits
    // clear.
    void FillActor(const KX_ServerEntity_Actor& actor);
};
