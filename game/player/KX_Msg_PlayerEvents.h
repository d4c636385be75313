// The payloads of the messages between a local player's client actor and the rest of the game: what its
// server half, level scripts, the companions and other entities tell it, and the requests it sends its
// own server half. The sender, the receiver and the tests share these layouts.
//
// Read takes the fields the client uses, up to the last of them; bytes a sender adds after that are
// trailing padding to the receiver. Write always writes the whole stated size. A short payload fails Read
// and leaves the fields at their defaults.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

// A message whose data is one 32-bit value (a hint id, a GUID, a count, a time), padded to a stated size.
template <uint16_t ID, class Value, uint32_t Size = 4>
struct KX_Msg_PlayerWord : Tavik_FieldRecord<KX_Msg_PlayerWord<ID, Value, Size>> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xValue);
        archive.TrailingPad(kDataSize - 4);
    }

    static_assert(sizeof(Value) == 4, "one 32-bit value");
    static constexpr uint16_t kMessageID = ID;
    static constexpr uint32_t kDataSize = Size;

    Value m_xValue{};
};

// 0x8004: a marker point's HUD text (the localised text id; 8 bytes on the wire).
using KX_Msg_PlayerHUDText = KX_Msg_PlayerWord<0x8004, uint32_t, 8>;
// 0x8073: a time trigger's countdown in seconds.
using KX_Msg_PlayerTimer = KX_Msg_PlayerWord<0x8073, float>;
// 0x803E: the server laid one of the player's micro mines; the word is 0 when the mine aiming ends.
using KX_Msg_MicroMinePlaced = KX_Msg_PlayerWord<0x803E, uint32_t>;
// 0x8040: the GUID of the player's rifle turret.
using KX_Msg_PlayerTurret = KX_Msg_PlayerWord<0x8040, uint32_t>;
// 0x801D: a level script asks for a hint.
using KX_Msg_ShowHint = KX_Msg_PlayerWord<0x801D, uint32_t>;
// 0x8028 and 0x8029: a level script replaces the first or second HUD element mask.
using KX_Msg_HUDMask1 = KX_Msg_PlayerWord<0x8028, uint32_t>;
using KX_Msg_HUDMask2 = KX_Msg_PlayerWord<0x8029, uint32_t>;
// 0x802D: a level script sets the player's maximum health.
using KX_Msg_MaxHealth = KX_Msg_PlayerWord<0x802D, float>;
// 0x805E: the server chose a kill-move cutscene against this victim.
using KX_Msg_KillMoveChosen = KX_Msg_PlayerWord<0x805E, uint32_t>;

// 0x8039, the player-only update: the health as a 9-bit integer and whether micro mines lie placed.
struct KX_Msg_PlayerOnlyUpdate : Tavik_Payload<KX_Msg_PlayerOnlyUpdate, 0x8039, 8> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uWord);
        archive.TrailingPad(4);
    }

    static constexpr uint32_t kHealthShift = 23;
    static constexpr uint32_t kMaxHealthValue = 511;
    static constexpr uint32_t kMinesPlacedBit = 0x00400000u;

    uint32_t m_uWord = 0;

    uint32_t GetHealth() const { return m_uWord >> kHealthShift; }
    bool AreMicroMinesPlaced() const { return (m_uWord & kMinesPlacedBit) != 0; }
    // The word for a health (clamped to 0..511; any health between 0 and 1 counts as 1, so a living player
    // never reads as dead) and the mines flag.
    static uint32_t PackWord(float health, bool minesPlaced);
};

// 0x8002: the camera shake of a fall.
struct KX_Msg_FallingDamage : Tavik_Payload<KX_Msg_FallingDamage, 0x8002, 20> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fAmplitude, m_fFrequency, m_fDuration, m_fRadius, m_uShakeID);
    }

    float m_fAmplitude = 0.0f;
    float m_fFrequency = 0.0f;
    float m_fDuration = 0.0f;
    float m_fRadius = 0.0f;
    uint32_t m_uShakeID = 999;
};

// 0x8062: a line of the bio-chip companions.
struct KX_Msg_CompanionDialogue : Tavik_Payload<KX_Msg_CompanionDialogue, 0x8062, 28> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_ucSpeaker);
        archive.Pad(3);
        archive(m_iDialogue, m_ucFlags);
        archive.Pad(3);
        archive(m_xPosition, m_fRange);
    }

    static constexpr uint8_t kFlagPositioned = 0x80;

    uint8_t m_ucSpeaker = 0;
    int32_t m_iDialogue = 0;
    uint8_t m_ucFlags = 0;
    Tavik_Vector_3 m_xPosition;
    float m_fRange = 0.0f;

    bool IsPositioned() const { return (m_ucFlags & kFlagPositioned) != 0; }
};

