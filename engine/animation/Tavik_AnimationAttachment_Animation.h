// An animation instance carried at a marker of another: a weapon in a hand, a rider on a saddle. The child
// follows the marker (plus its own root motion), is timed and drawn by the parent, and knows the parent as
// its parent link while attached.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment_AnimationCarrier.h"

class Tavik_AnimationAttachment_Animation : public Tavik_AnimationAttachment_AnimationCarrier<Tavik_AnimationAttachment> {
public:
    // ownsChild: the child dies with the parent instance (flag 30). Takes part in line-of-sight tests.
    Tavik_AnimationAttachment_Animation(Tavik_Animation* child, bool ownsChild);

    bool LinkAttachment(Tavik_Animation* parent, unsigned int markerHash, bool deleteOnUnlink) override;
    using Tavik_AnimationAttachment::LinkAttachment;
    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;
    void Update(float dt) override;
    bool UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin,
                              bool bonesInWorldSpace) const override;

    // True: the child dies with this attachment (and no longer with the parent, flag 30 cleared).
    void SetDeleteAnimOnUnlink(bool deleteChild);
    // The next Update steps the child by this much instead of the frame's step (once).
    void SetTimeStepOverride(float dt) { m_fTimeStepOverride = dt; }

    bool m_bApplyRootMotion = true;
    float m_fTimeStepOverride = -1.0f;

protected:
    // The base copy, for Clone.
    explicit Tavik_AnimationAttachment_Animation(const Tavik_AnimationAttachment_Animation* other);
};
