/*
 * Keeps an actor's attachments in a fixed array of slots, with a dense map from caller IDs to slot
 * numbers beside it. Adding makes the attachment, files it with Enter and only then links it with
 * Initialise; deleting runs the attachment's destructor, which hands ID and slot back through
 * Leave. Calls about one attachment look it up by ID, so an absent ID does nothing or gives null,
 * 0 or false. Update drops the cached owner pose before it visits the slots, and attachments that
 * ask GetOwnerPose then share one lookup.
 */
#include "game/actors/KX_Actor_Attachment_System.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Shape.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/actors/KX_Actor_Attachment.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Actor_Attachment_Shape.h"
#include "game/actors/KX_ClientEntity_Actor.h"

KX_Actor_Attachment_System::KX_Actor_Attachment_System(uint32_t ownerGuid) : m_uOwnerGuid(ownerGuid) {}

KX_Actor_Attachment_System::~KX_Actor_Attachment_System() {
    // A deletion may take other slots with it (models hung on a deleted model), so each slot is read
    // again when its turn comes.
    for (int32_t slot = 0; slot < kMaxAttachments; ++slot) {
        // Deleting a null slot does nothing. Later deletions still search the slots through Leave,
        // so a freed pointer must not stay behind.
        delete m_apxSlots[slot];
        m_apxSlots[slot] = nullptr;
    }
}

// ---- Bookkeeping ----------------------------------------------------------------------------------------------

bool KX_Actor_Attachment_System::Enter(KX_Actor_Attachment* attachment) {
    // The handle is the slot number itself. On failure it goes back and nothing is filed, so the
    // attachment stays with the caller to delete.
    const int32_t slot = m_xFreeSlots.GetHandle();
    if (slot < 0 || slot >= kMaxAttachments || m_iMapCount >= kMaxAttachments) {
        m_xFreeSlots.ReleaseHandle(slot);
        return false;
    }
    m_axMap[m_iMapCount++] = MapEntry{attachment->GetID(), slot};
    m_apxSlots[slot] = attachment;
    return true;
}

// Matches by pointer rather than by ID: an attachment that Enter refused finds no entry here, and
// deleting it cannot free a slot that belongs to another.
void KX_Actor_Attachment_System::Leave(const KX_Actor_Attachment* attachment) {
    for (int32_t entry = 0; entry < m_iMapCount; ++entry) {
        const int32_t slot = m_axMap[entry].iSlot;
        if (m_apxSlots[slot] != attachment) {
            continue;
        }
        m_apxSlots[slot] = nullptr;
        m_xFreeSlots.ReleaseHandle(slot);
        // The last entry fills the gap, which keeps entries 0 to m_iMapCount - 1 in use. Removing
        // A from A, B, C leaves C, B; slots do not move.
        m_axMap[entry] = m_axMap[--m_iMapCount];
        return;
    }
}

int32_t KX_Actor_Attachment_System::GetSlotOfAttachment(uint32_t id) const {
    for (int32_t entry = 0; entry < m_iMapCount; ++entry) {
        // Both AddAttachment overloads refuse an ID that is present, so the first match is the
        // only one.
        if (m_axMap[entry].uID == id) {
            return m_axMap[entry].iSlot;
        }
    }
    return -1;
}

KX_Actor_Attachment* KX_Actor_Attachment_System::GetAttachmentInSlot(int32_t slot) const {
    return slot >= 0 && slot < kMaxAttachments ? m_apxSlots[slot] : nullptr;
}

KX_Actor_Attachment* KX_Actor_Attachment_System::FindAttachment(uint32_t id) const {
    // An absent ID arrives as slot -1, which the range check turns into null.
    return GetAttachmentInSlot(GetSlotOfAttachment(id));
}

// ---- Adding and removing --------------------------------------------------------------------------------------

bool KX_Actor_Attachment_System::AddAttachment(Tavik_Animation* parent, uint32_t id, uint32_t marker,
                                               Tavik_Animation* model) {
    // Tested before anything is made, so a refusal leaves the caller's model untouched.
    if (AttachmentExists(id) || m_iMapCount >= kMaxAttachments) {
        return false;
    }
    KX_Actor_Attachment_Anim* const attachment = new (std::nothrow) KX_Actor_Attachment_Anim(this, id, model);
    if (attachment == nullptr) {
        return false;
    }
    if (!Enter(attachment)) {
        // Not entered, so its destructor must not delete the caller's model.
        attachment->ReleaseModel();
        delete attachment;
        return false;
    }
    // Initialise reports nothing back: true means that the attachment is filed and owned, not that
    // the marker was found.
    attachment->Initialise(parent, marker);
    return true;
}

