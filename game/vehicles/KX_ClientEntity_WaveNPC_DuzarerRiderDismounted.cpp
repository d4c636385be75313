/*
 * Gives the base wave NPC a pistol created under the NPC's own GUID, a gun model in the hand and
 * the rider's sound set.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC_DuzarerRiderDismounted.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_DuzarerRider.h"
#include "game/weapons/KX_Weapon.h"

KX_ClientEntity_WaveNPC_DuzarerRiderDismounted::KX_ClientEntity_WaveNPC_DuzarerRiderDismounted(
    const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC(update) {
    m_pxClientWeapon = KX_Weapon::CreateClientWeapon(KX_WEAPON_DUZARER_RIDER_PISTOL, GetGuid());
}

void KX_ClientEntity_WaveNPC_DuzarerRiderDismounted::UpdateWeaponAnims() {
    // The gun goes first, because the base then places the weapon at the gun's marker.
    UpdateHandHeldGun(kGunSkin);
    KX_ClientEntity_WaveNPC::UpdateWeaponAnims();
}

void KX_ClientEntity_WaveNPC_DuzarerRiderDismounted::SetupSound() {
    delete m_pxSoundSet;
    m_pxSoundSet = new (std::nothrow) KX_ClientActor_Sounds_DuzarerRider(kSoundSlots);
}
