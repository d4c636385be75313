#include "game/cutscene/KX_Cutscene_KillMove_Attachment_Hierarchy.h"

#include <new>
#include <strings.h>

#include "engine/animation/Tavik_Animation.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"

KX_Cutscene_KillMove_Attachment_Hierarchy::~KX_Cutscene_KillMove_Attachment_Hierarchy() { UnhangCopy(); }

void KX_Cutscene_KillMove_Attachment_Hierarchy::UnhangCopy() const {
    Tavik_Animation* const copy = GetAnimation();
    if (copy != nullptr && copy->m_pxParent != nullptr) {
        copy->m_pxParent->UnlinkAnimation(copy);
    }
}

bool KX_Cutscene_KillMove_Attachment_Hierarchy::IsWeaponAttachment() const {
    // The whole name, in any case: a name that only begins and ends with it (e.g. "weapon_weapon") is
    // another attachment.
    const char* const name = m_xName.GetText();
    return name != nullptr && strcasecmp(name, szWEAPON_ATTACHMENT_NAME) == 0;
}

void KX_Cutscene_KillMove_Attachment_Hierarchy::ShowRealWeapon(bool show) const {
    KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (actor != nullptr && actor->GetAttachments() != nullptr) {
        actor->GetAttachments()->HideAttachment(kWeaponAttachmentHash, !show);
    }
}

void KX_Cutscene_KillMove_Attachment_Hierarchy::Initialise() {
    if (!IsWeaponAttachment()) {
        Tavik_Cutscene_Attachment_Hierarchy::Initialise();
        return;
    }
    const Tavik_Animation* const carried = m_pxOwner != nullptr ? m_pxOwner->GetAnimation() : nullptr;
    if (carried != nullptr) {
        m_uOwnerGuid = carried->m_uOwnerGUID;
    }
    KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (actor != nullptr && actor->GetAttachments() != nullptr) {
        UnhangCopy();
        Tavik_Animation* copy = nullptr;
        if (const Tavik_Animation* const weapon = actor->GetAttachments()->GetAnimAttachment(kWeaponAttachmentHash)) {
            copy = new (std::nothrow) Tavik_Animation(weapon);
        }
        // The copy is this attachment's own animation: activation hangs it on the marker the attachment
        // names (on the body the actor borrows), deactivation takes it off, and Finish frees it.
        SetAnimation(copy);
        actor->GetAttachments()->HideAttachment(kWeaponAttachmentHash, true);
        Tavik_Cutscene* const cutscene = GetCutscene();
        const char* const animation =
            cutscene != nullptr && m_iAnimationIndex != -1 ? cutscene->m_xAnimationNames.Get(m_iAnimationIndex) : nullptr;
        if (copy != nullptr && !IsPlayingOnServer() && animation != nullptr && animation[0] != '\0') {
            copy->StartAnim2(animation, 1, 0.2f, 0.0f);
        }
    }
    Tavik_Cutscene_Attachment::Initialise();
}

void KX_Cutscene_KillMove_Attachment_Hierarchy::Finish() {
    if (IsWeaponAttachment()) {
        ShowRealWeapon(true);
        // The kill-move actor lets go of the borrowed body before its attachments finish, so the
        // deactivation below would find no body to take the copy off.
        UnhangCopy();
    }
    Tavik_Cutscene_Attachment_Hierarchy::Finish();
}
