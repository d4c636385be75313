// An animation instance held at a fixed offset from a bone of its parent (a rider placed by hand, a ragdoll
// part), with its own root motion applied on top.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment_BoneRelative.h"

class Tavik_AnimationAttachment_BoneRelativeAnimation : public Tavik_AnimationAttachment_BoneRelative {
public:
    Tavik_AnimationAttachment_BoneRelativeAnimation(Tavik_Animation* child, bool ownsChild, bool lineOfSight);
    ~Tavik_AnimationAttachment_BoneRelativeAnimation() override;

    bool LinkAttachment_BoneRelative(Tavik_Animation* parent, const Tavik_Vector_3& position,
                                     const Tavik_Quat& rotation, int bone, bool deleteOnUnlink) override;
    void UnlinkAttachment() override;
    using Tavik_AnimationAttachment::UnlinkAttachment;
    bool UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin,
                              bool bonesInWorldSpace) const override;
    bool LOSTest(const Tavik_Vector_3& position, Tavik_Matrix_3x3 orientation, const Tavik_LOS_InputData* input,
                 Tavik_LOS_OutputData* output) const override;
    // The clone never takes part in line-of-sight tests, and deletes its copy of the child.
    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;
    Tavik_Animation* GetAttachedAnimation() const override { return m_pxChild; }
    void Update(float dt) override;
    void SetAlpha(float alpha, bool toAttachments) override;
    void SetRGB(float red, float green, float blue, bool toAttachments) override;
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                unsigned int renderFlags) override;
    using Tavik_AnimationAttachment::Render;
    void RenderShadow(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                      unsigned int renderFlags) override;
    void OnParentDeletion() override;
    void OnAttachedAnimationDeleted() override;

    Tavik_Animation* m_pxChild = nullptr;
    bool m_bDeleteChildOnDestruction = false;

protected:
    // Bone, offset and base fields copied, for Clone.
    explicit Tavik_AnimationAttachment_BoneRelativeAnimation(const Tavik_AnimationAttachment_BoneRelativeAnimation* other);
};
