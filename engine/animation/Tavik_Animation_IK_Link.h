// One bone of an inverse-kinematics chain: where the animation put it, where the solve puts it, and last
// frame's answers for smoothing. Links are made, joined and deleted by their chain.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_AVector3.h"
#include "engine/core/Tavik_Quat.h"

class Tavik_Animation_IK_Link {
public:
    // What unset positions hold; any position whose x exceeds 1e20 counts as unset.
    static const Tavik_AVector3 s_xNullVector;
    static bool IsNull(const Tavik_Vector_3& position) { return position.x > 1e20f; }

    Tavik_Animation_IK_Link(int bone, int secondBone);
    Tavik_Animation_IK_Link(const Tavik_Animation_IK_Link&) = delete;
    Tavik_Animation_IK_Link& operator=(const Tavik_Animation_IK_Link&) = delete;

    // With propagate, the previous link turns to point at the new position and this link and everything
    // after it swing rigidly about the previous link's position; without, only this position changes.
    void SetPosition(const Tavik_AVector3& position, bool propagate);
    // With propagate, every following link turns about this link's position by the change.
    void SetQuat(const Tavik_Quat& orientation, bool propagate);
    // Clamps the world-space Euler angles (X, Y, Z) into the limits, carrying the following links along;
    // true when a limit was applied.
    bool SatisfyAngularConstraints();

    const Tavik_AVector3& GetPosition() const { return m_xPosition; }
    const Tavik_AVector3& GetAnimPosition() const { return m_xAnimPosition; }
    const Tavik_Quat& GetQuat() const { return m_xOrientation; }
    const Tavik_Quat& GetAnimQuat() const { return m_xAnimOrientation; }
    const Tavik_AVector3& GetRollAxis() const { return m_xRollAxis; }
    const Tavik_AVector3& GetBendAxis() const { return m_xBendAxis; }
    float GetLength() const { return m_fLength; }
    Tavik_Animation_IK_Link* GetNextLink() const { return m_pxNextLink; }
    Tavik_Animation_IK_Link* GetPrevLink() const { return m_pxPrevLink; }

    Tavik_AVector3 m_xPosition;            // solved, world space
    Tavik_AVector3 m_xAnimPosition;        // as the animation gives it
    Tavik_AVector3 m_xPrevPosition;        // solved, last frame
    Tavik_AVector3 m_xPrevAnimPosition;    // animated, last frame
    Tavik_AVector3 m_xBendAxis{0.0f, 1.0f, 0.0f};  // local axis the limb bends about
    Tavik_AVector3 m_xRollAxis{1.0f, 0.0f, 0.0f};  // local axis along the bone
    Tavik_Quat m_xOrientation;
    Tavik_Quat m_xAnimOrientation;
    Tavik_Quat m_xPrevAnimOrientation;
    int m_iBone = -1;
    int m_iSecondBone = -1;  // a further bone that takes the same correction; -1 none
    float m_fLength = 0.0f;  // to the next link, measured from the animation
    float m_afMinAngles[3] = {-1e30f, -1e30f, -1e30f};
    float m_afMaxAngles[3] = {1e30f, 1e30f, 1e30f};
    Tavik_Animation_IK_Link* m_pxPrevLink = nullptr;
    Tavik_Animation_IK_Link* m_pxNextLink = nullptr;
};
