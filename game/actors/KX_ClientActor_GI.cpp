/*
 * Lays idle gestures, a talking layer and carried models over the plain humanoid's animation. The
 * constructor puts in this body's gait numbers and clears the parent's static-anim flag, so the
 * parent's pass leaves a standing body alone and UpdateAnimation here decides between a requested
 * gesture, the held pose of a finished one and the ordinary rest anims. Attachments hang on the
 * actor's own animation, and adding one whose ID is already carried refreshes it instead of making
 * a second.
 */
#include "game/actors/KX_ClientActor_GI.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Shape.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds_GIGrunt.h"
#include "game/core/KX_NameIDs.h"

const int aiKX_TOLVO_LEG_BONES_L[4] = {19, 20, 21, -1};
const int aiKX_TOLVO_LEG_BONES_R[4] = {24, 25, 26, -1};

// One hash serves as ID, marker and model. AddAttachment looks the model up as a shape first, so
// the clip in the last field matters only when no shape has that hash.
const KX_ClientActor_GI::AttachData KX_ClientActor_GI::s_xDazidiAttachData = {
    KX_NameID::kDazidi, KX_NameID::kDazidi, KX_NameID::kDazidi, KX_NameID::kDazidiRest};
const KX_ClientActor_GI::AttachData KX_ClientActor_GI::s_xZoruAttachData = {
    KX_NameID::kZoru, KX_NameID::kZoru, KX_NameID::kZoru, Tavik_GetHashID("zoru_rest")};

namespace {

// Anim flags that ask a standing soldier for an idle gesture, in the order they win, with the primary
// each plays and how long a finished one holds its last pose before the rest anim may return.
struct Gesture {
    uint32_t uFlag;
    // Either flag asks for the gesture; kNoFlag marks a row with just one.
    uint32_t uSecondFlag;
    uint32_t uAnim;
    // Counted in game time from the gesture's start, so a clip that runs longer than this leaves
    // no extra hold.
    float fHoldTime;
};
constexpr uint32_t kNoFlag = 0xFFFFFFFFu;
// Row order is priority: with flags 63 and 18 both set, the second row wins and anim 70 plays.
constexpr Gesture kGestures[] = {
    {36, kNoFlag, 138, 5.0f}, {63, kNoFlag, 70, 10.0f}, {19, 20, 139, 5.0f}, {62, kNoFlag, 68, 10.0f},
    {18, kNoFlag, 136, 5.0f},
};

// Tells UpdateAnimation that the primary is left over from a gesture whose flag has since cleared.
bool IsGestureAnim(uint32_t anim) {
    for (const Gesture& gesture : kGestures) {
        if (gesture.uAnim == anim) {
            return true;
        }
    }
    return false;
}

}  // namespace

KX_ClientActor_GI::KX_ClientActor_GI() : KX_ClientActor_GI(kClassification) {}

KX_ClientActor_GI::KX_ClientActor_GI(uint16_t classification) : KX_ClientActor_Human(classification) {
    m_uWalkAnim = 1;
    m_uWalkBackAnim = 2;
    m_uJogAnim = 40;
    m_uRunBackAnim = 4;
    m_uRunAnim = 3;
    m_uCrouchDownAnim = 5;
    m_uCrouchWalkAnim = 7;
    m_uCrouchWalkBackAnim = 8;
    m_uCrouchRunAnim = 9;
    m_auExtraAnims[0] = 43;
    m_auExtraAnims[1] = 44;
    // The gestures decide what a standing GI plays; the static anims come from here.
    SetHumanFlag(kHumanFlagAddsStaticAnims, false);
}

void KX_ClientActor_GI::SetupSound() {
    // A sound set already in place is kept, so a repeated call does not replace it.
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_GIGrunt(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}

const int* KX_ClientActor_GI::GetLegBonesForIK(bool left) const {
    // The parent's AllocateAnimation asks for these when it builds the leg chains.
    return left ? aiKX_TOLVO_LEG_BONES_L : aiKX_TOLVO_LEG_BONES_R;
}

// ---- Attachments --------------------------------------------------------------------------------------------

void KX_ClientActor_GI::SetupAttachments() {
    if (ShouldHaveDazidiAttachment()) {
        AddAttachment(s_xDazidiAttachData);
    }
    if (ShouldHaveZoruAttachment()) {
        AddAttachment(s_xZoruAttachData);
    }
}

void KX_ClientActor_GI::AddAttachment(const AttachData& data) {
    if (m_pxAttachments == nullptr || data.uModel == 0) {
        return;
    }
    Tavik_Animation* const parent = m_pxAnimation;
    if (!m_pxAttachments->AttachmentExists(data.uID)) {
        if (const Tavik_Shape* const shape = Tavik_Shape_System::s_xHandler.GetDataByHash(data.uModel)) {
            m_pxAttachments->AddAttachment(parent, data.uID, data.uMarker, shape);
            return;
        }
        Tavik_Animation* const model = new (std::nothrow) Tavik_Animation(data.uModel);
        if (model == nullptr) {
            return;
        }
        // The clip starts before the model is handed over, so it is already playing when it first
        // hangs on the marker.
        model->StartAnim(data.uAnimation, true, false, false);
        if (!m_pxAttachments->AddAttachment(parent, data.uID, data.uMarker, model)) {
            // A refused model still belongs to this method, so it is freed here; an accepted one
            // is left to the attachment system.
            delete model;
        }
        return;
    }

    // Already carried: refresh what it draws and where it hangs, but never show what was hidden.
    const bool hidden = m_pxAttachments->IsAttachmentHidden(data.uID);
    if (Tavik_Animation* const model = m_pxAttachments->GetAnimAttachment(data.uID)) {
        model->SetSkin(data.uModel);
        model->StartAnim(data.uAnimation, true, false, false);
    } else if (Tavik_AnimationAttachment_Shape* const shape = m_pxAttachments->GetShapeAttachment(data.uID)) {
        // The kind of attachment stays as it was: a carried shape takes another shape's hash, a
        // carried model another skin.
        shape->SetShape(data.uModel);
    }
    m_pxAttachments->MoveAttachment(parent, data.uID, data.uMarker);
    m_pxAttachments->HideAttachment(data.uID, hidden);
}

// ---- Per frame ----------------------------------------------------------------------------------------------

void KX_ClientActor_GI::UpdateAnimation() {
    // The parent goes first, so a gesture chosen below replaces whatever primary it left.
    KX_ClientActor_Human::UpdateAnimation();
    if (m_fGestureHoldTime > 0.0f) {
        // Runs down while walking too, and may end below zero, which is why the test further down
        // is for zero or less.
        m_fGestureHoldTime -= Tavik_Timers::s_fGameTime;
    }

    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    const Tavik_Vector_3 flatVelocity(velocity.x, 0.0f, velocity.z);
    // Flagged motion anims count as moving, so a gesture cannot displace them even when the body
    // has no speed.
    if (IsStationary(flatVelocity)) {
        const Tavik_AnimationStatus* const primary =
            m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
        // Without a primary status there is nothing to wait for, so it counts as finished.
        const bool primaryFinished = primary == nullptr || primary->HasFinished();

        const Gesture* chosen = nullptr;
        for (const Gesture& gesture : kGestures) {
            if (m_xAnimFlags.CheckFlag(gesture.uFlag) ||
                (gesture.uSecondFlag != kNoFlag && m_xAnimFlags.CheckFlag(gesture.uSecondFlag))) {
                chosen = &gesture;
                break;
            }
        }
        if (chosen != nullptr) {
            // A flag that stays set repeats its gesture each time it finishes.
            if (m_uPrimaryAnim != chosen->uAnim || primaryFinished) {
                SetPrimaryAnim(chosen->uAnim, false, true, 0.0f);
                m_fGestureHoldTime = chosen->fHoldTime;
            }
        } else if (IsGestureAnim(m_uPrimaryAnim)) {
            // The last pose of a gesture holds until both the clip and the hold time have run out.
            if (primaryFinished && m_fGestureHoldTime <= 0.0f) {
                // With a hold time of 5, a clip that ends after 3 keeps its last pose for 2 more
                // before the rest anim returns.
                SetPrimaryAnim(m_uStandRestAnim, true, true, 0.0f);
            }
        } else {
            // Takes the place of the parent's own call, which the flag cleared in the constructor
            // switches off.
            AddStaticAnims();
        }
    }

    // The lips move whenever a line plays, walking or not.
    if (m_iDialogueHandle != -1 && !IsSecondaryPlaying(kLayerTalking)) {
        // Added again whenever the layer has ended, so a line longer than the clip keeps the lips
        // moving.
        AddSecondaryAnim(kLayerTalking, 1.0f, false, true, true);
    }
}

// ---- Wounds -------------------------------------------------------------------------------------------------

void KX_ClientActor_GI::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& hitPosition,
                                         const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                         uint32_t /*value*/, bool /*flag*/) {
    // The weapon makes no difference here; the wounds follow from the trace's direction and
    // result.
    MakeBulletWounds(hitPosition, input.m_xDirection, output, false);
}
