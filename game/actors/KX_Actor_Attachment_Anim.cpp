#include "game/actors/KX_Actor_Attachment_Anim.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "game/actors/KX_Actor_Attachment_System.h"

KX_Actor_Attachment_Anim::KX_Actor_Attachment_Anim(KX_Actor_Attachment_System* system, uint32_t id,
                                                   Tavik_Animation* model)
    : KX_Actor_Attachment(system, id), m_pxModel(model) {
    m_iKind = KIND_ANIM;
    m_uFlags |= FLAG_OWNS_ANIMATION;
}

KX_Actor_Attachment_Anim::~KX_Actor_Attachment_Anim() {
    if ((m_uFlags & FLAG_OWNS_ANIMATION) == 0 || m_pxModel == nullptr) {
        return;
    }
    if (m_bLinked) {
        m_bLinked = !Unlink();
    }
    // Whatever the system hung on this model goes with it; each deletion may clear further slots, so every
    // slot is read again.
    if (m_pxSystem != nullptr) {
        for (int32_t slot = 0; slot < KX_Actor_Attachment_System::kMaxAttachments; ++slot) {
            KX_Actor_Attachment* const other = m_pxSystem->GetAttachmentInSlot(slot);
            if (other != nullptr && other != this && other->GetParent() == m_pxModel) {
                delete other;
            }
        }
    }
    // Even when no carrier could be found to unlink it, the model's own destructor takes it out of any
    // parent that still lists it, so it is never leaked.
    delete m_pxModel;
    m_pxModel = nullptr;
}

bool KX_Actor_Attachment_Anim::Link(Tavik_Animation* animation, uint32_t marker) {
    if (animation == nullptr || m_pxModel == nullptr || animation == m_pxModel) {
        return false;
    }
    // The engine must not own a model this attachment owns.
    const bool engineOwnsModel = (m_uFlags & FLAG_OWNS_ANIMATION) == 0;
    m_bLinked = animation->LinkAnimation(m_pxModel, marker, engineOwnsModel, static_cast<int>(m_uID));
    if (m_bLinked) {
        // The engine may have hung the model on something the animation carries: that is its parent now.
        const Tavik_AnimationAttachment* const carrier = animation->GetAttachmentByID(static_cast<int>(m_uID));
        if (carrier != nullptr && carrier->GetAttachedAnimation() != nullptr && carrier->m_pxParent != nullptr) {
            m_pxParent = carrier->m_pxParent;
        } else {
            m_pxParent = animation;
        }
        return true;
    }
    for (const Tavik_AnimationAttachment* attached = animation->GetAttachments(); attached != nullptr;
         attached = attached->m_pxNext) {
        Tavik_Animation* const carried = attached->GetAttachedAnimation();
        if (carried != nullptr && Link(carried, marker)) {
            return true;
        }
    }
    return false;
}

bool KX_Actor_Attachment_Anim::Unlink() {
    if (m_pxModel == nullptr) {
        return false;
    }
    Tavik_Animation* const from = m_pxParent != nullptr ? m_pxParent : m_pxModel->m_pxParent;
    return from != nullptr && from->UnlinkAnimation(m_pxModel);
}

void KX_Actor_Attachment_Anim::Initialise(Tavik_Animation* parent, uint32_t marker) {
    if (m_bLinked) {
        m_bLinked = !Unlink();
    }
    m_pxParent = parent;
    m_uMarker = marker;
    // Visible models are in the parent's attachment list already; hidden ones are not, so the marker
    // may still be found on one of them.
    if (!IsHidden() && !Link(parent, marker)) {
        LinkOnHiddenModel(marker);
    }
}

void KX_Actor_Attachment_Anim::Hide(bool hide) {
    SetHiddenBit(hide);
    if (hide && m_bLinked) {
        m_bLinked = !Unlink();
    } else if (!hide && !m_bLinked) {
        Initialise(m_pxParent, m_uMarker);
    }
}

void KX_Actor_Attachment_Anim::SetHasShadow(bool on) {
    if (m_pxModel == nullptr) {
        return;
    }
    if (on) {
        m_pxModel->m_usInstanceFlags &= static_cast<uint16_t>(~Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW);
    } else {
        m_pxModel->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
}

void KX_Actor_Attachment_Anim::Update() {
    // A linked model moves with its parent.
    if (!m_bLinked) {
        KX_Actor_Attachment::Update();
    }
    // Nothing times a model that is out of every parent's list: keep it in step so that it shows again
    // where its clip would be.
    if (IsHidden() && m_pxModel != nullptr) {
        m_pxModel->UpdateTimers(-1.0f);
    }
}

void KX_Actor_Attachment_Anim::SetPositionAndOrientation(const Tavik_Vector_3& position,
                                                         const Tavik_Matrix_3x3& orientation) {
    if (!m_bLinked) {
        m_xPosition = position;
        m_xOrientation = orientation;
    }
}
