/*
 * Drives a soldier's body clips and the clips of the shield attached to him, and decides when that
 * shield takes part in line-of-sight tests. Initialise creates and attaches the shield; after that
 * UpdateAnimation picks a body clip from movement, aim flags and crouching, and passes shield
 * changes to PlayShield. The current primary anim serves as the state, so planting, lifting and
 * resting follow one another through it.
 */
#include "game/actors/KX_ClientActor_Dovure.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_ActorEvents.h"

namespace {

constexpr uint32_t kFlagAimHigh = 47;
constexpr uint32_t kFlagAimLow = 48;
constexpr uint32_t kAnimAimHigh = 24;
constexpr uint32_t kAnimAimLow = 23;

}  // namespace

KX_ClientActor_Dovure::KX_ClientActor_Dovure() : KX_ClientActor_Dovure(kClassification) {}

KX_ClientActor_Dovure::KX_ClientActor_Dovure(uint16_t classification) : KX_ClientActor_Rivu(classification) {
    // It chooses its standing anims itself.
    SetHumanFlag(kHumanFlagAddsStaticAnims, false);
}

KX_ClientActor_Dovure* KX_ClientActor_Dovure::Create(const Tavik_Vector_3& position, float yaw, float health,
                                                     uint32_t skin, int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_Dovure>(position, yaw, health, skin, textureIndex);
}

void KX_ClientActor_Dovure::Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) {
    KX_ClientActor_Rivu::Initialise(position, yaw, health, skin);
    if (m_pxAttachments == nullptr) {
        return;
    }
    Tavik_Animation* const shield = new (std::nothrow) Tavik_Animation(kShieldHash);
    if (shield == nullptr) {
        return;
    }
    shield->StartAnim(kShieldRestAnim, true, false, false);
    // Until the attachment is accepted the model still belongs to this method, so a refusal
    // deletes it here. The actor then goes on without a shield, and the lookups below return null.
    if (!m_pxAttachments->AddAttachment(m_pxAnimation, kShieldHash, kShieldHash, shield)) {
        delete shield;
        return;
    }
    // Carried, the shield lets shots by.
    if (Tavik_AnimationAttachment* const link = FindShieldLink()) {
        link->m_uFlags &= ~Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT;
    }
}

Tavik_Animation* KX_ClientActor_Dovure::GetShieldAnimation() const {
    // The shield is reached by two routes under one id: the attachment system yields its model for
    // playing clips, while the body animation yields the link that carries the line-of-sight flag.
    const auto* const shield = m_pxAttachments != nullptr
                                   ? dynamic_cast<const KX_Actor_Attachment_Anim*>(m_pxAttachments->FindAttachment(kShieldHash))
                                   : nullptr;
    return shield != nullptr ? shield->GetAnimation() : nullptr;
}

Tavik_AnimationAttachment* KX_ClientActor_Dovure::FindShieldLink() const {
    return m_pxAnimation != nullptr ? m_pxAnimation->GetAttachmentByID(static_cast<int>(kShieldHash)) : nullptr;
}

bool KX_ClientActor_Dovure::IsShieldBlocking() const {
    const Tavik_AnimationAttachment* const link = FindShieldLink();
    return link != nullptr && (link->m_uFlags & Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT) != 0;
}

void KX_ClientActor_Dovure::PlayShield(uint32_t clip, bool looped, bool blocking) {
    // Clip and flag are handled separately, each skipped when its object is missing, so an actor
    // without a shield can call this freely.
    if (Tavik_Animation* const shield = GetShieldAnimation()) {
        shield->StartAnim(clip, looped, true, false);
    }
    if (Tavik_AnimationAttachment* const link = FindShieldLink()) {
        if (blocking) {
            link->m_uFlags |= Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT;
        } else {
            link->m_uFlags &= ~Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT;
        }
    }
}

void KX_ClientActor_Dovure::UpdateAnimation() {
    // The human update is called directly, bypassing the Rivu class in between, although
    // Initialise and HandleMessage do go through that class.
    KX_ClientActor_Human::UpdateAnimation();
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Vertical speed is dropped, so a soldier who only rises or falls counts as standing still.
    if (!IsStationary(Tavik_Vector_3(velocity.x, 0.0f, velocity.z))) {
        // On the move the shield is carried at rest.
        const Tavik_Animation* const shield = GetShieldAnimation();
        // Testing the clip first keeps the looped rest clip from starting afresh on every moving
        // frame.
        if (shield != nullptr && shield->GetPrimaryAnimHashID() != kShieldRestAnim) {
            PlayShield(kShieldRestAnim, true, false);
        }
        return;
    }
    // The order sets the priority: high aim, low aim, crouching, then the way back up. Each branch
    // compares the primary anim first, so a pose that is held is not restarted.
    if (m_xAnimFlags.CheckFlag(kFlagAimHigh)) {
        if (m_uPrimaryAnim != kAnimAimHigh) {
            SetPrimaryAnim(kAnimAimHigh, true, true, 0.0f);
        }
    } else if (m_xAnimFlags.CheckFlag(kFlagAimLow)) {
        if (m_uPrimaryAnim != kAnimAimLow) {
            SetPrimaryAnim(kAnimAimLow, true, true, 0.0f);
        }
    } else if (IsCrouched()) {
        // Crouched behind it, the planted shield stops shots.
        if (m_uPrimaryAnim != kAnimPlant) {
            SetPrimaryAnim(kAnimPlant, false, true, 0.0f);
            PlayShield(kShieldPlantAnim, false, true);
        }
    } else if (m_uPrimaryAnim == kAnimPlant) {
        // Lifting follows only from the plant clip. Shots pass from the moment the lift starts,
        // not from its end.
        SetPrimaryAnim(kAnimLift, false, true, 0.0f);
        PlayShield(kShieldLiftAnim, false, false);
    } else if (!m_xAnimFlags.CheckFlag(kFlagHoldShield) && m_uPrimaryAnim == kAnimLift) {
        // While the lift clip is still running this branch does nothing, which keeps
        // AddStaticAnims from cutting it short. A missing status counts as finished, so the
        // soldier can't get stuck in the lift.
        const Tavik_AnimationStatus* const primary =
            m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
        if (primary == nullptr || primary->HasFinished()) {
            SetPrimaryAnim(m_uStandRestAnim, true, true, 0.0f);
            PlayShield(kShieldRestAnim, true, false);
        }
    } else {
        AddStaticAnims();
    }
}

bool KX_ClientActor_Dovure::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == KX_Msg_Actor_Death::kMessageID) {
        // The death message is not consumed here; it goes on to the Rivu handler, which finds the
        // shield already at rest.
        PlayShield(kShieldRestAnim, true, false);
    }
    return KX_ClientActor_Rivu::HandleMessage(message);
}
