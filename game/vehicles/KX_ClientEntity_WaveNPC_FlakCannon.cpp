/*
 * Builds a gun from three models, the NPC's own, a turret hung on it and barrels hung on the
 * turret, and makes it track a player and fire its two sides in turn. StateDefault poses the
 * models from the stored pitch and yaw, then works out new angles for the next frame.
 * UpdateWeaponAnims times the change of side and starts the shot animation and flash. The muzzle
 * lookup reads the same angles and side, so the flash comes from the barrel that is firing.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC_FlakCannon.h"

#include <algorithm>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_AttachedModel.h"

namespace {

Tavik_Matrix_3x3 FlakFrame(float pitch, float yaw) {
    Tavik_Matrix_3x3 frame;
    frame.FromEuler(Tavik_Euler_3(pitch, yaw, 0.0f));
    return frame;
}

}  // namespace

KX_ClientEntity_WaveNPC_FlakCannon::KX_ClientEntity_WaveNPC_FlakCannon(
    const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC(update) {
    // Without its turret the gun has nowhere to hang its barrels, so neither is there.
    Tavik_Animation* const turret =
        KX_AttachedModel::MakeAndHang(GetAnimation(), kTurretSkin, kRestAnim, true, kTurretMarker, kTurretMarker);
    // The barrels hang on the turret's model, not on the NPC's, so finding them again has to go
    // through the turret.
    KX_AttachedModel::MakeAndHang(turret, kBarrelsSkin, kRestAnim, true, kBarrelsMarker, kBarrelsMarker);
}

Tavik_AnimationAttachment* KX_ClientEntity_WaveNPC_FlakCannon::GetTurretAttachment() const {
    return KX_AttachedModel::Find(GetAnimation(), kTurretMarker);
}

Tavik_AnimationAttachment* KX_ClientEntity_WaveNPC_FlakCannon::GetBarrelsAttachment() const {
    const Tavik_AnimationAttachment* const turret = GetTurretAttachment();
    return turret != nullptr ? KX_AttachedModel::Find(turret->GetAttachedAnimation(), kBarrelsMarker) : nullptr;
}

Tavik_Animation* KX_ClientEntity_WaveNPC_FlakCannon::GetBarrels() const {
    const Tavik_AnimationAttachment* const barrels = GetBarrelsAttachment();
    return barrels != nullptr ? barrels->GetAttachedAnimation() : nullptr;
}

void KX_ClientEntity_WaveNPC_FlakCannon::SetupSound() {
    delete m_pxSoundSet;
    // One sound slot here, where the base class uses three.
    m_pxSoundSet = new (std::nothrow) KX_ClientActor_Sounds(1);
}

uint32_t KX_ClientEntity_WaveNPC_FlakCannon::GetHitEffectHashID(KX_WEAPON_ID /*weapon*/,
                                                                int32_t /*hitLocation*/) const {
    return kHitEffect;
}

void KX_ClientEntity_WaveNPC_FlakCannon::GetMuzzlePositionAndOrientation(Tavik_Vector_3& position,
                                                                         Tavik_Matrix_3x3& orientation) const {
    const Tavik_Animation* const barrels = GetBarrels();
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    // Any side other than 0 reads entry 1, which keeps the index inside the pair of markers.
    if (barrels != nullptr && barrels->GetMarkerLocationFromHash(kMuzzleMarkers[m_iBarrelSide == 0 ? 0 : 1],
                                                                 &markerPosition, &markerOrientation, false)) {
        const Tavik_Matrix_3x3 aim = FlakFrame(m_fPitch, m_fYaw);
        // The marker is turned by the aim before the gun's position is added; the other way round
        // would swing the gun's position about the world origin.
        position = aim * markerPosition + GetCurrentPosition();
        orientation = aim * markerOrientation;
        return;
    }
    // Without barrels or their marker both outputs are still set: the gun's origin, unturned.
    position = GetCurrentPosition();
    orientation.SetIdentity();
}

