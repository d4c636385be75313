/*
 * Keeps a soldier's breath, gas leak and tank skin in step with messages and with whether he is
 * shown. Update moves the breath, which stands free in the world and is known by its effect id;
 * the leak hangs on the body's animation and is known by its attachment id. HandleMessage records
 * a puncture in m_bGasLeaking, and Render adds or drops the attachment to match the flag and the
 * visibility. Effects and attachments are looked up again at each use, so a null result is an
 * ordinary case. The tank's skin is its state: the burst paths act only while it is the intact
 * one.
 */
#include "game/actors/KX_ClientActor_Rivu.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelativePFX.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "game/actors/KX_Animation_Posable.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"

namespace {

constexpr float kPi = 3.14159265f;

// The ragdoll standing for the body, null once it is gone.
KX_ClientEntity_Ragdoll* FindLiveRagdoll(int32_t ragdollId) {
    if (ragdollId == -1) {
        return nullptr;
    }
    auto* const ragdoll = dynamic_cast<KX_ClientEntity_Ragdoll*>(Tavik_ClientEntity_Ragdoll::FindRagdollEntity(ragdollId));
    // A ragdoll of another class, or one still found by id but already destroyed, counts as gone.
    return ragdoll != nullptr && !ragdoll->IsDestroyed() ? ragdoll : nullptr;
}

// The tank model on a ragdoll's body, null without one.
Tavik_Animation* RagdollTank(const KX_ClientEntity_Ragdoll& ragdoll) {
    Tavik_Animation* const body = ragdoll.GetAnimation();
    const Tavik_AnimationAttachment* const tank =
        body != nullptr ? body->GetAttachmentByID(static_cast<int>(KX_ClientActor_Rivu::kAirTankHash)) : nullptr;
    return tank != nullptr ? tank->GetAttachedAnimation() : nullptr;
}

Tavik_PFX_Entity_Effect* FindEffect(uint32_t id) {
    // An id of 0 means no effect was made, so it is not looked up.
    return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
}

// Neighbours must not breathe in step: each breath starts at a random point of its cycle.
void StartAtRandomAge(Tavik_PFX_Entity_Effect& effect) {
    effect.SetAge(Tavik_Random::s_xSharedGenerator.GetUniformFloat());
}

uint32_t SkinOf(const Tavik_Animation* animation) {
    // With no model or no skin the answer is 0, which fails the intact test as long as no species
    // uses 0 for its intact skin.
    return animation != nullptr && animation->GetSkin() != nullptr ? animation->GetSkin()->m_uNameHash : 0u;
}

}  // namespace

KX_ClientActor_Rivu::KX_ClientActor_Rivu() : KX_ClientActor_Rivu(kClassification) {}

KX_ClientActor_Rivu::KX_ClientActor_Rivu(uint16_t classification) : KX_ClientActor_Human(classification) {
    m_uAnimState = kInitialAnimState;
}

KX_ClientActor_Rivu::~KX_ClientActor_Rivu() {
    // The base destructors have not run yet, so the animation that the leak hangs on can still be
    // reached here. The breath hangs on nothing and has to be ended by its id.
    if (Tavik_AnimationAttachment* const leak = FindGasLeak()) {
        leak->UnlinkAttachment();
    }
    if (Tavik_PFX_Entity_Effect* const breath = FindEffect(m_uBreathEffect)) {
        breath->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    }
}

void KX_ClientActor_Rivu::Update() {
    KX_ClientActor_Human::Update();
    if (ShouldHaveBreathEffect()) {
        UpdateBreath();
    }
}

