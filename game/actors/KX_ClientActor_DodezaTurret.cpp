/*
 * Mirrors a server-driven turret by playing tripod clips, turning a head layer and seating a
 * weapon on the result. Create builds and initialises the actor, and SetSkin makes the animation
 * that the rest depends on. Each frame UpdateAnimation turns rising anim flags into unfold and
 * fold clips, eases the head towards the server's facing and finally calls PlaceWeapon, which
 * needs the head's new pose. The static list holds each turret from constructor to destructor, and
 * the static silencer setting is shared by them all.
 */
#include "game/actors/KX_ClientActor_DodezaTurret.h"

#include <new>

#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/core/KX_Connection.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_DodezaTurret.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kTween = 0.2f;
constexpr uint32_t kLogFlags = 2;

}  // namespace

bool KX_ClientActor_DodezaTurret::s_bSilenced = false;
Tavik_Hashed_List<KX_ClientActor_DodezaTurret> KX_ClientActor_DodezaTurret::s_xList(4);

KX_ClientActor_DodezaTurret::KX_ClientActor_DodezaTurret() : KX_ClientActor_DodezaTurret(kClassification) {}

KX_ClientActor_DodezaTurret::KX_ClientActor_DodezaTurret(uint16_t classification)
    : KX_ClientEntity_Actor(classification) {
    // The players' weapons never aim at a turret.
    KX_Weapon::RemoveFromTargetList(this);
    s_xList.AddToList(this);
}

KX_ClientActor_DodezaTurret::~KX_ClientActor_DodezaTurret() { s_xList.Remove(this); }

KX_ClientActor_DodezaTurret* KX_ClientActor_DodezaTurret::Create(const KX_Msg_Actor_Create* message) {
    if (message == nullptr) {
        return nullptr;
    }
    KX_ClientActor_DodezaTurret* const turret = new (std::nothrow) KX_ClientActor_DodezaTurret();
    if (turret == nullptr) {
        return nullptr;
    }
    turret->Initialise(message->m_xPosition, message->m_fYaw, message->m_fHealth, message->m_uSkin);
    // The animation can be null here, since SetSkin gives up quietly when memory runs out; the
    // turret is still returned, without a model.
    if (turret->m_pxAnimation != nullptr) {
        turret->SetSkinTexture(Tavik_Texture_Management::GetIndexFromHashID(message->m_uSkinTextureHash));
        // A turret that is already switched on shows its tripod unfolded.
        if ((message->m_ucFlags & KX_Msg_Actor_Create::kFlagPaused) == 0) {
            // Start and end are both 1, so the clip goes straight to its unfolded end, and
            // IsActivated then finds the unfold clip as the primary one.
            turret->m_pxAnimation->PlayAnimToPos(kAnimUnfold, 1.0f, 1.0f, 0, kTween);
        }
    }
    return turret;
}

void KX_ClientActor_DodezaTurret::SetSkin(uint32_t skin) {
    m_uRequestedSkin = skin;
    m_uSkinInUse = Platform_GetSkinToUse(skin);
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->SetSkin(m_uSkinInUse, false);
    } else {
        m_pxAnimation = new (std::nothrow) KX_Animation_Posable(m_uSkinInUse);
        if (m_pxAnimation == nullptr) {
            return;
        }
        // A new animation needs its owner, shadow flag and texture set once; a later change of
        // skin keeps the same object and skips this.
        m_pxAnimation->m_uOwnerGUID = GetGuid();
        m_pxAnimation->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
        m_pxAnimation->SetSkinTexture(GetSkinTexture());
    }
    m_pxAnimation->StartAnim(skin == kSkinTripod ? kAnimFoldedTripod : kAnimFoldedOther, true, 0.0f, false, 0.0f);
}

void KX_ClientActor_DodezaTurret::SetCurrentWeapon(uint32_t weaponId) {
    // The base call comes first so that m_pxWeapon is already the newly chosen weapon when the
    // cast below looks at it.
    KX_ClientEntity_Actor::SetCurrentWeapon(weaponId);
    // The planted rifle's silencer goes on the turret's own weapon.
    if (weaponId != kWeaponTurret) {
        return;
    }
    if (auto* const turretWeapon = dynamic_cast<KX_Weapon_DodezaTurret*>(m_pxWeapon)) {
        turretWeapon->SetHasSilencer(s_bSilenced);
    }
}

uint32_t KX_ClientActor_DodezaTurret::GetWeaponMarkerID() const {
    static const uint32_t s_uGunMarker = Tavik_GetHashID("gun");
    return s_uGunMarker;
}

void KX_ClientActor_DodezaTurret::GetHeadPosition(Tavik_Vector_3& out) const {
    out = GetCurrentPosition();
    // Height is subtracted because y grows downwards in this world.
    out.y -= kHeadHeight;
}

bool KX_ClientActor_DodezaTurret::IsActivated() const {
    if (m_pxAnimation == nullptr || m_pxAnimation->GetPrimaryAnimHashID() != kAnimUnfold) {
        return false;
    }
    const Tavik_AnimationStatus* const primary = m_pxAnimation->GetPrimaryStatus();
    // A missing status counts as activated, as the unfold clip has already been recognised; played
    // in reverse, that same clip would mean folding.
    return primary == nullptr || !primary->IsReversed();
}

