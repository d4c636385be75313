#include "game/entities/KX_ClientEntity_Ragdoll.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Ragdoll.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Settings.h"
#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"

namespace {

constexpr float kMaxImpulsePerFrameSquared = KX_ClientEntity_Ragdoll::kMaxImpulsePerFrame *
                                             KX_ClientEntity_Ragdoll::kMaxImpulsePerFrame;
constexpr float kMaxSpeedSquared = KX_ClientEntity_Ragdoll::kMaxSpeed * KX_ClientEntity_Ragdoll::kMaxSpeed;
// The cheat's bodies fly: stronger pushes, always at least this much upwards (y points down).
constexpr float kCheatImpulseScale = 1.75f;
constexpr float kCheatMinimumLift = -1.0f;
// Of a push on a bone: this share to the nearest node, the whole to its neighbours, this share to all.
constexpr float kNearestNodeShare = 0.5f;
constexpr float kAllNodesShare = 0.2f;
// Landing clatter: a drop in squared speed above this, ending below the second.
constexpr float kClatterSpeedDropSquared = 4.0f;
constexpr float kClatterRestingSpeedSquared = 1.0f;
constexpr float kClatterRadius = 50.0f;
// A horizontal direction this small has no sideways part to lift against.
constexpr float kFlatEpsilon = 1.0e-15f;
// The game's own cutscene kind that leaves the bodies in view.
constexpr int32_t kBodiesVisibleCutsceneType = 1000;

// The vector with the length, or zero for a non-positive length or a vector without direction.
Tavik_Vector_3 WithLength(const Tavik_Vector_3& vector, float length) {
    const float current = vector.Length();
    if (length <= 0.0f || current <= 0.0f) {
        return Tavik_Vector_3();
    }
    return vector * (length / current);
}

void EndEffectNow(uint32_t handle) {
    if (handle == 0) {
        return;
    }
    Tavik_PFX_Effect* const effect = Tavik_PFX_System::s_xHandler.GetAnyEffect(handle);
    if (effect != nullptr) {
        effect->m_uState = Tavik_PFX_Effect::STATE_ENDING;
    }
}

// Stops the walk at the first camera cutscene that is not the game's kind 1000.
bool RenderCheckCutscenesCallback(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* /*user*/) {
    if (cutscene == nullptr || *cutscene == nullptr) {
        return true;
    }
    return !((*cutscene)->ControlsCamera() && (*cutscene)->GetCutsceneType() != kBodiesVisibleCutsceneType);
}

}  // namespace

// ---- Life cycle -----------------------------------------------------------------------------------------------

KX_ClientEntity_Ragdoll* KX_ClientEntity_Ragdoll::Create(const Tavik_Vector_3& position,
                                                         const Tavik_Matrix_3x3& orientation,
                                                         const Tavik_Vector_3& velocity, const Tavik_Vector_3& impulse,
                                                         int32_t bone, const Tavik_Animation* animation,
                                                         uint32_t guid) {
    KX_ClientEntity_Ragdoll* const ragdoll =
        new (std::nothrow) KX_ClientEntity_Ragdoll(position, orientation, animation, guid);
    if (ragdoll == nullptr) {
        return nullptr;
    }
    // The body's own motion at death is never the cheat's to exaggerate; the shot's push is.
    bool& cheat = KX_CheatSystem::s_abCheatStatus[kRagdollCheat];
    const bool cheatWasOn = cheat;
    cheat = false;
    ragdoll->ApplyImpulse(velocity);
    cheat = cheatWasOn;
    ragdoll->ApplyImpulse(bone, impulse);
    return ragdoll;
}

KX_ClientEntity_Ragdoll::KX_ClientEntity_Ragdoll(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                                 const Tavik_Animation* animation, uint32_t guid)
    : Tavik_ClientEntity_Ragdoll(position, orientation, animation, guid,
                                 KX_Ragdoll::GetRagdollDescriptionForAnimation(animation), false),
      m_xPreviousPosition(position) {
    m_uAnimationUpdateFlags = kRagdollAnimationUpdateFlags;
    // The body is measured where the simulation draws it (its first node, the pelvis), not at the actor's
    // feet: starting from the feet would read the gap as a fall in the first frame, block every push in
    // it and sound a landing in the next.
    GetPosition(m_xPreviousPosition);
}

KX_ClientEntity_Ragdoll::~KX_ClientEntity_Ragdoll() {
    EndEffects();
    UnlinkTankFitting();
}