void KX_ClientActor_Rivu::UpdateBreath() {
    Tavik_PFX_Entity_Effect* const breath = FindEffect(m_uBreathEffect);
    if (IsInvisible()) {
        if (breath != nullptr) {
            // The id is kept while he is hidden, so the same effect can be started again later
            // instead of a new one being made.
            breath->Stop(true);
        }
        return;
    }
    Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Matrix_3x3 orientation = GetBodyOrientation();
    Tavik_Vector_3 mouth;
    Tavik_Matrix_3x3 mouthOrientation;
    // The marker is read in the body's own frame and then carried into the world. For a body at
    // (10, 0, 5) with no turn, a mouth at (0, 1.6, 0.1) puts the breath at (10, 1.6, 5.1). Without
    // an animation or the marker, the breath stands at the body's own position.
    if (m_pxAnimation != nullptr &&
        m_pxAnimation->GetMarkerLocationFromHash(kBreathMarker, &mouth, &mouthOrientation, false)) {
        position = GetCurrentPosition() + GetBodyOrientation() * mouth;
        orientation = GetBodyOrientation() * mouthOrientation;
    }
    // This covers the first frame shown and also an earlier failure: when Create gives 0 the next
    // lookup is null again, so the breath is tried once more on the next frame.
    if (breath == nullptr) {
        m_uBreathEffect = Tavik_PFX_Entity_Effect::Create(position, orientation, kBreathTemplate, nullptr, 0x10F);
        if (Tavik_PFX_Entity_Effect* const made = FindEffect(m_uBreathEffect)) {
            StartAtRandomAge(*made);
        }
    } else {
        // A breath put to sleep while the soldier was hidden wakes when he is shown alive again.
        if (breath->m_uState == Tavik_PFX_Effect::STATE_DORMANT && !IsActorDead()) {
            breath->Start();
            StartAtRandomAge(*breath);
        }
        breath->SetPosition(position, orientation, false);
    }
}

