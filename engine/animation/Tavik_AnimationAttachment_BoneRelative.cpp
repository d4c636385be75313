/*
 * Places an attachment at a fixed offset from one of the parent's bones. Linking stores the bone
 * and the offset, each placement combines them with that bone's current frame and caches the
 * result, and cloning copies them to an attachment for another parent.
 */
#include "engine/animation/Tavik_AnimationAttachment_BoneRelative.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Bone_Frame.h"

Tavik_AnimationAttachment_BoneRelative::Tavik_AnimationAttachment_BoneRelative(
    const Tavik_AnimationAttachment_BoneRelative* other)
    : Tavik_AnimationAttachment(other) {
    // With a null source the bone stays -1, which UpdateCachedPosition refuses.
    if (other != nullptr) {
        m_iBone = other->m_iBone;
        m_xBoneRelativePosition = other->m_xBoneRelativePosition;
        m_xBoneRelativeOrientation = other->m_xBoneRelativeOrientation;
    }
}

// A false return with deleteOnUnlink set means this object no longer exists, so it must have come
// from new and the caller must not touch it again.
bool Tavik_AnimationAttachment_BoneRelative::LinkAttachment_BoneRelative(Tavik_Animation* parent,
                                                                        const Tavik_Vector_3& position,
                                                                        const Tavik_Quat& rotation, int bone,
                                                                        bool deleteOnUnlink) {
    if (parent == nullptr) {
        // As with marker links, an attachment that was to be deleted on unlinking never outlives a failure.
        if (deleteOnUnlink) {
            delete this;
        }
        return false;
    }
    m_iBone = bone;
    m_xBoneRelativePosition = position;
    m_xBoneRelativeOrientation = rotation;
    LinkAtHead(parent, deleteOnUnlink);
    return true;
}

// On false the cached placement is left as it was. bonesInWorldSpace tells which space the frames
// are in and is stored along with the result.
bool Tavik_AnimationAttachment_BoneRelative::UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames,
                                                                  const Tavik_Hierarchy_Skin* skin,
                                                                  bool bonesInWorldSpace) const {
    // Any bone was accepted at linking; it is checked against the skin the parent wears now.
    if (skin == nullptr || frames == nullptr || m_iBone < 0 || m_iBone >= skin->m_iNumBones ||
        m_iBone >= int32_t(Tavik_Animation::MAX_BONES)) {
        return false;
    }
    // The offset is given in the bone's own frame, so it swings round with the bone instead of
    // keeping a fixed direction.
    const Tavik_Hierarchy_Bone_RestFrame placed = Tavik_Bone_Frame::Compose(
        frames[m_iBone], Tavik_Bone_Frame::Make(m_xBoneRelativePosition, m_xBoneRelativeOrientation));
    StoreCachedPlacement(placed.m_xPos, placed.m_xOri, bonesInWorldSpace);
    return true;
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_BoneRelative::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment_BoneRelative* const clone = new (std::nothrow) Tavik_AnimationAttachment_BoneRelative(this);
    if (clone == nullptr) {
        return nullptr;
    }
    FinishClone(clone, newParent);
    return clone;
}