void KX_ClientEntity_Ragdoll::EndEffects() {
    EndEffectNow(m_uFireEffect);
    m_uFireEffect = 0;
    EndEffectNow(m_uBeamEffect);
    m_uBeamEffect = 0;
}

void KX_ClientEntity_Ragdoll::UnlinkTankFitting() {
    if (m_pxAnimation == nullptr) {
        return;
    }
    Tavik_AnimationAttachment* const fitting =
        m_pxAnimation->GetAttachmentByID(static_cast<int>(kTankFittingAttachmentHash));
    if (fitting != nullptr) {
        fitting->UnlinkAttachment();
    }
}

// ---- Frame ----------------------------------------------------------------------------------------------------

void KX_ClientEntity_Ragdoll::Update() {
    Tavik_ClientEntity_Ragdoll::Update();
    m_xImpulseThisFrame = Tavik_Vector_3();

    Tavik_Vector_3 position = m_xPreviousPosition;
    const Tavik_Physics_Ragdoll* const physics = GetPhysicsRagdollPointer();
    if (physics != nullptr) {
        physics->GetRenderingPosition(position);
    }

    const float step = Tavik_Timers::s_fGameTime;
    if (step == 0.0f) {
        m_xVelocity = Tavik_Vector_3();
    } else {
        const Tavik_Vector_3 moved = position - m_xPreviousPosition;
        if (moved == Tavik_Vector_3()) {
            // The simulation may simply not have stepped this frame: only a body that has been still for a
            // while is taken to have stopped.
            if (physics != nullptr && physics->GetStillTime() > 0.0f) {
                m_xVelocity = Tavik_Vector_3();
            }
        } else {
            m_xVelocity = moved / step;
        }
    }

    if (m_xPreviousVelocity.LengthSquared() - m_xVelocity.LengthSquared() > kClatterSpeedDropSquared &&
        m_xVelocity.LengthSquared() < kClatterRestingSpeedSquared) {
        Tavik_Sound_System::PlayOneShotSound(kLandingClatterSound, &position, kClatterRadius, -1.0f, 1.0f, 1.0f);
    }

    // A timer that lands exactly on 0.0 ends too: it would no longer count down, and the effect would
    // never be stopped.
    if (m_uFireEffect != 0 && m_fFireTime > 0.0f) {
        m_fFireTime -= step;
        if (m_fFireTime <= 0.0f) {
            Tavik_PFX_Entity_Fire* const fire =
                dynamic_cast<Tavik_PFX_Entity_Fire*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uFireEffect));
            if (fire != nullptr) {
                fire->SetStop();
            }
            m_uFireEffect = 0;
        }
    }
    if (m_uBeamEffect != 0 && m_fBeamTime > 0.0f) {
        m_fBeamTime -= step;
        if (m_fBeamTime <= 0.0f) {
            EndEffectNow(m_uBeamEffect);
            m_uBeamEffect = 0;
        }
    }

    m_xPreviousPosition = position;
    m_xPreviousVelocity = m_xVelocity;
}

void KX_ClientEntity_Ragdoll::Render() {
    if (!Tavik_Cutscene_System::TraverseCurrentCutscenes(&RenderCheckCutscenesCallback, nullptr)) {
        // The engine ragdoll advances its frame from its drawing: a hidden body still keeps time.
        Update();
        return;
    }
    Tavik_ClientEntity_Ragdoll::Render();
    if (m_pxAnimation == nullptr || m_pxAnimation->GetSkin() == nullptr || GetInvisibleFlags() != 0 ||
        (m_uFireEffect == 0 && m_uBeamEffect == 0)) {
        return;
    }
    // The effects spread over the skeleton read the bones from the hierarchy system.
    KX_PFX_BodyEffect_BeamRifle::PoseBonesInWorld(m_pxAnimation);

    // An id is only a number: the effect behind it is checked to be of the kind expected before use.
    if (m_uFireEffect != 0) {
        Tavik_PFX_Entity_Fire* const fire =
            dynamic_cast<Tavik_PFX_Entity_Fire*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uFireEffect));
        if (fire != nullptr) {
            Tavik_Vector_3 position;
            if (GetPosition(position)) {
                fire->UpdatePosition(m_pxAnimation, position);
            }
        }
    }
    if (m_uBeamEffect != 0) {
        KX_PFX_BodyEffect_BeamRifle* const beam =
            dynamic_cast<KX_PFX_BodyEffect_BeamRifle*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uBeamEffect));
        if (beam != nullptr) {
            beam->UpdatePosition(m_pxAnimation);
        }
    }
}