void KX_ClientActor_Rivu::SetupSound() {
    if (GetSounds() == nullptr) {
        // When memory runs out this passes null, so the code here that uses GetSounds tests it
        // first.
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_RivuInfantryman(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}

const char16_t* KX_ClientActor_Rivu::GetClassName() const { return Tavik_LocalisedText::GetString(GetClassNameTextID()); }

// ---- The tank ----

void KX_ClientActor_Rivu::SetupAirTank(uint32_t tankSkin, uint32_t attachmentId, uint32_t marker) {
    if (m_pxAttachments == nullptr) {
        return;
    }
    Tavik_Animation* const tank = new (std::nothrow) Tavik_Animation(tankSkin);
    if (tank == nullptr) {
        return;
    }
    tank->StartAnim("standard_rest_anim", true, false, false);
    // Once added, the model belongs to the attachment system. Only a refused one is still owned
    // here, so the delete must stay inside this branch.
    if (!m_pxAttachments->AddAttachment(m_pxAnimation, attachmentId, marker, tank)) {
        delete tank;
    }
}

Tavik_Animation* KX_ClientActor_Rivu::GetAirTankAnimation() const {
    const auto* const tank =
        m_pxAttachments != nullptr ? dynamic_cast<const KX_Actor_Attachment_Anim*>(m_pxAttachments->FindAttachment(kAirTankHash))
                                   : nullptr;
    return tank != nullptr ? tank->GetAnimation() : nullptr;
}

void KX_ClientActor_Rivu::ResetAirTankSkin() {
    if (Tavik_Animation* const tank = GetAirTankAnimation()) {
        tank->SetSkin(GetIntactAirTankSkinHash());
    }
}

// ---- The gas leak ----

Tavik_AnimationAttachment* KX_ClientActor_Rivu::FindGasLeak() const {
    return m_pxAnimation != nullptr ? m_pxAnimation->GetAttachmentByID(static_cast<int>(kGasLeakAttachment)) : nullptr;
}

void KX_ClientActor_Rivu::StopHiss() {
    if (GetSounds() != nullptr && GetSounds()->GeneralSoundIsPlaying(kHissSound)) {
        GetSounds()->StopGeneralSound(kHissSound);
    }
}

void KX_ClientActor_Rivu::CreateGasLeakEffect() {
    // Without a body to hang it on (its animation could not be made) there is no leak to show or hear:
    // an effect would stand at the world's origin and the hiss would start again every frame.
    if (m_pxAnimation == nullptr) {
        return;
    }
    // The origin is only a starting place; linking to the bone below is what puts the effect at
    // the hole.
    const uint32_t effect =
        Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3{}, Tavik_Matrix_3x3(), kGasLeakTemplate, nullptr, 0x8F);
    // A leak that cannot be shown (no template, no room) is not tried again every frame, and its hiss is
    // not restarted each time: the next puncture tries once more.
    m_bGasLeakUnavailable = true;
    if (effect != 0) {
        auto* const leak = new (std::nothrow) Tavik_AnimationAttachment_BoneRelativePFX(effect, true);
        if (leak == nullptr) {
            if (Tavik_PFX_Entity_Effect* const made = Tavik_PFX_System::s_xHandler.GetEffect(effect)) {
                // With no attachment to hold it, the effect would be left running at the origin.
                made->Stop(true);
            }
        } else {
            m_bGasLeakUnavailable = false;
            leak->SetID(static_cast<int>(kGasLeakAttachment));
            // The hole in the bone's frame, so the leak rides on the body wherever it goes.
            Tavik_Vector_3 bonePosition;
            Tavik_Matrix_3x3 boneOrientation;
            if (!m_pxAnimation->GetBoneLocation(kLeakBone, &bonePosition, &boneOrientation, false)) {
                // Without the bone, the offset is measured from the body's own position.
                bonePosition = Tavik_Vector_3{};
            }
            const Tavik_Matrix_3x3 worldOrientation = GetBodyOrientation() * boneOrientation;
            const Tavik_Vector_3 worldPosition = GetCurrentPosition() + GetBodyOrientation() * bonePosition;
            // For a rotation the transpose is the inverse, so this turns a world offset into the
            // bone's frame. With the body at (10, 0, 5), the bone at (0, 1.2, 0) and neither
            // turned, a hole at (10, 1.3, 4.8) gives (0, 0.1, -0.2).
            const Tavik_Vector_3 offset = worldOrientation.TransposeTransform(m_xLeakPosition - worldPosition);
            Tavik_Quat rotation;
            // Half a turn about the vertical axis of the bone's frame: x and z change sign and y
            // stays.
            rotation.FromAxisAngle(Tavik_Vector_3{0.0f, -1.0f, 0.0f}, kPi);
            leak->LinkAttachment_BoneRelative(m_pxAnimation, offset, rotation, kLeakBone, true);
        }
    }
    // This stands outside the effect's branch, so a leak that cannot be shown is still heard.
    if (GetSounds() != nullptr) {
        GetSounds()->PlayGeneralSound(kHissSound, 1.0f, true, 1.0f);
    }
}

void KX_ClientActor_Rivu::Render() {
    Tavik_AnimationAttachment* const leak = FindGasLeak();
    if (leak != nullptr) {
        // The leak hides with the body and comes back with it.
        if (IsInvisible() || ShouldBeInvisibleDueToCutscene()) {
            leak->UnlinkAttachment();
        }
    } else if (m_bGasLeaking && !m_bGasLeakUnavailable && !IsInvisible() && !ShouldBeInvisibleDueToCutscene()) {
        CreateGasLeakEffect();
    }
    KX_ClientActor_Human::Render();
}

// ---- Messages ----

bool KX_ClientActor_Rivu::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ClientActor_Human::HandleMessage(message);
    }
    switch (message->m_usID) {
        case KX_Msg_Actor_Death::kMessageID: {
            KX_Msg_Actor_Death death;
            // A death message that cannot be read skips only the tank's part; the breath still
            // stops and the base class still handles it.
            if (Tavik_MessageData::Read(*message, death) && death.m_uWeapon == kTankBurstDamageSource) {
                if (Tavik_Animation* const tank = GetAirTankAnimation()) {
                    // The skin changes before the base class handles the death, so whatever that
                    // does with the body finds the tank already burst.
                    tank->SetSkin(GetExplodedAirTankSkinHash());
                }
                StopHiss();
                // The burst tank leaks no more.
                if (Tavik_AnimationAttachment* const leak = FindGasLeak()) {
                    leak->UnlinkAttachment();
                }
            }
            if (Tavik_PFX_Entity_Effect* const breath = FindEffect(m_uBreathEffect)) {
                breath->Stop(false);
            }
            // The result is kept because work remains: the ragdoll id is read only after the base
            // class has handled the death.
            const bool handled = KX_ClientActor_Human::HandleMessage(message);
            if (Tavik_AnimationAttachment* const leak = FindGasLeak()) {
                // The ragdoll carries on the body's leak: the effect outlives the attachment.
                if (GetRagdollID() != -1) {
                    // This has to come before the unlink, which otherwise ends the effect, as
                    // Render relies on when it hides the leak.
                    leak->ReleaseCarried();
                }
                leak->UnlinkAttachment();
            }
            return handled;
        }
        case KX_Msg_NPC_AirTankPunctured::kMessageID: {
            KX_Msg_NPC_AirTankPunctured leak;
            if (!Tavik_MessageData::Read(*message, leak)) {
                // The message counts as handled even when it cannot be read, so the base class
                // does not see it.
                return true;
            }
            m_bGasLeaking = true;
            // While a leak is attached, a second puncture changes nothing and the first hole keeps
            // its place.
            if (FindGasLeak() == nullptr) {
                m_xLeakPosition = leak.m_xHitPosition;
                CreateGasLeakEffect();
            }
            return true;
        }
        case KX_Msg_Actor_Respawn::kMessageID:
            ResetAirTankSkin();
            m_uAnimState = kInitialAnimState;
            if (Tavik_PFX_Entity_Effect* const breath = FindEffect(m_uBreathEffect)) {
                breath->Start();
                StartAtRandomAge(*breath);
            }
            // A respawned soldier's tank is whole: the leak and its hiss end with the old body, as they do
            // on the server half.
            m_bGasLeaking = false;
            m_bGasLeakUnavailable = false;
            StopHiss();
            if (Tavik_AnimationAttachment* const leak = FindGasLeak()) {
                leak->UnlinkAttachment();
            }
            // The base class comes last, so the leak is taken off before the respawn can touch the
            // animation it hangs on.
            return KX_ClientActor_Human::HandleMessage(message);
        case KX_Msg_NPC_AirTankExplosion::kMessageID: {
            KX_Msg_NPC_AirTankExplosion burst;
            if (!Tavik_MessageData::Read(*message, burst)) {
                return true;
            }
            KX_ClientEntity_Ragdoll* const ragdoll = FindLiveRagdoll(GetRagdollID());
            // Only a tank still in its intact skin bursts, so a repeated message does nothing once
            // the skin has changed.
            if (ragdoll != nullptr && IsIntactAirTankSkin(SkinOf(RagdollTank(*ragdoll)))) {
                ragdoll->MakeAirtankExplosion(GetExplodedAirTankSkinHash());
            }
            return true;
        }
        default:
            return KX_ClientActor_Human::HandleMessage(message);
    }
}

