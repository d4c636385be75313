// An attachment held at a fixed offset (position and rotation) from one of the parent's bones rather than at
// a marker; the base of the bone-relative instance and effect attachments.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment.h"

class Tavik_AnimationAttachment_BoneRelative : public Tavik_AnimationAttachment {
public:
    Tavik_AnimationAttachment_BoneRelative() = default;
    // Copies the bone and the offset as well.
    explicit Tavik_AnimationAttachment_BoneRelative(const Tavik_AnimationAttachment_BoneRelative* other);

    // Any bone index is accepted here; placement fails while it is not in the parent's skin.
    bool LinkAttachment_BoneRelative(Tavik_Animation* parent, const Tavik_Vector_3& position,
                                     const Tavik_Quat& rotation, int bone, bool deleteOnUnlink) override;
    bool UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin,
                              bool bonesInWorldSpace) const override;
    int GetBoneID() const override { return m_iBone; }
    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;

    const Tavik_Vector_3& GetBoneRelativePosition() const { return m_xBoneRelativePosition; }
    const Tavik_Quat& GetBoneRelativeOrientation() const { return m_xBoneRelativeOrientation; }

    int m_iBone = -1;
    Tavik_Vector_3 m_xBoneRelativePosition;
    Tavik_Quat m_xBoneRelativeOrientation;
};
