#include "engine/animation/Tavik_AnimationAttachment_Animation.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"

Tavik_AnimationAttachment_Animation::Tavik_AnimationAttachment_Animation(Tavik_Animation* child, bool ownsChild)
    : m_pxChild(child) {
    if (ownsChild) {
        m_uFlags |= FLAG_OWNS_CARRIED;
    }
    m_uFlags |= FLAG_LINE_OF_SIGHT;
}

Tavik_AnimationAttachment_Animation::Tavik_AnimationAttachment_Animation(
    const Tavik_AnimationAttachment_Animation* other)
    : Tavik_AnimationAttachment(other) {}

Tavik_AnimationAttachment_Animation::~Tavik_AnimationAttachment_Animation() {
    if (m_pxChild == nullptr) {
        return;
    }
    if (m_pxChild->m_pxParent == m_pxParent) {
        m_pxChild->m_pxParent = nullptr;
    }
    if (m_bDeleteChildOnDestruction) {
        // With no parent link the child's destructor does not come looking for this attachment again.
        m_pxChild->m_pxParent = nullptr;
        delete m_pxChild;
    }
    m_pxChild = nullptr;
}

bool Tavik_AnimationAttachment_Animation::LinkAttachment(Tavik_Animation* parent, unsigned int markerHash,
                                                         bool deleteOnUnlink) {
    if (!Tavik_AnimationAttachment::LinkAttachment(parent, markerHash, deleteOnUnlink)) {
        // May already be deleted: nothing of this object is touched.
        return false;
    }
    if (m_pxChild != nullptr) {
        // The instance it actually hangs on, which is a carried one when the marker was found there.
        m_pxChild->m_pxParent = m_pxParent;
    }
    return true;
}

void Tavik_AnimationAttachment_Animation::UnlinkAttachment() {
    if (m_pxParent != nullptr && m_pxChild != nullptr) {
        m_pxChild->m_pxParent = nullptr;
    }
    Tavik_AnimationAttachment::UnlinkAttachment();
}

bool Tavik_AnimationAttachment_Animation::LOSTest(const Tavik_Vector_3& position, Tavik_Matrix_3x3 orientation,
                                                  const Tavik_LOS_InputData* input,
                                                  Tavik_LOS_OutputData* output) const {
    return m_pxChild != nullptr && m_pxChild->LOSTest(position, orientation, input, output);
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_Animation::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment_Animation* const clone = new (std::nothrow) Tavik_AnimationAttachment_Animation(this);
    if (clone == nullptr) {
        return nullptr;
    }
    if (m_pxChild != nullptr) {
        clone->m_pxChild = new (std::nothrow) Tavik_Animation(m_pxChild);
        if (clone->m_pxChild != nullptr) {
            clone->m_pxChild->m_pxParent = newParent;
        }
    }
    clone->m_bDeleteChildOnDestruction = true;
    clone->m_bApplyRootMotion = true;
    clone->m_fTimeStepOverride = -1.0f;
    clone->m_uFlags |= FLAG_LINE_OF_SIGHT;
    FinishClone(clone, newParent);
    return clone;
}

void Tavik_AnimationAttachment_Animation::Update(float dt) {
    float step = dt;
    if (m_fTimeStepOverride >= 0.0f) {
        step = m_fTimeStepOverride;
        m_fTimeStepOverride = -1.0f;
    }
    if (m_pxChild != nullptr) {
        m_pxChild->UpdateTimers(step);
    }
}

void Tavik_AnimationAttachment_Animation::SetAlpha(float alpha, bool toAttachments) {
    if (m_pxChild != nullptr) {
        m_pxChild->SetAlpha(alpha, toAttachments);
    }
}

void Tavik_AnimationAttachment_Animation::SetRGB(float red, float green, float blue, bool toAttachments) {
    if (m_pxChild != nullptr) {
        m_pxChild->SetRGB(red, green, blue, toAttachments);
    }
}

bool Tavik_AnimationAttachment_Animation::UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames,
                                                               const Tavik_Hierarchy_Skin* skin,
                                                               bool bonesInWorldSpace) const {
    if (!Tavik_AnimationAttachment::UpdateCachedPosition(frames, skin, bonesInWorldSpace)) {
        return false;
    }
    if (m_bApplyRootMotion) {
        ApplyRootMotionOf(m_pxChild);
    }
    return true;
}

void Tavik_AnimationAttachment_Animation::Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                                 unsigned int renderFlags) {
    if (m_pxChild != nullptr) {
        m_pxChild->Render(position, orientation, renderFlags);
    }
}

void Tavik_AnimationAttachment_Animation::RenderShadow(const Tavik_Vector_3& position,
                                                       const Tavik_Matrix_3x3& orientation,
                                                       unsigned int renderFlags) {
    if (m_pxChild != nullptr) {
        m_pxChild->RenderShadow(position, orientation, renderFlags);
    }
}

void Tavik_AnimationAttachment_Animation::OnParentDeletion() {
    if ((m_uFlags & FLAG_OWNS_CARRIED) == 0 || m_pxChild == nullptr) {
        return;
    }
    Tavik_Animation* const child = m_pxChild;
    m_pxChild = nullptr;
    child->m_pxParent = nullptr;
    delete child;
}

void Tavik_AnimationAttachment_Animation::OnAttachedAnimationDeleted() { m_pxChild = nullptr; }

void Tavik_AnimationAttachment_Animation::SetDeleteAnimOnUnlink(bool deleteChild) {
    m_bDeleteChildOnDestruction = deleteChild;
    if (deleteChild) {
        m_uFlags &= ~FLAG_OWNS_CARRIED;
    }
}