// 0x809A: the text of a dialogue line, shown as a subtitle.
struct KX_Msg_ShowText : Tavik_Payload<KX_Msg_ShowText, 0x809A, 12> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uTextID, m_uPage, m_uSpeakerFlags); }

    uint32_t m_uTextID = 0;
    uint32_t m_uPage = 0;
    uint32_t m_uSpeakerFlags = 0;
};

// 0x803C: ride a moving parent's dynamics system, at this place relative to it.
struct KX_Msg_RideParent : Tavik_Payload<KX_Msg_RideParent, 0x803C, 52> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uParentGuid, m_xOrientation, m_xPosition); }

    uint32_t m_uParentGuid = 999;
    Tavik_Matrix_3x3 m_xOrientation;  // row by row
    Tavik_Vector_3 m_xPosition;
};

// 0x8082: the respawn is about to happen here: the landing place, the start point's orientation and
// position, where the owner's respawn camera stands, and the time the drop pod's fall starts from.
struct KX_Msg_BeginRespawn : Tavik_Payload<KX_Msg_BeginRespawn, 0x8082, 76> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_xOrientation, m_xStartPosition, m_xFocus, m_fStartTime);
    }

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;  // row by row
    Tavik_Vector_3 m_xStartPosition;
    Tavik_Vector_3 m_xFocus;
    float m_fStartTime = 0.0f;
};

// 0x8096: a damaged cutscene vehicle asks the camera to watch it from a place.
struct KX_Msg_WatchVehicle : Tavik_Payload<KX_Msg_WatchVehicle, 0x8096, 16> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xCameraPosition, m_uGuid); }

    Tavik_Vector_3 m_xCameraPosition;
    uint32_t m_uGuid = 999;
};

// 0x8027: a level script takes a hint down. The first word carries nothing the client uses.
struct KX_Msg_RemoveHint : Tavik_Payload<KX_Msg_RemoveHint, 0x8027, 16> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive.Pad(4);
        archive(m_uHint, m_uA, m_uB);
    }

    uint32_t m_uHint = 0;
    uint32_t m_uA = 0;
    uint32_t m_uB = 0;
};

// 0x8032: a level script gives the player inventory items.
struct KX_Msg_GiveItems : Tavik_Payload<KX_Msg_GiveItems, 0x8032, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uItem, m_uCount); }

    uint32_t m_uItem = 0;
    uint32_t m_uCount = 0;
};

// 0x802C: a level script makes an inventory item available (or not) for manufacture.
struct KX_Msg_ManufactureUnlock : Tavik_Payload<KX_Msg_ManufactureUnlock, 0x802C, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uItem, m_uAvailable); }

    uint32_t m_uItem = 0;
    uint32_t m_uAvailable = 0;
};

// 0x8042: the direction a hit came from, packed to 16 bits.
struct KX_Msg_HitDirection : Tavik_Payload<KX_Msg_HitDirection, 0x8042, 2> {
    template <class Archive> void Fields(Archive& archive) { archive(m_usDirection); }

    uint16_t m_usDirection = 0;
};

// 0x8063, client to the player's server half: a bio-chip event (2 health pack used, 3 mine aiming started, 4 new upgrades
// available, ...) of this player.
struct KX_Msg_BiochipEvent : Tavik_Payload<KX_Msg_BiochipEvent, 0x8063, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uCode, m_uPlayerGuid); }

    static constexpr uint32_t kCodeHealthPack = 2;
    static constexpr uint32_t kCodeMineAiming = 3;
    static constexpr uint32_t kCodeUpgradesAvailable = 4;

    uint32_t m_uCode = 0;
    uint32_t m_uPlayerGuid = 999;
};

// 0x8090, client to the player's server half: start or end the hologram decoy, or swap the body and the
// double back after the hologram was destroyed.
struct KX_Msg_HoloDecoyRequest : Tavik_Payload<KX_Msg_HoloDecoyRequest, 0x8090, 56> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uCode, m_fRange, m_xFirstPosition, m_xFirstEuler, m_xSecondPosition, m_xSecondEuler);
    }

    enum CODE : uint32_t {
        CODE_START = 0,
        CODE_END = 1,
        CODE_HOLOGRAM_DESTROYED = 2,
    };

    uint32_t m_uCode = CODE_START;
    float m_fRange = 0.0f;
    // Codes 0 and 1: the hologram's place, then the player's current one. Code 2: the body's new place,
    // then the double's.
    Tavik_Vector_3 m_xFirstPosition;
    Tavik_Vector_3 m_xFirstEuler;
    Tavik_Vector_3 m_xSecondPosition;
    Tavik_Vector_3 m_xSecondEuler;
};
