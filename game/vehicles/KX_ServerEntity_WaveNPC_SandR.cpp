/*
 * StateDefault looks for a target, may ask the rifle for a burst, poses the rifle and then updates
 * it, while Update runs down the timer that spaces the bursts.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_SandR.h"

#include "game/core/KX_Msg_Damage.h"
#include "game/weapons/KX_Weapon.h"

KX_ServerEntity_WaveNPC_SandR::KX_ServerEntity_WaveNPC_SandR(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                                             int32_t animationIndex, uint32_t animationMode,
                                                             float animationStart, uint32_t guid)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC(actor, skinIndex, animationIndex, animationMode, animationStart, guid) {
    SetUpArmedKind(kKind, true, kWeaponID);
}

void KX_ServerEntity_WaveNPC_SandR::Update() {
    KX_ServerEntity_WaveNPC::Update();
    CountDownWhileGunIsQuiet(m_fFireTimer);
}

void KX_ServerEntity_WaveNPC_SandR::ProcessDamageMessage(const KX_Msg_Damage& damage) {
    KX_Msg_Damage taken = damage;
    // Both ends of the range count: 10 points of damage at location 15 or 29 become 5, at location
    // 30 they stay 10. The message is const, so the scaling is done on a copy.
    if (damage.m_iBoneId >= kFirstArmouredLocation && damage.m_iBoneId <= kLastArmouredLocation) {
        taken.m_fTotalDamage *= 0.5f;
    }
    KX_ServerEntity_WaveNPC::ProcessDamageMessage(taken);
}

void KX_ServerEntity_WaveNPC_SandR::StateDefault() {
    if (m_pxServerWeapon == nullptr) {
        return;
    }
    uint32_t playerGuid = 0;
    Tavik_Vector_3 muzzle;
    Tavik_Vector_3 aimPoint;
    if (FindPlayerTargetFromBelow(kMuzzleHeight, muzzle, playerGuid, aimPoint)) {
        Tavik_Vector_3 direction = aimPoint - muzzle;
        const float distance = direction.Normalise();
        // The timer is not tied to the firing flag here: a SandR whose timer has never run fires one burst at
        // a near player before the cutscene enables firing.
        if (distance < kRange && m_fFireTimer <= 0.0f && m_pxServerWeapon->IsReadyToFire()) {
            // A draw of 0.5 gives 2 + 8 * 0.5 = 6 seconds until the next burst. The 1 added to the
            // shot count keeps a draw of 0 from asking for an empty burst.
            m_fFireTimer = 2.0f + 8.0f * DrawUniform();
            m_pxServerWeapon->RequestBurstFire(1 + DrawBelow(5));
        }
        m_pxServerWeapon->SetPositionAndOrientation(muzzle, FacingDirection(direction));
    }
    // Runs without a target too; the rifle then keeps the pose it was last given.
    m_pxServerWeapon->Update();
}
