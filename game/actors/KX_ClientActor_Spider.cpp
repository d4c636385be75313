/*
 * Chooses one clip a frame from the spider's state and velocity, and supplies its box, name and
 * impact effect. The choice is a ladder in which the first match ends the frame: death, an
 * unfinished landing, attack, fall, idle, an attack still running, then walking or strafing. The
 * order of the tests is therefore the priority of the clips.
 */
#include "game/actors/KX_ClientActor_Spider.h"

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Rat.h"
#include "game/actors/KX_ClientActor_Shape.h"
#include "game/actors/KX_Msg_Actor_Create.h"

KX_ClientActor_Spider::KX_ClientActor_Spider() : KX_ClientActor_Spider(kClassification) {}

// Lets a derived creature pass its own classification; the public constructor delegates here with
// the spider's.
KX_ClientActor_Spider::KX_ClientActor_Spider(uint16_t classification) : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_Spider::~KX_ClientActor_Spider() = default;

KX_ClientActor_Spider* KX_ClientActor_Spider::Create(const KX_Msg_Actor_Create& message) {
    return KX_ClientActor_Shape::CreateIdle<KX_ClientActor_Spider>(message, kAnimIdle);
}

int32_t KX_ClientActor_Spider::GetTolvoMeleeAttackAnim() const { return KX_ClientActor_Rat::kCreatureMeleeAttackAnim; }

void KX_ClientActor_Spider::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    if (KX_ClientActor_Rat::UpdateDeathAndFacing(*this, kAnimDie, m_fFadeAlpha)) {
        return;
    }
    // Read before any clip is requested below, so the later attack test knows what was primary
    // when this choice began. It is 0 without an animation.
    const uint32_t current = m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryAnimHashID() : 0u;
    // Comes before the primary is read again, so a landing requested now can already hold back the
    // rest of this frame.
    if (m_xAnimFlags.CheckFlag(kAnimFlagLanded)) {
        KX_ClientActor_Rat::PlayClip(*this, kAnimLand, false, true);
    }
    // A landing plays out before anything else starts.
    if (m_pxAnimation != nullptr && m_pxAnimation->GetPrimaryAnimHashID() == kAnimLand) {
        const Tavik_AnimationStatus* const primary = m_pxAnimation->GetPrimaryStatus();
        if (primary != nullptr && !primary->HasFinished()) {
            return;
        }
    }
    if (m_xAnimFlags.CheckFlag(kAnimFlagAttack)) {
        KX_ClientActor_Rat::PlayClip(*this, kAnimAttack, false, true);
        return;
    }
    m_xBodyOrientation = KX_ClientActor_Shape::LevelOrientation(GetCurrentOrientation());
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Positive y points down here, so this catches a drop faster than 3 and leaves upward movement
    // to the tests below.
    if (velocity.y > kFallingSpeed) {
        KX_ClientActor_Rat::PlayClip(*this, kAnimFall, true, true);
        return;
    }
    // The limit is a squared speed: 0.01 means anything slower than 0.1 stands idle.
    if (velocity.LengthSquared() < kStillSpeedSquared) {
        KX_ClientActor_Rat::PlayClip(*this, kAnimIdle, true, true);
        return;
    }
    // Keeps walking and strafing from cutting off an attack once its flag has dropped. Since
    // current is 0 without an animation, the pointer is not dereferenced when null.
    if (current == kAnimAttack && m_pxAnimation->GetPrimaryAnimHashID() == kAnimAttack) {
        return;
    }
    const Tavik_Matrix_3x3& body = m_xBodyOrientation;
    // The dot product with the body's third column gives the signed speed along its facing. The
    // limit of 0.5 is compared with that speed, not with a fraction of the total: 0.8 walks, 0.3
    // strafes and -0.8 walks reversed.
    const float forward = velocity.x * body.m[0][2] + velocity.y * body.m[1][2] + velocity.z * body.m[2][2];
    if (forward > kForwardShare) {
        KX_ClientActor_Rat::PlayClip(*this, kAnimWalk, true, true, false, true);
    } else if (forward > -kForwardShare) {
        // The first column is the body's right; a sideways speed of exactly 0 falls to the left
        // strafe.
        const float right = velocity.x * body.m[0][0] + velocity.y * body.m[1][0] + velocity.z * body.m[2][0];
        KX_ClientActor_Rat::PlayClip(*this, right > 0.0f ? kAnimStrafeRight : kAnimStrafeLeft, true, true);
    } else {
        KX_ClientActor_Rat::PlayClip(*this, kAnimWalk, true, true, true, true);
    }
}

void KX_ClientActor_Spider::GetBB(Tavik_Bounding_Box& box, bool world) const {
    // Only a box kind and the position go in, so turning the spider does not change its box.
    KX_ClientActor_Shape::GetPredefinedBB(KX_ClientActor_Rat::kCreatureBoxKind, GetCurrentPosition(), box, world);
}

void KX_ClientActor_Spider::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& hitPosition,
                                             const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                             uint32_t /*value*/, bool /*flag*/) {
    // The weapon is ignored, so every hit makes the same effect.
    MakeImpactEffectInternal(kImpactEffect, hitPosition, input.m_xDirection, output.m_xNormal, true);
}

const char16_t* KX_ClientActor_Spider::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }
