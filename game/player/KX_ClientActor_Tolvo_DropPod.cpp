// The multiplayer drop pod of a player character: the pod and its passenger, the respawn that drops it,
// its collision while it lands, and its drawing with the landing shake and the passenger's climb-out.
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"

namespace {

// Used each time the passenger's climb is played or held at its start; the pod's own landing
// starts with a blend of 0 instead.
constexpr float kPassengerBlend = 0.2f;
// The pod is drawn where it stands, posed from its own animation.
constexpr unsigned int kPodPoseFlags = 0x30000000u;
// The dynamics flag that keeps a block out of the world's update.
constexpr uint16_t kIgnoreDynamics = 0x400;

// The hash is worked out on the first call and kept, since RenderDropPod asks for it each frame.
uint32_t PodRootMarker() {
    static const uint32_t hash = Tavik_GetHashID("drop_pod_root");
    return hash;
}

// A model hung on the passenger: looped at rest, at the marker of its own name; deleted when the link fails.
void LinkPassengerModel(Tavik_Animation& passenger, uint32_t model, uint32_t marker) {
    static const uint32_t rest = Tavik_GetHashID("standard_rest_anim");
    Tavik_Animation* const animation = new (std::nothrow) Tavik_Animation(model);
    if (animation == nullptr) {
        return;
    }
    animation->StartAnim(rest, true, false, false);
    // The marker hash doubles as the attachment id. That is how HandleDropPodRespawn finds the
    // helmet again with GetAttachmentByID(kZoru), so the two must stay the same value.
    if (!passenger.LinkAnimation(animation, marker, true, static_cast<int>(marker))) {
        delete animation;
    }
}

// Returns 0 without a skin, which counts as different from a real skin hash in the comparisons
// below.
uint32_t SkinOf(const Tavik_Animation& animation) {
    return animation.GetSkin() != nullptr ? animation.GetSkin()->m_uNameHash : 0u;
}

}  // namespace

// Looked up by id on each call instead of being kept in a field, so it gives null both without a
// pod and when the passenger could not be linked. Callers must check for null.
Tavik_Animation* KX_ClientActor_Tolvo::GetDropPodPassenger() const {
    if (m_pxDropPodAnimation == nullptr) {
        return nullptr;
    }
    const Tavik_AnimationAttachment* const attachment =
        m_pxDropPodAnimation->GetAttachmentByID(static_cast<int>(kDropPodPassenger));
    return attachment != nullptr ? attachment->GetAttachedAnimation() : nullptr;
}

// Needs m_pxDropPodAnimation to exist: it is used for the link without a check. A passenger that
// cannot be allocated leaves a pod without one, and the respawn, update and drawing code all allow
// for that.
void KX_ClientActor_Tolvo::CreateDropPodPassenger() {
    Tavik_Animation* const passenger = new (std::nothrow) Tavik_Animation(m_uSkinInUse);
    if (passenger == nullptr) {
        return;
    }
    // Start and end are both 0, so the climb is held at its first pose. RenderDropPod plays it on
    // to 1 once the pod has finished landing.
    passenger->PlayAnimToPos(kDropPodPassengerAnim, 0.0f, 0.0f, 0, kPassengerBlend);
    LinkPassengerModel(*passenger, KX_NameID::kZoru, KX_NameID::kZoru);
    LinkPassengerModel(*passenger, kDropPodRifleModel, Tavik_GetHashID("hand_right"));
    LinkPassengerModel(*passenger, KX_NameID::kDazidi, KX_NameID::kDazidi);
    if (!m_pxDropPodAnimation->LinkAnimation(passenger, kDropPodPassenger, true, static_cast<int>(kDropPodPassenger))) {
        delete passenger;
    }
}

// Marks the effect dead and forgets its handle. A handle of 0 means no effect, so a repeated call,
// as RenderDropPod makes on each frame in play, does nothing.
void KX_ClientActor_Tolvo::FinishDropPodEffect() {
    if (m_uDropPodEffect == 0) {
        return;
    }
    if (Tavik_PFX_Effect* const effect = Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uDropPodEffect)) {
        effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    }
    m_uDropPodEffect = 0;
}

