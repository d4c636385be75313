/*
 * Chooses what the creature plays each frame: UpdateAnimation reads health, anim flags and speed
 * and starts clips through Play. At zero health it draws one death clip, waits for its end and
 * then raises m_fFadeAmount, which HandleMessage reads to hide the body and ResetSFX returns to
 * zero. In both UpdateAnimation and HandleMessage the base class runs first, so the choices made
 * here are laid over its results.
 */
#include "game/actors/KX_ClientActor_Duzarer.h"

#include <algorithm>
#include <new>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Shape.h"
#include "game/actors/KX_ClientActor_Sounds_Duzarer.h"
#include "game/actors/KX_Msg_Actor_Create.h"

namespace {

constexpr uint16_t kMessageUpdate = 0x8043;
constexpr float kSlowTween = 1.0f;
constexpr float kWalkFromIdleTween = 0.6f;
constexpr float kHeadHeight = 1.8f;
constexpr float kAutoTargetHeight = 1.5f;
constexpr uint32_t kAutoTargetMarker = 0x05A3E701u;

// A draw is the step's value shifted down to 31 bits, as every caller of the shared generator takes it.
uint32_t Draw() { return Tavik_Random::s_xSharedGenerator.Step() >> 1; }
using KX_ClientActor_Shape::Fraction;

}  // namespace

const uint32_t KX_ClientActor_Duzarer::s_auDieAnims[kNumDeaths] = {0x252FAC9Cu, 0x97F7014Fu, 0x97F70150u};

KX_ClientActor_Duzarer::KX_ClientActor_Duzarer() : KX_ClientActor_Duzarer(kClassification) {}

KX_ClientActor_Duzarer::KX_ClientActor_Duzarer(uint16_t classification) : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_Duzarer::~KX_ClientActor_Duzarer() = default;

KX_ClientActor_Duzarer* KX_ClientActor_Duzarer::Create(const KX_Msg_Actor_Create& message) {
    return KX_ClientActor_Shape::CreateIdle<KX_ClientActor_Duzarer>(message, kAnimIdle);
}

void KX_ClientActor_Duzarer::SetupSound() {
    // A sound set that already exists is kept. If the allocation fails SetSounds gets null, so
    // whoever plays a sound must test m_pxSounds first, as the running noise does.
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_Duzarer(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}

bool KX_ClientActor_Duzarer::HandleMessage(const Tavik_Message* message) {
    const bool handled = KX_ClientEntity_Actor::HandleMessage(message);
    if (message != nullptr && message->m_usID == kMessageUpdate) {
        // Written both ways on each update message, so an active creature shows again once its
        // fade has been reset. A fade of 0.9 still leaves it drawn, 1.0 hides it.
        SetInvisibleFlag(!IsActive() || m_fFadeAmount > kHiddenFade);
    }
    return handled;
}

void KX_ClientActor_Duzarer::ResetSFX(bool keep) {
    if (keep) {
        return;
    }
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->SetAlpha(1.0f, true);
        m_pxAnimation->m_usInstanceFlags &= static_cast<uint16_t>(~Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW);
    }
    // Left at 1.0 from the last death, this would make the next update message hide the respawned
    // creature.
    m_fFadeAmount = 0.0f;
}

bool KX_ClientActor_Duzarer::ShouldMakeMovementNoise() const {
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    return velocity.LengthSquared() > kIdleSpeedSquared;
}

uint32_t KX_ClientActor_Duzarer::PickRunningNoise(uint32_t draw) {
    switch (draw % 4) {
        case 1:
            return 1801;
        case 2:
            return 1802;
        default:
            return 1800;
    }
}

void KX_ClientActor_Duzarer::Play(uint32_t clip, bool looped, float tween) {
    SetPrimaryAnim(clip, looped, tween, 0.0f, false, false, true);
}

bool KX_ClientActor_Duzarer::PrimaryFinished() const {
    const Tavik_AnimationStatus* const primary =
        m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
    // No animation, status or clip counts as finished, so a caller does not wait on something that
    // is not playing.
    return primary == nullptr || primary->GetAnim() == nullptr || primary->HasFinished();
}

bool KX_ClientActor_Duzarer::IsDying(uint32_t clip) const {
    return std::find(std::begin(s_auDieAnims), std::end(s_auDieAnims), clip) != std::end(s_auDieAnims);
}