bool KX_Actor_Attachment_System::AddAttachment(Tavik_Animation* parent, uint32_t id, uint32_t marker,
                                               const Tavik_Shape* shape) {
    if (shape == nullptr || AttachmentExists(id) || m_iMapCount >= kMaxAttachments) {
        return false;
    }
    KX_Actor_Attachment_Shape* const attachment =
        new (std::nothrow) KX_Actor_Attachment_Shape(this, id, shape->m_uHash);
    if (attachment == nullptr) {
        return false;
    }
    // Without its engine attachment the object is never filed, and deleting it leaves the map as
    // it was.
    if (!attachment->IsValid() || !Enter(attachment)) {
        delete attachment;
        return false;
    }
    attachment->Initialise(parent, marker);
    return true;
}

// The destructor does the bookkeeping through Leave, and deleting null for an absent ID does
// nothing.
void KX_Actor_Attachment_System::DeleteAttachment(uint32_t id) { delete FindAttachment(id); }

// ---- Per attachment -------------------------------------------------------------------------------------------

void KX_Actor_Attachment_System::HideAttachment(uint32_t id, bool hide) {
    if (KX_Actor_Attachment* const attachment = FindAttachment(id)) {
        attachment->Hide(hide);
    }
}

bool KX_Actor_Attachment_System::IsAttachmentHidden(uint32_t id) const {
    const KX_Actor_Attachment* const attachment = FindAttachment(id);
    return attachment != nullptr && attachment->IsHidden();
}

bool KX_Actor_Attachment_System::AttachmentExists(uint32_t id) const { return GetSlotOfAttachment(id) >= 0; }

void KX_Actor_Attachment_System::MoveAttachment(Tavik_Animation* newParent, uint32_t id, uint32_t marker) {
    if (KX_Actor_Attachment* const attachment = FindAttachment(id)) {
        attachment->Initialise(newParent, marker);
    }
}

void KX_Actor_Attachment_System::ReattachAll() {
    for (KX_Actor_Attachment* const attachment : m_apxSlots) {
        // Marker 0 means that there is no place to link to, so such an attachment is passed over.
        if (attachment != nullptr && attachment->GetMarker() != 0) {
            attachment->Initialise(attachment->GetParent(), attachment->GetMarker());
        }
    }
}

Tavik_Animation* KX_Actor_Attachment_System::GetAnimAttachment(uint32_t id) const {
    const KX_Actor_Attachment* const attachment = FindAttachment(id);
    // The kind must be tested first, because static_cast does not check which class the attachment
    // really is.
    if (attachment == nullptr || attachment->GetKind() != KX_Actor_Attachment::KIND_ANIM) {
        return nullptr;
    }
    return static_cast<const KX_Actor_Attachment_Anim*>(attachment)->GetAnimation();
}

Tavik_AnimationAttachment_Shape* KX_Actor_Attachment_System::GetShapeAttachment(uint32_t id) const {
    const KX_Actor_Attachment* const attachment = FindAttachment(id);
    if (attachment == nullptr || attachment->GetKind() != KX_Actor_Attachment::KIND_SHAPE) {
        return nullptr;
    }
    return static_cast<const KX_Actor_Attachment_Shape*>(attachment)->GetEngineAttachment();
}

uint32_t KX_Actor_Attachment_System::GetCurrentMarkerPointForAttachment(uint32_t id) const {
    const KX_Actor_Attachment* const attachment = FindAttachment(id);
    return attachment != nullptr ? attachment->GetMarker() : 0u;
}

void KX_Actor_Attachment_System::SetAttachmentHasShadow(uint32_t id, bool on) {
    if (KX_Actor_Attachment* const attachment = FindAttachment(id)) {
        attachment->SetHasShadow(on);
    }
}

// ---- Frame ----------------------------------------------------------------------------------------------------

void KX_Actor_Attachment_System::Update() {
    // Cleared before the loop, so that the first attachment to ask reads this frame's pose and not
    // the last one's.
    m_bOwnerPoseCached = false;
    for (int32_t slot = 0; slot < kMaxAttachments; ++slot) {
        if (KX_Actor_Attachment* const attachment = m_apxSlots[slot]) {
            attachment->Update();
        }
    }
}

bool KX_Actor_Attachment_System::GetOwnerPose(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) {
    // When the owner is not found, both outputs stay unwritten and the flag stays clear, so the
    // next caller looks again.
    if (!m_bOwnerPoseCached) {
        const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
        if (owner == nullptr) {
            return false;
        }
        // The actor's skeleton is drawn with its body orientation, so markers are in that frame.
        m_xOwnerPosition = owner->GetCurrentPosition();
        m_xOwnerOrientation = owner->GetBodyOrientation();
        m_bOwnerPoseCached = true;
    }
    position = m_xOwnerPosition;
    orientation = m_xOwnerOrientation;
    return true;
}