// The marker is given in the pod's own space, so it is turned by the body orientation before the
// pod's position is added. Without the marker nothing is created or moved. The pod must exist.
void KX_ClientActor_Tolvo::PlaceDropPodEffect(const Tavik_Vector_3& podPosition, bool create) {
    Tavik_Vector_3 marker;
    Tavik_Matrix_3x3 markerOrientation;
    if (!m_pxDropPodAnimation->GetMarkerLocationFromHash(PodRootMarker(), &marker, &markerOrientation, false)) {
        return;
    }
    // The pod stands the way the character's body faces, not the way it aims.
    const Tavik_Matrix_3x3& orientation = GetBodyOrientation();
    const Tavik_Vector_3 position = podPosition + orientation.Transform(marker);
    const Tavik_Matrix_3x3 turned = orientation * markerOrientation;
    // The new handle overwrites the old one, so the caller must first finish a live effect, or
    // know that it is gone.
    if (create) {
        m_uDropPodEffect = Tavik_PFX_Entity_Effect::Create(position, turned, kDropPodEffectTemplate, nullptr, kDropPodEffectFlags);
        return;
    }
    if (Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uDropPodEffect)) {
        effect->SetIgnoreModuleLinking(true);
        effect->SetPosition(position, turned, false);
    }
}

void KX_ClientActor_Tolvo::HandleDropPodRespawn(const Tavik_Message* message) {
    KX_Msg_BeginRespawn begin;
    // Refused whole when a float of it is not a number, as the local player's half refuses it.
    if (!message->HasData(KX_Msg_BeginRespawn::kDataSize) || !Tavik_MessageData::Read(*message, begin)) {
        return;
    }
    // The teleport comes first because the code below poses the pod and places its effect with the
    // body orientation and current position, which would otherwise be those from before the
    // respawn.
    TeleportTo(begin.m_xPosition, begin.m_xOrientation);
    if (m_pxDropPodAnimation != nullptr) {
        m_xDropPodPosition = begin.m_xStartPosition;
        // The landing starts at the time given in the message, not at 0, and runs to its end at 1.
        m_pxDropPodAnimation->PlayAnimToPos(kDropPodLandingAnim, begin.m_fStartTime, 1.0f, 0, 0.0f);
        if (Tavik_Animation* const passenger = GetDropPodPassenger()) {
            // Put back to the held first pose, since the last respawn left the climb played on.
            // RenderDropPod starts the climb only when it finds its time at 0.
            passenger->PlayAnimToPos(kDropPodPassengerAnim, 0.0f, 0.0f, 0, kPassengerBlend);
            const Tavik_AnimationAttachment* const helmet =
                passenger->GetAttachmentByID(static_cast<int>(KX_NameID::kZoru));
            // The helmet is linked only for the kGIZoru skin. A pod is reused between respawns and
            // the skin may have changed, so the helmet is added or removed here to match.
            if (SkinOf(*passenger) == KX_NameID::kGIZoru && helmet == nullptr) {
                LinkPassengerModel(*passenger, KX_NameID::kZoru, KX_NameID::kZoru);
            } else if (SkinOf(*passenger) != KX_NameID::kGIZoru && helmet != nullptr) {
                Tavik_Animation* const model = helmet->GetAttachedAnimation();
                // Deleted only after a successful unlink; otherwise the passenger would still
                // point at a deleted model.
                if (model != nullptr && passenger->UnlinkAnimation(model)) {
                    delete model;
                }
            }
        }
        // A pod still marked from an earlier respawn lets its effect finish first; the new pose gives the
        // root marker for the new one.
        FinishDropPodEffect();
        m_pxDropPodAnimation->Update(m_xDropPodPosition, GetBodyOrientation(), 0.0f, kPodPoseFlags);
        PlaceDropPodEffect(GetCurrentPosition(), true);
    }
    // Cleared on each respawn, with or without a pod, so the next landing can shake the cameras
    // again.
    m_ucLandingShakeDone = 0;
    if (KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(GetGuid())) {
        info->StopRespawnFlare();
    }
    const uint32_t guid = GetGuid();
    // The flag and the renderer's entry are dropped together: IsHoloDecoy reads the one and
    // drawing uses the other, and they must agree.
    m_uWallFlags &= ~kFlagHolographic;
    if (KX_Special_Skin_Renderer::IsEntityHolographic(guid)) {
        KX_Special_Skin_Renderer::RemoveHolographicEntity(guid);
    }
}

void KX_ClientActor_Tolvo::UpdateDropPod() {
    Tavik_Animation* const passenger = GetDropPodPassenger();
    // A skin of 0 means none is set, and the passenger then keeps the one it has.
    if (passenger != nullptr && m_uSkinInUse != 0 && SkinOf(*passenger) != m_uSkinInUse) {
        passenger->SetSkin(m_uSkinInUse);
    }
    const Tavik_AnimationStatus* const primary =
        m_pxDropPodAnimation != nullptr ? m_pxDropPodAnimation->GetPrimaryStatus() : nullptr;
    // Both bounds are exclusive. At 0.69 there is no block, at 0.85 one is held, and at 1.0 it is
    // released again.
    const bool landing = primary != nullptr && m_pxDropPodAnimation->GetPrimaryAnimHashID() == kDropPodLandingAnim &&
                         primary->GetTime() > kDropPodCollisionStart && primary->GetTime() < kDropPodCollisionEnd;
    if (!landing) {
        ReleaseDropPodCollision();
        return;
    }
    // The block from an earlier frame of this landing stays in use; allocating again would lose
    // track of it.
    if (m_pxDropPodCollision != nullptr) {
        return;
    }
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDropPodCollision, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    // No block could be had. The landing goes on without collision, and the next frame in the
    // window tries again.
    if (m_pxDropPodCollision == nullptr) {
        return;
    }
    m_pxDropPodCollision->SetCollisionObject(KX_BoundingBox_System::GetDynamicBoundingBox(kDropPodCollisionBox, 0, kGuidNone));
    m_pxDropPodCollision->SetPosition(GetCurrentPosition());
    // Cleared last, after the shape and position are set, so the block joins the world's update
    // only when it is complete.
    m_pxDropPodCollision->SetFlags(m_pxDropPodCollision->GetFlags() & ~kIgnoreDynamics);
}

