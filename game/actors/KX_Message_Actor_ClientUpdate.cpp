/*
 * Copies a server actor's state into its update record and describes to the network layer how that
 * record's fields travel. The two-argument registration passes the one-argument one along as a
 * callback, which lists each field with its type, offset, width and send threshold. Filling is
 * separate from registration and works on plain members. On the client, HandleClientUpdate reads
 * the record and applies it to the actor.
 */
#include "game/actors/KX_Message_Actor_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/weapons/KX_Weapon.h"

namespace {
constexpr float kPi = 3.14159265358979f;
// Quantised angles travel in 12 bits.
constexpr uint32_t kAngleBits = 12;
}  // namespace

// The lambda captures nothing and only picks the one-argument overload. kFieldCount has to agree
// with the number of fields that overload registers, so adding a field means changing both.
bool KX_Message_Actor_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}

bool KX_Message_Actor_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    if (descriptor == nullptr) {
        return false;
    }
    // Pose and health go when they changed past their thresholds; everything else on any change. Each
    // field where the record's own list puts it (byte 49 is padding and never replicated).
    const KX_Message_Actor_ClientUpdate record;
    // Takes the field by reference because the offset comes from its place inside record; a copy
    // would have no such place. The result is a single byte, so a field must start below offset
    // 256.
    const auto at = [&record](const auto& field) {
        return static_cast<uint8_t>(Tavik_FieldList::GetOffset(record, field));
    };
    // The chain stops at the first refused field and returns false. Twelve bits over two pi give
    // angle steps of about 0.0015 radians, finer than the 0.01 threshold, so a turn large enough
    // to send survives the rounding.
    return descriptor->RegisterField("position", TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, at(record.m_xPosition), 96, 1,
                                     TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterFloatFieldBits("yaw", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, at(record.m_fYaw), 32, kAngleBits,
                                              -kPi, kPi, 1, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterFloatFieldBits("pitch", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, at(record.m_fPitch), 32,
                                              kAngleBits, -kPi, kPi, 1, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterField("health", TAVIK_NETMSG_FIELD_FLOAT, at(record.m_fHealth), 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_BEYOND, 1.0f) &&
           descriptor->RegisterField("anim flags", TAVIK_NETMSG_FIELD_INT32, at(record.m_xAnimFlags), 32, 4,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("skin", TAVIK_NETMSG_FIELD_INT32, at(record.m_uSkin), 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("weapon", TAVIK_NETMSG_FIELD_INT8, at(record.m_ucWeapon), 8, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("character type", TAVIK_NETMSG_FIELD_INT8, at(record.m_ucCharacterType), 8, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("salvage", TAVIK_NETMSG_FIELD_INT16, at(record.m_usSalvage), 16, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("species", TAVIK_NETMSG_FIELD_INT8, at(record.m_ucSpecies), 8, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("flags", TAVIK_NETMSG_FIELD_INT16, at(record.m_usFlags), 16, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

// Leaves m_ucSpecies as it was and sets none of the kill-move permission bits.
void KX_Message_Actor_ClientUpdate::FillActor(const KX_ServerEntity_Actor& actor) {
    m_usFlags = 0;
    m_xPosition = actor.GetPosition();
    m_fHealth = actor.GetHealth();
    m_xAnimFlags = actor.GetAnimFlags();
    m_ucCharacterType = static_cast<uint8_t>(actor.GetCharType());
    m_usSalvage = static_cast<uint16_t>(actor.GetSalvage());
    m_uSkin = actor.GetSkin();
    const KX_Weapon* const weapon = actor.GetCurrentWeapon();
    // An unarmed actor sends weapon 0.
    m_ucWeapon = weapon != nullptr ? static_cast<uint8_t>(weapon->GetType()) : 0;
    if (actor.IsBurning()) {
        m_usFlags |= FLAG_BURNING;
    }
    if (actor.IsActive()) {
        m_usFlags |= FLAG_ACTIVE;
    }
    if (actor.IsPaused()) {
        m_usFlags |= FLAG_PAUSED;
    }
    // Only yaw (y) and pitch (x) are kept; the client rebuilds the orientation with a roll of
    // zero.
    Tavik_Euler_3 angles;
    angles.FromMatrix(actor.GetOrientation());
    m_fYaw = angles.y;
    m_fPitch = angles.x;
    // The FLAGS_SUBCLASS bits leave here clear, so code that sets them must run after this call.
    m_usFlags &= static_cast<uint16_t>(~FLAGS_SUBCLASS);
}