bool KX_ClientEntity_Ragdoll::LOSTest(const Tavik_LOS_InputData* /*input*/, Tavik_LOS_OutputData* /*output*/) {
    return false;
}

// ---- Impulses -------------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ClientEntity_Ragdoll::CalculateAllowedImpulse(const Tavik_Vector_3& impulse,
                                                                const Tavik_Vector_3& impulseThisFrame,
                                                                const Tavik_Vector_3& velocity) {
    // NaN compares false with every limit and would pass both: a non-finite push is no push.
    if (!impulse.IsFinite() || !impulseThisFrame.IsFinite() || !velocity.IsFinite()) {
        return Tavik_Vector_3();
    }
    Tavik_Vector_3 allowed = impulse;
    if ((impulseThisFrame + allowed).LengthSquared() > kMaxImpulsePerFrameSquared) {
        allowed = WithLength(allowed, kMaxImpulsePerFrame - impulseThisFrame.Length());
    }
    if ((velocity + allowed).LengthSquared() > kMaxSpeedSquared) {
        allowed = WithLength(allowed, kMaxSpeed - velocity.Length());
    }
    return allowed;
}

Tavik_Vector_3 KX_ClientEntity_Ragdoll::CalculateAllowedImpulse(const Tavik_Vector_3& impulse) const {
    return CalculateAllowedImpulse(impulse, m_xImpulseThisFrame, m_xVelocity);
}

void KX_ClientEntity_Ragdoll::ApplyCheatImpulse(int32_t bone, const Tavik_Vector_3& impulse, bool cheatOn) {
    Tavik_Vector_3 push = impulse;
    if (cheatOn) {
        push *= kCheatImpulseScale;
        if (push.y > kCheatMinimumLift) {
            push.y = kCheatMinimumLift;
        }
    }
    Tavik_ClientEntity_Ragdoll::ApplyImpulse(bone, push);
}

void KX_ClientEntity_Ragdoll::ApplyImpulse(const Tavik_Vector_3& impulse) {
    const bool cheatOn = KX_CheatSystem::s_abCheatStatus[kRagdollCheat];
    if (KX_Settings::s_eGameType == 2 || cheatOn) {
        if (impulse.IsFinite()) {
            ApplyCheatImpulse(0, impulse, cheatOn);
        }
        return;
    }
    const Tavik_Vector_3 allowed = CalculateAllowedImpulse(impulse);
    m_xImpulseThisFrame += allowed;
    Tavik_ClientEntity_Ragdoll::ApplyImpulse(allowed);
}

void KX_ClientEntity_Ragdoll::ApplyImpulse(int32_t bone, const Tavik_Vector_3& impulse) {
    const bool cheatOn = KX_CheatSystem::s_abCheatStatus[kRagdollCheat];
    if (KX_Settings::s_eGameType == 2 || cheatOn) {
        if (impulse.IsFinite()) {
            ApplyCheatImpulse(bone, impulse, cheatOn);
        }
        return;
    }
    const Tavik_Vector_3 allowed = CalculateAllowedImpulse(impulse);
    m_xImpulseThisFrame += allowed;
    Tavik_Physics_Ragdoll* const physics = GetPhysicsRagdollPointer();
    if (physics == nullptr) {
        return;
    }
    const Tavik_Hierarchy_Skin* const skin = GetSkin();
    Tavik_Vector_3 bonePosition;
    // Only a bone of this skeleton picks nodes; any other index (the death message's -1, or one past the
    // skeleton) pushes the whole body.
    if (skin != nullptr && bone >= 0 && bone < skin->GetNumBones() &&
        m_pxAnimation->GetBoneLocation(bone, &bonePosition, nullptr, true)) {
        physics->ApplyImpulseToNearestNode(allowed * kNearestNodeShare, bonePosition);
        physics->ApplyImpulseToNearbyNodes(allowed, bonePosition);
        physics->ApplyImpulseToAll(allowed * kAllNodesShare);
        return;
    }
    physics->ApplyImpulseToAll(allowed);
}

// ---- Queries and effects --------------------------------------------------------------------------------------

