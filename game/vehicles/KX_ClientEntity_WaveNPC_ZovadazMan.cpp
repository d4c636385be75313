#include "game/vehicles/KX_ClientEntity_WaveNPC_ZovadazMan.h"

#include "engine/animation/Tavik_Animation.h"
#include "game/weapons/KX_Weapon.h"

KX_ClientEntity_WaveNPC_ZovadazMan::KX_ClientEntity_WaveNPC_ZovadazMan(
    const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC(update) {
    m_pxClientWeapon = KX_Weapon::CreateClientWeapon(KX_WEAPON_ZOVADAZ, GetGuid());
}

void KX_ClientEntity_WaveNPC_ZovadazMan::UpdateWeaponAnims() {
    UpdateHandHeldGun(kGunSkin);
    KX_ClientEntity_WaveNPC::UpdateWeaponAnims();
    // The animation is added on every frame until the weapon here has caught up with the server's
    // firing; its handle is not kept.
    Tavik_Animation* const model = GetAnimation();
    if (model != nullptr && m_pxClientWeapon != nullptr && m_bFiring && !m_pxClientWeapon->IsFiring()) {
        model->AddOneShotAnim2(kFireAnim, 1.0f, kFireAnimMode, 0.0f);
    }
}
