/*
 * Turns a creature's health and speed into the clip and opacity shown this frame. UpdateAnimation
 * lets the base class update first, then asks UpdateDeathAndFacing whether the creature is dead;
 * only a living one goes on to be levelled and given a clip through PlayClip. Both helpers are
 * static and take the creature by reference, and the fade value lives with the caller, so each
 * creature must keep its own float, starting at -1.
 */
#include "game/actors/KX_ClientActor_Rat.h"

#include <algorithm>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Shape.h"
#include "game/actors/KX_Msg_Actor_Create.h"

KX_ClientActor_Rat::KX_ClientActor_Rat() : KX_ClientActor_Rat(kClassification) {}

KX_ClientActor_Rat::KX_ClientActor_Rat(uint16_t classification) : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_Rat::~KX_ClientActor_Rat() = default;

KX_ClientActor_Rat* KX_ClientActor_Rat::Create(const KX_Msg_Actor_Create& message) {
    return KX_ClientActor_Shape::CreateIdle<KX_ClientActor_Rat>(message, kAnimIdle);
}

uint32_t KX_ClientActor_Rat::GetPrimaryClip() const {
    return m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryAnimHashID() : 0u;
}

void KX_ClientActor_Rat::PlayClip(KX_ClientEntity_Actor& creature, uint32_t clip, bool looped, bool blend,
                                  bool reverse, bool checkReverse) {
    const KX_Animation_Posable* const animation = creature.GetPosableAnimation();
    if (animation != nullptr && animation->GetPrimaryAnimHashID() == clip) {
        const Tavik_AnimationStatus* const primary = animation->GetPrimaryStatus();
        // Asking for the clip already playing does nothing, so callers may ask on every frame
        // without restarting it. Direction counts only with checkReverse: without it, a clip
        // running forwards is left alone even when reverse is asked for.
        if (!checkReverse || primary == nullptr || primary->IsReversed() == reverse) {
            return;
        }
    }
    creature.SetPrimaryAnim(clip, looped, blend, 0.0f, false, reverse, true);
}

bool KX_ClientActor_Rat::UpdateDeathAndFacing(KX_ClientEntity_Actor& creature, uint32_t dieAnim, float& fadeAlpha) {
    KX_Animation_Posable* const animation = creature.GetPosableAnimation();
    if (creature.GetHealth() <= 0.0f) {
        if (animation == nullptr || animation->GetPrimaryAnimHashID() != dieAnim) {
            creature.SetActorFlag(kFlagScaleAnimBySpeed, false);
            creature.SetPrimaryAnim(dieAnim, false, true, 0.0f, false, false, true);
        }
        // The first dead frame shows the body whole; it is gone a second later.
        if (fadeAlpha == -1.0f) {
            fadeAlpha = 1.0f;
        } else {
            // The clamp also guards the -1 marker, since a value that fell to exactly -1 would
            // start the fade over. With frames of 0.05 s alpha goes 1, 0.95, 0.9 and so on, then
            // stays at 0.
            fadeAlpha = std::max(0.0f, fadeAlpha - Tavik_Timers::s_fGameTime);
        }
        if (animation != nullptr) {
            animation->SetAlpha(fadeAlpha, true);
            animation->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
        }
        return true;
    }
    if (animation != nullptr) {
        animation->SetAlpha(1.0f, true);
        animation->m_usInstanceFlags &= static_cast<uint16_t>(~Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW);
    }
    return false;
}

void KX_ClientActor_Rat::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    if (UpdateDeathAndFacing(*this, kAnimDie, m_fFadeAlpha)) {
        return;
    }
    // UpdateDeathAndFacing restores only opacity and shadow for the living, so the body is
    // levelled here; a dead one has already returned.
    m_xBodyOrientation = KX_ClientActor_Shape::LevelOrientation(GetCurrentOrientation());
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    const float speed = velocity.Length();
    // Both limits belong to the faster clip: 0.04 idles, 0.05 walks, 3.0 runs.
    if (speed < kIdleSpeed) {
        PlayClip(*this, kAnimIdle, true, true);
    } else if (speed < kRunSpeed) {
        PlayClip(*this, kAnimWalk, true, false);
    } else {
        PlayClip(*this, kAnimRun, true, true);
    }
}

void KX_ClientActor_Rat::GetBB(Tavik_Bounding_Box& box, bool world) const {
    KX_ClientActor_Shape::GetPredefinedBB(kCreatureBoxKind, GetCurrentPosition(), box, world);
}

void KX_ClientActor_Rat::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& hitPosition,
                                          const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                          uint32_t /*value*/, bool /*flag*/) {
    // Weapon, value and flag play no part: every hit shows the same effect.
    MakeImpactEffectInternal(kImpactEffect, hitPosition, input.m_xDirection, output.m_xNormal, true);
}

const char16_t* KX_ClientActor_Rat::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }
