/*
 * Keeps a medic's two hand-over props, a syringe and a magazine, attached but hidden, and uncovers
 * one of them during a gesture. SetupAttachments hangs both on the left hand after the GI's own
 * attachments. Once a frame UpdateAnimation looks for the gesture clip's event flag and lets
 * m_bPropShown decide whether that event reveals or hides.
 */
#include "game/actors/KX_ClientActor_Dazidi.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"

namespace {

constexpr uint32_t kSyringe = 0x985EDD8Fu;
constexpr uint32_t kSyringeGiveRest = 0xD2FC5D92u;
constexpr uint32_t kMagazine = 0x05D8497Bu;
// The anim flags of the two hand-over gestures: a health pack, a magazine.
constexpr uint32_t kAnimFlagGiveHealth = 19;
constexpr uint32_t kAnimFlagGiveAmmo = 20;

}  // namespace

const KX_ClientActor_GI::AttachData KX_ClientActor_Dazidi::s_xHealthPackAttachData = {
    kSyringe, Tavik_GetHashID("hand_left"), kSyringe, kSyringeGiveRest};
const KX_ClientActor_GI::AttachData KX_ClientActor_Dazidi::s_xWeaponMagazineAttachData = {
    kMagazine, Tavik_GetHashID("hand_left"), kMagazine, Tavik_GetHashID("standard_rest_anim")};

KX_ClientActor_Dazidi::KX_ClientActor_Dazidi() : KX_ClientActor_Dazidi(kClassification) {}

KX_ClientActor_Dazidi::KX_ClientActor_Dazidi(uint16_t classification) : KX_ClientActor_GI(classification) {}

const char16_t* KX_ClientActor_Dazidi::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }

void KX_ClientActor_Dazidi::SetupAttachments() {
    KX_ClientActor_GI::SetupAttachments();
    AddAttachment(s_xHealthPackAttachData);
    AddAttachment(s_xWeaponMagazineAttachData);
    if (m_pxAttachments != nullptr) {
        m_pxAttachments->HideAttachment(s_xHealthPackAttachData.uID, true);
        m_pxAttachments->HideAttachment(s_xWeaponMagazineAttachData.uID, true);
    }
}

void KX_ClientActor_Dazidi::UpdateAnimation() {
    // The GI update runs first, then the clip flags of the last frame are read; without the event
    // nothing below changes.
    KX_ClientActor_GI::UpdateAnimation();
    if (m_pxAnimation == nullptr || m_pxAttachments == nullptr ||
        (m_pxAnimation->GetFlagsForAllAnimsLastFrame(true) & kPropEventFlag) == 0) {
        return;
    }
    // One event shows the prop at the hand-over, the next takes it away.
    if (m_bPropShown) {
        // The shown state is tested before the gesture flags, so the second event hides the prop
        // even if the gesture's flag is still set or has already dropped. Both are hidden because
        // m_bPropShown does not record which one was out.
        m_pxAttachments->HideAttachment(s_xHealthPackAttachData.uID, true);
        m_pxAttachments->HideAttachment(s_xWeaponMagazineAttachData.uID, true);
        m_bPropShown = false;
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagGiveHealth)) {
        m_pxAttachments->HideAttachment(s_xHealthPackAttachData.uID, false);
        m_bPropShown = true;
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagGiveAmmo)) {
        m_pxAttachments->HideAttachment(s_xWeaponMagazineAttachData.uID, false);
        m_bPropShown = true;
    }
}
