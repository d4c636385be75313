/*
 * StateDefault asks for a point on the train one bolt flight ahead, turns the actor and the
 * launcher towards it, and asks for single bolts while firing is enabled.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_Zovadazman.h"

#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"
#include "game/weapons/KX_Weapon.h"

KX_ServerEntity_WaveNPC_Zovadazman::KX_ServerEntity_WaveNPC_Zovadazman(KX_ServerCutscene_Actor_WaveNPC* actor,
                                                                       int32_t skinIndex, int32_t animationIndex,
                                                                       uint32_t animationMode, float animationStart,
                                                                       uint32_t guid)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC(actor, skinIndex, animationIndex, animationMode, animationStart, guid) {
    SetUpArmedKind(kKind, false, kWeaponID);
}

void KX_ServerEntity_WaveNPC_Zovadazman::StateDefault() {
    Tavik_Vector_3 target;
    // The train is asked for only when there are a weapon and an actor. Without a target the
    // launcher is not updated in this frame either.
    if (m_pxServerWeapon == nullptr || m_pxWaveActor == nullptr ||
        !GetTrainTarget(KX_ServerEntity_ZovadazBolt::s_fFlightDuration, false, target)) {
        return;
    }
    const Tavik_Vector_3 position = GetPosition();
    Tavik_Vector_3 direction = target - position;
    direction.Normalise();
    const Tavik_Matrix_3x3 orientation = FacingDirection(direction);
    // The client shows him facing where he shoots.
    m_pxWaveActor->SetPositionAndOrientation(m_pxWaveActor->GetPosition(), orientation);
    Tavik_Vector_3 muzzle = position;
    // The height is subtracted: up is towards smaller y.
    muzzle.y -= kMuzzleHeight;
    m_pxServerWeapon->SetPositionAndOrientation(muzzle, orientation);
    if (m_bFiringEnabled && m_pxServerWeapon->IsReadyToFire()) {
        Tavik_Vector_3 aimPoint = target;
        // Only the aim point moves; the soldier and his launcher still face the real target. A
        // draw of 0.25 puts the miss 20 + 20 * 0.25 = 25 units away.
        if (m_bShootToMiss) {
            const Tavik_Vector_3 away = DrawDirection();
            aimPoint = target + away * (kMissDistance + kMissDistance * DrawUniform());
        }
        m_xLastAimPoint = aimPoint;
        // Set before the burst is requested and the weapon updated, so that the bolt goes to this
        // point and not to the previous one.
        m_pxServerWeapon->SetTargetPosition(aimPoint);
        m_pxServerWeapon->RequestBurstFire(1);
    }
    m_pxServerWeapon->Update();
}