float KX_ClientActor_DodezaTurret::TurnHead(float headYaw, float target, float dt) {
    // Example: from 6.2 towards 0.1 with dt 0.1, d is -6.1 and becomes about 0.183 after adding a
    // full turn. The limit of about 0.157 cuts it, giving 6.357, which wraps to about 0.074.
    // Without the first correction the head would swing back almost a whole turn.
    float d = target - headYaw;
    if (d > kPi) {
        d -= kTwoPi;
    } else if (d < -kPi) {
        d += kTwoPi;
    }
    const float limit = kHeadTurnRate * dt;
    if (d > limit) {
        d = limit;
    } else if (d < -limit) {
        d = -limit;
    }
    float yaw = headYaw + d;
    if (yaw >= kTwoPi) {
        yaw -= kTwoPi;
    } else if (yaw < 0.0f) {
        yaw += kTwoPi;
    }
    return yaw;
}

void KX_ClientActor_DodezaTurret::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    if (m_uSkinInUse != kSkinTripod) {
        // Any other skin has no separate head to turn, so the whole body takes the server's
        // facing. The tripod's body orientation is left alone here, and the head makes up the
        // difference.
        m_xBodyOrientation = GetCurrentOrientation();
        return;
    }
    if (m_pxAnimation == nullptr) {
        return;
    }
    // A switch between unfolding and folding half-way continues from the mirrored point.
    float start = 0.0f;
    const Tavik_AnimationStatus* const primary = m_pxAnimation->GetPrimaryStatus();
    if (primary != nullptr && !primary->HasFinished() &&
        m_pxAnimation->GetPrimaryAnimHashID() != kAnimFoldedTripod) {
        // If folding is broken off at 0.3, unfolding starts at 0.7, where the tripod has about the
        // same shape. A finished clip or the folded rest clip leaves the start at 0.
        start = 1.0f - primary->GetTime();
    }
    // Both flags act on the frame they rise, by comparison with the previous flags; a flag that
    // stays set would otherwise restart its clip every frame.
    const bool switchedOn = m_xAnimFlags.CheckFlag(kAnimFlagSwitchedOn) &&
                            !m_xPreviousAnimFlags.CheckFlag(kAnimFlagSwitchedOn);
    const bool paused = m_xAnimFlags.CheckFlag(kAnimFlagPaused) && !m_xPreviousAnimFlags.CheckFlag(kAnimFlagPaused);
    if (switchedOn) {
        KX_Connection::Log(kLogFlags, u"Turret %u unfolds", GetGuid());
        m_pxAnimation->PlayAnimToPos(kAnimUnfold, start, 1.0f, 0, kTween);
    }
    // Folding needs the unfold clip as the primary one, so a pause sent to a turret that is
    // already folded plays nothing.
    if (paused && m_pxAnimation->GetPrimaryAnimHashID() == kAnimUnfold) {
        KX_Connection::Log(kLogFlags, u"Turret %u folds", GetGuid());
        m_pxAnimation->PlayAnimToPos(kAnimFold, start, 1.0f, 0, kTween);
    }
    // A handle of -1 means no head layer yet, so adding it is tried again on each frame until it
    // succeeds.
    if (m_iHeadAnimation == -1) {
        m_iHeadAnimation = m_pxAnimation->AddOneShotAnim2(kAnimHeadTurn, 1.0f, 1, 0.0f);
    }
    if (m_iHeadAnimation != -1) {
        // The server turret's facing, relative to the tripod.
        const float target = ToEuler(GetCurrentOrientation()).y - ToEuler(m_xBodyOrientation).y;
        m_fHeadYaw = TurnHead(m_fHeadYaw, target, Tavik_Timers::s_fGameTime);
        // The clip holds one full turn, so the yaw becomes a fraction of it: a quarter turn,
        // 1.5708, gives 0.25.
        float timer = m_fHeadYaw / kTwoPi;
        timer = timer < 0.0f ? 0.0f : (timer > 1.0f ? 1.0f : timer);
        // Automatic removal is switched off because the timer is set by hand and may reach the
        // clip's end while the layer is still needed.
        m_pxAnimation->SetAutoRemove(false, m_iHeadAnimation);
        m_pxAnimation->SetTimer(timer, m_iHeadAnimation);
    }
    PlaceWeapon();
}

void KX_ClientActor_DodezaTurret::PlaceWeapon() {
    if (m_pxWeapon == nullptr) {
        return;
    }
    // UpdateAnimation has already returned on a null animation, so there is no check here; a new
    // caller must keep that condition.
    Tavik_AnimationAttachment* const attachment =
        m_pxAnimation->GetAttachmentByID(static_cast<int>(m_pxWeapon->GetAttachmentID()));
    if (attachment == nullptr) {
        return;
    }
    Tavik_Vector_3 gun;
    Tavik_Matrix_3x3 gunOrientation;
    if (!m_pxAnimation->GetMarkerLocationFromHash(GetWeaponMarkerID(), &gun, &gunOrientation, false)) {
        return;
    }
    static const uint32_t s_uTurretMarker = Tavik_GetHashID("turret");
    const Tavik_Animation* const rifle = attachment->GetAttachedAnimation();
    Tavik_Vector_3 mount;
    if (rifle != nullptr && rifle->GetMarkerLocationFromHash(s_uTurretMarker, &mount, nullptr, false)) {
        // Subtracting the rotated mount puts the rifle's own marker, not its origin, on the gun
        // marker. With no rotation, gun (0, -1, 0) and mount (0, 0, 0.2) give an origin of (0, -1,
        // -0.2), and adding the mount leads back to the gun. The body orientation then carries the
        // result into the world. Without the rifle's marker only the orientation below is set.
        attachment->SetWorldRelativePosition(GetCurrentPosition() +
                                             m_xBodyOrientation * (gun - gunOrientation * mount));
    }
    attachment->SetWorldRelativeOrientation(m_xBodyOrientation * gunOrientation);
}
