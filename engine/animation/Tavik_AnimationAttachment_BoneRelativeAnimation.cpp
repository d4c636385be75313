#include "engine/animation/Tavik_AnimationAttachment_BoneRelativeAnimation.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"

Tavik_AnimationAttachment_BoneRelativeAnimation::Tavik_AnimationAttachment_BoneRelativeAnimation(
    Tavik_Animation* child, bool ownsChild, bool lineOfSight)
    : m_pxChild(child) {
    if (ownsChild) {
        m_uFlags |= FLAG_OWNS_CARRIED;
    }
    if (lineOfSight) {
        m_uFlags |= FLAG_LINE_OF_SIGHT;
    }
}

Tavik_AnimationAttachment_BoneRelativeAnimation::Tavik_AnimationAttachment_BoneRelativeAnimation(
    const Tavik_AnimationAttachment_BoneRelativeAnimation* other)
    : Tavik_AnimationAttachment_BoneRelative(other) {}

Tavik_AnimationAttachment_BoneRelativeAnimation::~Tavik_AnimationAttachment_BoneRelativeAnimation() {
    if (m_pxChild == nullptr) {
        return;
    }
    if (m_pxChild->m_pxParent == m_pxParent) {
        m_pxChild->m_pxParent = nullptr;
    }
    if (m_bDeleteChildOnDestruction) {
        m_pxChild->m_pxParent = nullptr;
        delete m_pxChild;
    }
    m_pxChild = nullptr;
}

bool Tavik_AnimationAttachment_BoneRelativeAnimation::LinkAttachment_BoneRelative(Tavik_Animation* parent,
                                                                                 const Tavik_Vector_3& position,
                                                                                 const Tavik_Quat& rotation, int bone,
                                                                                 bool deleteOnUnlink) {
    if (!Tavik_AnimationAttachment_BoneRelative::LinkAttachment_BoneRelative(parent, position, rotation, bone,
                                                                             deleteOnUnlink)) {
        return false;
    }
    if (m_pxChild != nullptr) {
        m_pxChild->m_pxParent = parent;
    }
    return true;
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::UnlinkAttachment() {
    if (m_pxParent != nullptr && m_pxChild != nullptr) {
        m_pxChild->m_pxParent = nullptr;
    }
    Tavik_AnimationAttachment::UnlinkAttachment();
}

bool Tavik_AnimationAttachment_BoneRelativeAnimation::UpdateCachedPosition(
    const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin, bool bonesInWorldSpace) const {
    if (!Tavik_AnimationAttachment_BoneRelative::UpdateCachedPosition(frames, skin, bonesInWorldSpace)) {
        return false;
    }
    ApplyRootMotionOf(m_pxChild);
    return true;
}

bool Tavik_AnimationAttachment_BoneRelativeAnimation::LOSTest(const Tavik_Vector_3& position,
                                                              Tavik_Matrix_3x3 orientation,
                                                              const Tavik_LOS_InputData* input,
                                                              Tavik_LOS_OutputData* output) const {
    return m_pxChild != nullptr && m_pxChild->LOSTest(position, orientation, input, output);
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_BoneRelativeAnimation::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment_BoneRelativeAnimation* const clone =
        new (std::nothrow) Tavik_AnimationAttachment_BoneRelativeAnimation(this);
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
    FinishClone(clone, newParent);
    return clone;
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::Update(float dt) {
    if (m_pxChild != nullptr) {
        m_pxChild->UpdateTimers(dt);
    }
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::SetAlpha(float alpha, bool toAttachments) {
    if (m_pxChild != nullptr) {
        m_pxChild->SetAlpha(alpha, toAttachments);
    }
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::SetRGB(float red, float green, float blue, bool toAttachments) {
    if (m_pxChild != nullptr) {
        m_pxChild->SetRGB(red, green, blue, toAttachments);
    }
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::Render(const Tavik_Vector_3& position,
                                                             const Tavik_Matrix_3x3& orientation,
                                                             unsigned int renderFlags) {
    if (m_pxChild != nullptr) {
        m_pxChild->Render(position, orientation, renderFlags);
    }
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::RenderShadow(const Tavik_Vector_3& position,
                                                                   const Tavik_Matrix_3x3& orientation,
                                                                   unsigned int renderFlags) {
    if (m_pxChild != nullptr) {
        m_pxChild->RenderShadow(position, orientation, renderFlags);
    }
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::OnParentDeletion() {
    if ((m_uFlags & FLAG_OWNS_CARRIED) == 0 || m_pxChild == nullptr) {
        return;
    }
    Tavik_Animation* const child = m_pxChild;
    m_pxChild = nullptr;
    child->m_pxParent = nullptr;
    delete child;
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::OnAttachedAnimationDeleted() { m_pxChild = nullptr; }