void KX_ClientEntity_WaveNPC_FlakCannon::StateDefault() {
    KX_ClientEntity_WaveNPC::StateDefault();

    // Last frame's angles: the gun shows the aim of the frame before.
    if (Tavik_AnimationAttachment* const turret = GetTurretAttachment()) {
        // The turret only yaws and stays level. The barrels below need the yaw as well as the
        // pitch, because their orientation is set relative to the world and not to the turret.
        turret->SetWorldRelativeOrientation(FlakFrame(0.0f, m_fYaw));
        if (Tavik_AnimationAttachment* const barrels = GetBarrelsAttachment();
            barrels != nullptr && barrels->GetAttachedAnimation() != nullptr &&
            turret->GetAttachedAnimation() != nullptr) {
            barrels->SetWorldRelativeOrientation(FlakFrame(m_fPitch, m_fYaw));
        }
    }

    // The target is the first player the list yields, not the nearest. With no player listed the
    // last angles stay, and the gun holds its aim.
    Tavik_Hashed_List_It<KX_ClientActor_Player> players(KX_ClientActor_Player::s_xList, true);
    if (players.Done()) {
        return;
    }
    Tavik_Vector_3 direction = players.GetCurrent()->GetCurrentPosition() - GetCurrentPosition();
    // A zero direction gives the identity, so the gun looks level ahead and rises to its lowest elevation.
    Tavik_Matrix_3x3 look;
    Tavik_Maths::OrientationFromDirection(look, direction);
    Tavik_Euler_3 angles;
    angles.FromMatrix(look);
    // Only the pitch is limited; the yaw may turn full circle.
    m_fPitch = std::clamp(angles.x, fMIN_ELEVATION, fMAX_ELEVATION);
    m_fYaw = angles.y;
}

void KX_ClientEntity_WaveNPC_FlakCannon::UpdateWeaponAnims() {
    KX_ClientEntity_WaveNPC::UpdateWeaponAnims();
    Tavik_Animation* const barrels = GetBarrels();
    if (barrels == nullptr) {
        return;
    }
    if (!m_bFiring) {
        // The timer and the side stay as they are: the next burst carries on where this one stopped.
        if (barrels->GetPrimaryAnimHashID() != kRestAnim) {
            barrels->StartAnim(kRestAnim, true, true, false);
        }
        return;
    }
    // The timer counts only while above zero, so it must start above zero or the side would never
    // change. With 0.02 left and a frame of 0.03 it falls to -0.01, side 0 becomes 1 and a full
    // interval begins; the overshoot is dropped, and a frame changes the side once at most.
    if (m_fBarrelTimer > 0.0f) {
        m_fBarrelTimer -= Tavik_Timers::s_fGameTime;
        if (m_fBarrelTimer <= 0.0f) {
            m_iBarrelSide = 1 - m_iBarrelSide;
            m_fBarrelTimer = kBarrelInterval;
        }
    }
    const uint32_t shot = kShotAnims[m_iBarrelSide == 0 ? 0 : 1];
    // A shot starts only when the barrels show another animation, as after a change of side or a
    // rest, so the flash fires once per start and not every frame. The side is settled above,
    // before FireFlash asks for the muzzle.
    if (barrels->GetPrimaryAnimHashID() != shot) {
        barrels->StartAnim(shot, false, false, false);
        FireFlash();
    }
}

// The flash is made once and afterwards only restarted; once the effect system has let it go there is
// no flash at all.
void KX_ClientEntity_WaveNPC_FlakCannon::FireFlash() {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    GetMuzzlePositionAndOrientation(position, orientation);
    // Zero means that no flash has been made yet.
    if (m_uMuzzleEffect == 0) {
        m_uMuzzleEffect =
            Tavik_PFX_Entity_Effect::Create(position, orientation, kFlashEffect, nullptr, kFlashEffectParameter);
        return;
    }
    if (Tavik_PFX_Entity_Effect* const flash = Tavik_PFX_System::s_xHandler.GetEffect(m_uMuzzleEffect)) {
        flash->Start();
        // The restarted flash has to be moved, since the side and the aim may have changed since
        // it last fired.
        flash->SetPosition(position, orientation, true);
    }
}