void KX_ClientActor_Rivu::MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition,
                                           const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                           uint32_t value, bool flag) {
    // A shot into the corpse's tank: the server half decides whether it bursts, once for all machines.
    if (flag && output.m_iPart >= 128 && static_cast<uint32_t>(output.m_iSubPart) == kAirTankHash) {
        KX_ClientEntity_Ragdoll* const ragdoll = FindLiveRagdoll(GetRagdollID());
        if (ragdoll != nullptr && IsIntactAirTankSkin(SkinOf(RagdollTank(*ragdoll)))) {
            // Asking changes nothing here: the tank keeps its intact skin until the burst message
            // arrives, so another shot before then asks again.
            Tavik_Message* const ask = Tavik_Network::CreateMessage(KX_Msg_NPC_AirTankExplosion::kMessageID,
                                                                    KX_Msg_NPC_AirTankExplosion::kDataSize,
                                                                    GetClassification(), nullptr);
            if (ask != nullptr) {
                KX_Msg_NPC_AirTankExplosion payload;
                payload.m_xPosition = hitPosition;
                payload.m_uIgniterGuid = value;
                Tavik_MessageData::Write(payload, *ask);
                Send(ask, kGuidNone);
            }
        }
    }
    // A shot that has just asked for a burst still comes through here and gets its impact effect.
    if (weapon == kTankBurstDamageSource && output.m_iPart >= 128 && m_pxAttachments != nullptr) {
        const auto* const hit = dynamic_cast<const KX_Actor_Attachment_Anim*>(
            m_pxAttachments->FindAttachment(static_cast<uint32_t>(output.m_iSubPart)));
        if (hit != nullptr && IsIntactAirTankSkin(SkinOf(hit->GetAnimation()))) {
            MakeImpactEffectInternal(kTankHitEffect, hitPosition, input.m_xDirection, output.m_xNormal, true);
            // The tank's effect replaces the humanoid's for this hit, so the base call is skipped.
            return;
        }
    }
    KX_ClientActor_Human::MakeImpactEffect(weapon, hitPosition, input, output, value, flag);
}
