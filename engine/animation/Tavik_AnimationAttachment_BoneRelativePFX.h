// A live particle effect held at a fixed offset from a bone (sparks from a wound, a jet flame). It moves the
// effect each frame and leaves its parent's list on the frame after the effect has ended.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment_BoneRelative.h"

class Tavik_AnimationAttachment_BoneRelativePFX : public Tavik_AnimationAttachment_BoneRelative {
public:
    // ownsEffect: the effect is ended when the attachment is destroyed.
    Tavik_AnimationAttachment_BoneRelativePFX(unsigned int effectHandle, bool ownsEffect);
    ~Tavik_AnimationAttachment_BoneRelativePFX() override;

    void Update(float dt) override;
    bool NeedsDeleting() const override;
    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;

    unsigned int m_uEffectHandle = 0;

protected:
    // Bone, offset, handle and base fields copied, for Clone.
    explicit Tavik_AnimationAttachment_BoneRelativePFX(const Tavik_AnimationAttachment_BoneRelativePFX* other);
};