void KX_ClientActor_Duzarer::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    // Without an animation this is 0, which is not a death clip, so the fade branch below can use
    // m_pxAnimation untested.
    const uint32_t current = m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryAnimHashID() : 0u;
    if (GetHealth() <= 0.0f) {
        if (IsDying(current)) {
            // Opaque until the death has played out; then a second's fade.
            if (PrimaryFinished()) {
                // Adds elapsed seconds: steps of 0.25 give fades of 0.25 and 0.5, hence alphas of
                // 0.75 and 0.5. The cap keeps a long frame from taking alpha below zero.
                m_fFadeAmount = std::min(1.0f, m_fFadeAmount + Tavik_Timers::s_fGameTime);
                m_pxAnimation->SetAlpha(1.0f - m_fFadeAmount, true);
                m_pxAnimation->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
            }
        } else {
            SetActorFlag(kFlagScaleAnimBySpeed, false);
            // Once this clip is the primary one, later updates find it in s_auDieAnims and take
            // the branch above, so no second death is drawn.
            Play(s_auDieAnims[Draw() % kNumDeaths], false, kAnimBlendTime);
        }
        return;
    }
    m_xBodyOrientation = KX_ClientActor_Shape::LevelOrientation(GetCurrentOrientation());
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    const float speedSquared = velocity.LengthSquared();
    // The first match wins, so flags outrank speed. The clip being left picks the variation:
    // grazing leads to variation A, anything else to the standing one.
    if (m_xAnimFlags.CheckFlag(kAnimFlagVariation)) {
        Play(current == kAnimGraze ? kAnimGrazingVariationA : kAnimStandingVariation, false, kAnimBlendTime);
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagGrazingVariationB)) {
        Play(kAnimGrazingVariationB, false, kAnimBlendTime);
    } else if (current == kAnimGrazingVariationA || current == kAnimGrazingVariationB) {
        // Tested before the graze and melee flags and speed, so a grazing variation plays to its
        // end before any of those count.
        if (PrimaryFinished()) {
            Play(kAnimGraze, true, 0.0f);
        }
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagGraze)) {
        if (current != kAnimGraze) {
            Play(kAnimGraze, true, kSlowTween);
        }
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagMelee)) {
        if (current != kAnimMelee) {
            Play(kAnimMelee, false, kAnimBlendTime);
        }
    } else if (speedSquared < kIdleSpeedSquared) {
        // The limits are squared speeds: 0.3 gives 0.09 and idles, 3 gives 9 and walks, while
        // exactly 4 gives 16, which is not below the limit, and runs.
        if (current != kAnimIdle) {
            Play(kAnimIdle, true, kSlowTween);
        }
    } else if (speedSquared < kRunSpeedSquared) {
        if (current != kAnimWalk) {
            Play(kAnimWalk, true, current == kAnimIdle ? kWalkFromIdleTween : kAnimBlendTime);
        }
    } else {
        if (current != kAnimRun) {
            Play(kAnimRun, true, kAnimBlendTime);
        }
        // Counts down only while running and keeps its remainder through other gaits. It starts at
        // zero, so the first run makes a noise at once; a Fraction() of 0.5 then sets 2.5 seconds.
        m_fRunNoiseTimer -= Tavik_Timers::s_fGameTime;
        if (m_fRunNoiseTimer <= 0.0f) {
            m_fRunNoiseTimer = 1.0f + 3.0f * Fraction();
            const uint32_t noise = PickRunningNoise(Draw());
            if (m_pxSounds != nullptr) {
                m_pxSounds->PlayGeneralSound(noise, 1.0f, false, 1.0f);
            }
        }
    }
}

void KX_ClientActor_Duzarer::GetBB(Tavik_Bounding_Box& box, bool world) const {
    KX_ClientActor_Shape::GetPredefinedBB(kBoundingBoxKind, GetCurrentPosition(), box, world);
}

void KX_ClientActor_Duzarer::GetHeadPosition(Tavik_Vector_3& out) const {
    static const uint32_t s_uEyes = Tavik_GetHashID("eyes");
    KX_ClientActor_Shape::MarkerOrHeight(m_pxAnimation, s_uEyes, GetCurrentPosition(), m_xBodyOrientation, kHeadHeight,
                                         out);
}

void KX_ClientActor_Duzarer::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    KX_ClientActor_Shape::MarkerOrHeight(m_pxAnimation, kAutoTargetMarker, GetCurrentPosition(), m_xBodyOrientation,
                                         kAutoTargetHeight, out);
}

void KX_ClientActor_Duzarer::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& hitPosition,
                                              const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                              uint32_t /*value*/, bool /*flag*/) {
    // The weapon plays no part: each hit gets the same effect, given the shot's direction and the
    // surface normal.
    MakeImpactEffectInternal(kImpactEffect, hitPosition, input.m_xDirection, output.m_xNormal, true);
}

const char16_t* KX_ClientActor_Duzarer::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }
