/*
 * Lets the pill box decide when its gun fires: the weapon takes its requested state from the pill
 * box's network update. The owner GUID names the pill box itself, not an actor, and both the
 * animation and the kill move check look it up among the physical objects. Other messages go to
 * the tabled base class.
 */
#include "game/weapons/KX_Weapon_PillBox_Cannon.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/machines/KX_Msg_AutomatedTurret_ClientUpdate.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_PillBox_Cannon::s_xStatistics = {
    KX_Weapon_Tabled::kEndlessClip, 32.0f, 0.0f, 0.05f, 0.04f, 0.01f, 0.04f, 30, 1.0f, 17.0f, 25.0f, 10, 30, 1.5f,
    0, 0, 0, 0x5e097f77u};
const KX_DamageBlock KX_Weapon_PillBox_Cannon::s_xDamage(5.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_PillBox_Cannon::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1347, false, 1.0f, 0.0f, 3},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};
// Only the second entry, the firing state, has an animation of its own; the other states share
// one.
const uint32_t KX_Weapon_PillBox_Cannon::s_auWeaponAnims[NUM_BASE_STATES] = {
    0xfdad6107u, 0xfbba6ff4u, 0xfdad6107u, 0xfdad6107u, 0xfdad6107u, 0xfdad6107u, 0xfdad6107u};

KX_Weapon_PillBox_Cannon::KX_Weapon_PillBox_Cannon(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_PILL_BOX_CANNON, s_xStatistics, s_xDamage, s_axSounds) {
    m_puWeaponAnims = s_auWeaponAnims;
}

Tavik_Animation* KX_Weapon_PillBox_Cannon::GetAnimation() const {
    const KX_ClientEntity_PhysicalObject* const pillBox = KX_ClientEntity_PhysicalObject::s_xList.FindObject(m_uOwnerGuid);
    // The animation belongs to the pill box, so the result is null once the pill box is gone, and
    // callers must allow for that.
    return pillBox != nullptr ? pillBox->GetGunAnim() : nullptr;
}

bool KX_Weapon_PillBox_Cannon::HandleMessage(const Tavik_Message* message) {
    // A null message also goes to the base class, so the code below can dereference it freely.
    if (message == nullptr || message->m_usID != kMessagePillBoxUpdate) {
        return KX_Weapon_Tabled::HandleMessage(message);
    }
    // The pill box's own update, read as its server half writes it; a short one says nothing about firing.
    KX_Msg_AutomatedTurret_ClientUpdate update;
    // An update that cannot be read leaves the previously requested state in force and does not
    // reach the base class.
    if (!Tavik_MessageData::Read(*message, update)) {
        return true;
    }
    const uint8_t firing = update.m_ucFiring;
    const KX_ClientEntity_PhysicalObject* const pillBox = KX_ClientEntity_PhysicalObject::s_xList.FindObject(m_uOwnerGuid);
    // A pill box taking part in a kill move is held idle even if the update says it is firing.
    // Otherwise a nonzero firing byte requests the firing state and zero sets the request to -1.
    if (pillBox != nullptr && pillBox->IsKillMoveParticipant()) {
        m_iRequestedState = STATE_IDLE;
    } else {
        m_iRequestedState = firing != 0 ? static_cast<int32_t>(STATE_FIRING) : -1;
    }
    return true;
}
