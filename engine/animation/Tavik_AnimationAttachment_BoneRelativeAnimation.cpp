/*
 * Carries a child animation on a bone of its parent. The bone-relative base does the linking and
 * placing; this layer sets the child's parent pointer, adds the child's root motion to the cached
 * placement, advances the child's timers and has a clone given its own copy of the child.
 */
#include "engine/animation/Tavik_AnimationAttachment_BoneRelativeAnimation.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"

Tavik_AnimationAttachment_BoneRelativeAnimation::Tavik_AnimationAttachment_BoneRelativeAnimation(
    Tavik_Animation* child, bool ownsChild, bool lineOfSight)
    : Tavik_AnimationAttachment_AnimationCarrier(child) {
    if (ownsChild) {
        m_uFlags |= FLAG_OWNS_CARRIED;
    }
    if (lineOfSight) {
        m_uFlags |= FLAG_LINE_OF_SIGHT;
    }
}

// m_pxChild stays null in the copy until Clone has it filled through CloneChildInto, so the two
// attachments do not point at one child.
Tavik_AnimationAttachment_BoneRelativeAnimation::Tavik_AnimationAttachment_BoneRelativeAnimation(
    const Tavik_AnimationAttachment_BoneRelativeAnimation* other)
    : Tavik_AnimationAttachment_AnimationCarrier(other) {}

bool Tavik_AnimationAttachment_BoneRelativeAnimation::LinkAttachment_BoneRelative(Tavik_Animation* parent,
                                                                                 const Tavik_Vector_3& position,
                                                                                 const Tavik_Quat& rotation, int bone,
                                                                                 bool deleteOnUnlink) {
    // On failure the base may already have deleted this object, so no field of it, m_pxChild
    // included, may be read before returning.
    if (!Tavik_AnimationAttachment_BoneRelative::LinkAttachment_BoneRelative(parent, position, rotation, bone,
                                                                             deleteOnUnlink)) {
        return false;
    }
    if (m_pxChild != nullptr) {
        m_pxChild->m_pxParent = parent;
    }
    return true;
}

bool Tavik_AnimationAttachment_BoneRelativeAnimation::UpdateCachedPosition(
    const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin, bool bonesInWorldSpace) const {
    // Root motion goes on top of the placement the base has just cached, so it must come second
    // and is skipped when there is no fresh placement.
    if (!Tavik_AnimationAttachment_BoneRelative::UpdateCachedPosition(frames, skin, bonesInWorldSpace)) {
        return false;
    }
    ApplyRootMotionOf(m_pxChild);
    return true;
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_BoneRelativeAnimation::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment_BoneRelativeAnimation* const clone =
        new (std::nothrow) Tavik_AnimationAttachment_BoneRelativeAnimation(this);
    if (clone == nullptr) {
        return nullptr;
    }
    CloneChildInto(clone, newParent);
    FinishClone(clone, newParent);
    return clone;
}

void Tavik_AnimationAttachment_BoneRelativeAnimation::Update(float dt) {
    if (m_pxChild != nullptr) {
        m_pxChild->UpdateTimers(dt);
    }
}
