#include "engine/animation/Tavik_AnimationAttachment_Sticky.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Bone_Frame.h"

Tavik_AnimationAttachment_Sticky::Tavik_AnimationAttachment_Sticky(Tavik_Animation* child, bool ownsChild,
                                                                   unsigned int bone, const Tavik_Vector_3& worldPoint)
    : Tavik_AnimationAttachment_Animation(child, ownsChild), m_usBone(uint16_t(bone)), m_xStickPoint(worldPoint) {}

void Tavik_AnimationAttachment_Sticky::Update(float dt) {
    if ((m_usProgress & PROGRESS_STICK_POINT_CONVERTED) == 0 && m_pxChild != nullptr) {
        Tavik_Vector_3 bonePosition;
        Tavik_Matrix_3x3 boneOrientation;
        if (m_pxChild->GetBoneLocation(m_usBone, &bonePosition, &boneOrientation, true)) {
            // From now on the stick point rides in the bone's frame.
            m_xStickPoint = boneOrientation.TransposeTransform(m_xStickPoint - bonePosition);
            m_usProgress |= PROGRESS_STICK_POINT_CONVERTED;
        }
    }
    Tavik_AnimationAttachment_Animation::Update(dt);
    if ((m_usProgress & PROGRESS_ORIENTATION_RECORDED) == 0 && m_pxChild != nullptr && m_pxParent != nullptr) {
        // The world orientations both were last drawn with: child = parent x relative.
        m_xRelativeOrientation = m_pxParent->m_xOrientation.Conjugate() * m_pxChild->m_xOrientation;
        m_usProgress |= PROGRESS_ORIENTATION_RECORDED;
    }
}

bool Tavik_AnimationAttachment_Sticky::UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames,
                                                            const Tavik_Hierarchy_Skin* skin,
                                                            bool bonesInWorldSpace) const {
    const bool world = bonesInWorldSpace || (m_pxChild != nullptr && m_pxChild->GetTweenStore().BonesInWorldSpace());
    Tavik_Vector_3 bonePosition;
    Tavik_Matrix_3x3 boneOrientation;
    if (!IsComplete() || m_pxChild == nullptr || m_pxParent == nullptr ||
        !m_pxChild->GetBoneLocation(m_usBone, &bonePosition, &boneOrientation, world)) {
        return Tavik_AnimationAttachment_Animation::UpdateCachedPosition(frames, skin, bonesInWorldSpace);
    }
    const Tavik_Vector_3 stuckPoint = bonePosition + boneOrientation * m_xStickPoint;
    if (!world) {
        // The child's stuck point (in its object space), turned by the relative orientation, lies on the marker.
        Tavik_Vector_3 markerPosition;
        if (m_iMarker < 0 || !m_pxParent->GetMarkerLocation(m_iMarker, &markerPosition, nullptr, false)) {
            markerPosition.Set(0.0f, 0.0f, 0.0f);
        }
        StoreCachedPlacement(markerPosition - Tavik_Bone_Frame::Rotate(m_xRelativeOrientation, stuckPoint),
                             m_xRelativeOrientation, false);
        return true;
    }
    // World-space bones: the stuck point is known in the world; take it back into the child's object space
    // through the frame the child was last drawn with, and hang that point on the marker's world position.
    const Tavik_Vector_3 stuckInChild =
        Tavik_Bone_Frame::Rotate(m_pxChild->m_xOrientation.Conjugate(), stuckPoint - m_pxChild->m_xPosition);
    Tavik_Vector_3 markerPosition;
    if (m_iMarker < 0 || !m_pxParent->GetMarkerLocation(m_iMarker, &markerPosition, nullptr, true)) {
        markerPosition = m_pxParent->m_xPosition;
    }
    const Tavik_Quat worldOrientation = m_pxParent->m_xOrientation * m_xRelativeOrientation;
    StoreCachedPlacement(markerPosition - Tavik_Bone_Frame::Rotate(worldOrientation, stuckInChild), worldOrientation,
                         true);
    return true;
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_Sticky::Clone(Tavik_Animation* newParent) {
    return Tavik_AnimationAttachment_Animation::Clone(newParent);
}
