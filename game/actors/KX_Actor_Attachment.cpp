/*
 * Poses an attachment that is not linked and searches hidden models for a marker. Update carries
 * the marker's place through the owner's pose and hands the result to SetPositionAndOrientation,
 * which does nothing unless a kind overrides it. Linking goes through the virtual Link, which
 * fails in this base class, so LinkOnHiddenModel can succeed only for a kind that overrides it.
 */
#include "game/actors/KX_Actor_Attachment.h"

#include "engine/animation/Tavik_Animation.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Actor_Attachment_System.h"

KX_Actor_Attachment::KX_Actor_Attachment(KX_Actor_Attachment_System* system, uint32_t id)
    : m_uID(id), m_pxSystem(system) {}

// Runs after the derived destructor, so the system still lists this attachment while a kind tears
// down its own part.
KX_Actor_Attachment::~KX_Actor_Attachment() {
    if (m_pxSystem != nullptr) {
        m_pxSystem->Leave(this);
    }
}

void KX_Actor_Attachment::SetHiddenBit(bool hide) {
    if (hide) {
        m_uFlags |= FLAG_HIDDEN;
    } else {
        m_uFlags &= ~FLAG_HIDDEN;
    }
}

void KX_Actor_Attachment::Hide(bool hide) { SetHiddenBit(hide); }

bool KX_Actor_Attachment::LinkOnHiddenModel(uint32_t marker) {
    if (m_pxSystem == nullptr) {
        return false;
    }
    for (int32_t slot = 0; slot < KX_Actor_Attachment_System::kMaxAttachments; ++slot) {
        const KX_Actor_Attachment* const other = m_pxSystem->GetAttachmentInSlot(slot);
        // The kind test is what makes the static_cast below valid.
        if (other == nullptr || other == this || other->GetKind() != KIND_ANIM || !other->IsHidden()) {
            continue;
        }
        Tavik_Animation* const model = static_cast<const KX_Actor_Attachment_Anim*>(other)->GetAnimation();
        if (model != nullptr && Link(model, marker)) {
            return true;
        }
    }
    return false;
}

void KX_Actor_Attachment::Initialise(Tavik_Animation* parent, uint32_t marker) {
    m_pxParent = parent;
    m_uMarker = marker;
}

void KX_Actor_Attachment::Update() {
    if (m_pxSystem == nullptr || IsHidden()) {
        return;
    }
    Tavik_Vector_3 position(0.0f, 0.0f, 0.0f);
    Tavik_Matrix_3x3 orientation;
    if (m_uMarker != 0 && m_pxParent != nullptr) {
        // A marker the parent's skin no longer has (a skin change, a model taken away) leaves nowhere to
        // stand: the attachment goes out of sight until it is moved or shown again.
        if (!m_pxParent->GetMarkerLocationFromHash(m_uMarker, &position, &orientation, false)) {
            Hide(true);
        }
        Tavik_Vector_3 ownerPosition;
        Tavik_Matrix_3x3 ownerOrientation;
        // The owner's rotation applies before its position: an unrotated owner at (10, 0, 0) and a
        // marker at (0, 1, 0) give (10, 1, 0). Without an owner pose, the marker's own values
        // stand.
        if (m_pxSystem->GetOwnerPose(ownerPosition, ownerOrientation)) {
            position = ownerPosition + ownerOrientation * position;
            orientation = ownerOrientation * orientation;
        }
    }
    SetPositionAndOrientation(position, orientation);
}