void KX_ClientActor_Tolvo::ReleaseDropPodCollision() { Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxDropPodCollision); }

// Draws only for a dead character with a pod and a score table entry whose status is arriving. It
// also moves the state along: it keeps the effect in place, fires the landing shake and starts the
// passenger's climb.
void KX_ClientActor_Tolvo::RenderDropPod() {
    if (GetHealth() > 0.0f || m_pxDropPodAnimation == nullptr) {
        return;
    }
    KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(GetGuid());
    if (info == nullptr) {
        return;
    }
    // Once the player is in play the arrival is over: the effect ends and the shake is armed for
    // the next pod.
    if (info->GetPlayerStatus() == kStatusInPlay) {
        m_ucLandingShakeDone = 0;
        FinishDropPodEffect();
        return;
    }
    if (info->GetPlayerStatus() != kStatusArriving) {
        return;
    }
    const Tavik_Matrix_3x3 orientation = GetBodyOrientation();
    m_pxDropPodAnimation->Update(m_xDropPodPosition, orientation, -1.0f, kPodPoseFlags);

    Tavik_Vector_3 marker;
    if (m_pxDropPodAnimation->GetMarkerLocationFromHash(PodRootMarker(), &marker, nullptr, false)) {
        // A nonzero handle is not enough, as the effect may have ended by itself. A live one is
        // moved; otherwise a new one is made.
        const bool live = m_uDropPodEffect != 0 && Tavik_PFX_System::s_xHandler.GetEffect(m_uDropPodEffect) != nullptr;
        PlaceDropPodEffect(m_xDropPodPosition, !live);
    }

    // One landing shake: when the passenger first comes within a metre of the pod's origin.
    Tavik_Vector_3 passengerPlace;
    // The marker is measured from the pod's origin. A passenger at (0, 0.5, 0.6) gives 0.25 + 0.36
    // = 0.61, below 1, so the shake starts.
    if (m_ucLandingShakeDone == 0 &&
        m_pxDropPodAnimation->GetMarkerLocationFromHash(kDropPodPassenger, &passengerPlace, nullptr, false) &&
        passengerPlace.LengthSquared() < 1.0f) {
        for (uint32_t index = 0; index < KX_Settings::kMaxLocalPlayers; ++index) {
            const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(index);
            if (player != nullptr && player->GetCamera() != nullptr) {
                // The character is the anchor, so StartShake refuses when no camera is within the
                // radius, and the strength falls with distance.
                player->GetCamera()->StartShake(kDropPodShakeAmplitude, kDropPodShakeFrequency, kDropPodShakeDuration,
                                                GetGuid(), kDropPodShakeRadius);
            }
        }
        // Set even when no camera was shaken, so each landing gets one attempt.
        m_ucLandingShakeDone = 1;
    }

    // The pod stands while it lands, then fades as the passenger climbs out.
    const Tavik_AnimationStatus* const pod = m_pxDropPodAnimation->GetPrimaryStatus();
    float alpha = 1.0f;
    if (pod != nullptr && pod->HasFinished()) {
        Tavik_Animation* const passenger = GetDropPodPassenger();
        const Tavik_AnimationStatus* const climb = passenger != nullptr ? passenger->GetPrimaryStatus() : nullptr;
        if (climb != nullptr) {
            if (climb->GetTime() == 0.0f) {
                passenger->PlayAnimToPos(kDropPodPassengerAnim, 0.0f, 1.0f, 0, kPassengerBlend);
            }
            // The fade follows the climb: at a climb time of 0.25 the pod is drawn at 0.75.
            // Without a passenger it stays at 1.
            alpha = 1.0f - climb->GetTime();
        }
    }
    m_pxDropPodAnimation->SetAlpha(alpha, false);
    m_pxDropPodAnimation->Render(m_xDropPodPosition, orientation, kPodPoseFlags);
}