bool KX_ClientEntity_Ragdoll::GetPosition(Tavik_Vector_3& position) const {
    const Tavik_Physics_Ragdoll* const physics = GetPhysicsRagdollPointer();
    if (physics == nullptr) {
        return false;
    }
    physics->GetRenderingPosition(position);
    return true;
}

void KX_ClientEntity_Ragdoll::TriggerBeamRifleEffect() {
    if (m_uBeamEffect == 0) {
        Tavik_Vector_3 position = m_xPreviousPosition;
        GetPosition(position);
        m_uBeamEffect = KX_PFX_BodyEffect_BeamRifle::Create(position);
    }
    m_fBeamTime = kBeamTime;
}

void KX_ClientEntity_Ragdoll::MakeAirtankExplosion(uint32_t skinHash) {
    Tavik_AnimationAttachment* const tank =
        m_pxAnimation != nullptr ? m_pxAnimation->GetAttachmentByID(static_cast<int>(kAirTankAttachmentHash))
                                 : nullptr;
    Tavik_Animation* const tankAnimation = tank != nullptr ? tank->GetAttachedAnimation() : nullptr;
    if (tankAnimation != nullptr) {
        ApplyImpulse(kAirTankBone, Tavik_Vector_3(0.0f, -2.0f, 0.0f));
        tankAnimation->SetSkin(skinHash);
        Tavik_Vector_3 burstPosition;
        Tavik_Matrix_3x3 burstOrientation;
        if (!tank->GetWorldRelativePosition(&burstPosition, &burstOrientation)) {
            burstPosition = m_xPreviousPosition;
            GetPosition(burstPosition);
        }
        Tavik_PFX_Entity_Effect::Create(burstPosition, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kAirTankBurstTemplateHash,
                                        nullptr, kAirTankBurstFlags);
    }
    UnlinkTankFitting();
}

void KX_ClientEntity_Ragdoll::CreateExplosionForRagdolls(const KX_Msg_ClientExplosion* message) {
    if (message == nullptr) {
        return;
    }
    const Tavik_Vector_3& centre = message->m_xCentre;
    const float radius = message->m_fRadius;
    // NaN passes every range test below as "near": a blast without a place or a size pushes nothing.
    if (!centre.IsFinite() || !std::isfinite(radius)) {
        return;
    }
    const float radiusSquared = radius * radius;
    for (Tavik_Hashed_List_It<Tavik_ClientEntity_Ragdoll> it(s_xList, true); !it.Done(); it.Next(true)) {
        Tavik_ClientEntity_Ragdoll* const entry = it.GetCurrent();
        if (entry == nullptr || entry->GetPhysicsRagdollPointer() == nullptr) {
            continue;
        }
        // Every body in the list is the game's: the engine class is never made on its own in the game.
        KX_ClientEntity_Ragdoll* const ragdoll = static_cast<KX_ClientEntity_Ragdoll*>(entry);
        Tavik_Vector_3 position;
        ragdoll->GetPosition(position);
        Tavik_Vector_3 direction = position - centre;
        const float distanceSquared = direction.LengthSquared();
        if (!(distanceSquared < radiusSquared)) {
            continue;
        }
        // A body right at the centre has no direction of its own: it goes straight up.
        if (direction.Normalise() <= 0.0f) {
            direction = Tavik_Vector_3(0.0f, -1.0f, 0.0f);
        }
        float ratio = distanceSquared / radiusSquared;
        ratio = ratio < 0.0f ? 0.0f : (ratio > 3.0f ? 3.0f : ratio);
        const float strength = 3.0f - ratio;
        // Bodies lying on the ground would only slide: the push always lifts, at least half as steeply
        // as it goes sideways.
        const float sideways = 2.0f * (direction.x * direction.x + direction.z * direction.z);
        const float lift = sideways > kFlatEpsilon ? std::sqrt(sideways) : 0.0f;
        if (direction.y > -0.5f * lift) {
            direction.y = -0.5f * lift;
        }
        ragdoll->ApplyImpulse(direction * strength);

        if (message->m_ucBurning != 0 && ragdoll->m_uFireEffect == 0) {
            ragdoll->m_fFireTime = kFireTime;
            const uint32_t fire = Tavik_PFX_Entity_Fire::Create(position, ragdoll->GetGuid());
            ragdoll->m_uFireEffect = fire == Tavik_PFX_Entity_Fire::CREATE_REFUSED ? 0u : fire;
        }
    }
}
