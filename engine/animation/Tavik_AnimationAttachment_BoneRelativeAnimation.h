// An animation instance held at a fixed offset from a bone of its parent (a rider placed by hand, a ragdoll
// part), with its own root motion applied on top.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment_AnimationCarrier.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelative.h"

extern template class Tavik_AnimationAttachment_AnimationCarrier<Tavik_AnimationAttachment_BoneRelative>;

class Tavik_AnimationAttachment_BoneRelativeAnimation
    : public Tavik_AnimationAttachment_AnimationCarrier<Tavik_AnimationAttachment_BoneRelative> {
public:
    Tavik_AnimationAttachment_BoneRelativeAnimation(Tavik_Animation* child, bool ownsChild, bool lineOfSight);

    bool LinkAttachment_BoneRelative(Tavik_Animation* parent, const Tavik_Vector_3& position,
                                     const Tavik_Quat& rotation, int bone, bool deleteOnUnlink) override;
    bool UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin,
                              bool bonesInWorldSpace) const override;
    // The clone never takes part in line-of-sight tests, and deletes its copy of the child.
    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;
    void Update(float dt) override;

protected:
    // Bone, offset and base fields copied, for Clone.
    explicit Tavik_AnimationAttachment_BoneRelativeAnimation(const Tavik_AnimationAttachment_BoneRelativeAnimation* other);
};
