// An instance stuck where it hit another (a dart in a body): a point of one of the child's bones, given in
// world space at the moment of sticking, is kept on the parent's marker with the child's orientation
// relative to the parent as it was then.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment_Animation.h"

class Tavik_AnimationAttachment_Sticky : public Tavik_AnimationAttachment_Animation {
public:
    static constexpr uint16_t PROGRESS_STICK_POINT_CONVERTED = 0x1;
    static constexpr uint16_t PROGRESS_ORIENTATION_RECORDED = 0x2;

    Tavik_AnimationAttachment_Sticky(Tavik_Animation* child, bool ownsChild, unsigned int bone,
                                     const Tavik_Vector_3& worldPoint);

    void Update(float dt) override;
    bool UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin,
                              bool bonesInWorldSpace) const override;
    // A plain animation attachment: the clone is no longer stuck.
    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;

    bool IsComplete() const {
        return (m_usProgress & (PROGRESS_STICK_POINT_CONVERTED | PROGRESS_ORIENTATION_RECORDED)) ==
               (PROGRESS_STICK_POINT_CONVERTED | PROGRESS_ORIENTATION_RECORDED);
    }

    uint16_t m_usBone = 0;
    uint16_t m_usProgress = 0;
    // World space until converted, then in the bone's frame.
    Tavik_Vector_3 m_xStickPoint;
    // The child's orientation relative to the parent's.
    Tavik_Quat m_xRelativeOrientation;
};
