/*
 * Swings the tail of a bone chain rigidly when one joint moves, turns or hits an angle limit. Each
 * such change is reduced to a single world-space turn about a joint, which a shared helper applies
 * to the links after that joint by following their next pointers. Rotation keeps the distances
 * between joints, so only the non-propagating position write can alter a bone's length.
 */
#include "engine/animation/Tavik_Animation_IK_Link.h"

#include <cmath>

const Tavik_AVector3 Tavik_Animation_IK_Link::s_xNullVector(1e30f, 1e30f, 1e30f);

namespace {

// Repeated products drift from unit length, and the conjugates below serve as inverses only for
// unit quaternions.
Tavik_Quat Normalised(Tavik_Quat quat) {
    quat.Normalise();
    return quat;
}

// Turns this link and every one after it rigidly about the pivot.
void TurnLinksAbout(Tavik_Animation_IK_Link* first, const Tavik_Quat& turn, const Tavik_Vector_3& pivot) {
    for (Tavik_Animation_IK_Link* link = first; link != nullptr; link = link->m_pxNextLink) {
        link->m_xPosition = pivot + turn.Rotate(link->m_xPosition - pivot);
        link->m_xOrientation = Normalised(turn * link->m_xOrientation);
    }
}

}  // namespace

Tavik_Animation_IK_Link::Tavik_Animation_IK_Link(int bone, int secondBone)
    : m_xPosition(s_xNullVector),
      m_xAnimPosition(s_xNullVector),
      m_xPrevPosition(s_xNullVector),
      m_xPrevAnimPosition(s_xNullVector),
      m_iBone(bone),
      m_iSecondBone(secondBone) {}

void Tavik_Animation_IK_Link::SetPosition(const Tavik_AVector3& position, bool propagate) {
    if (!propagate || m_pxPrevLink == nullptr) {
        m_xPosition = position;
        return;
    }
    // The previous link aims at the new point; the distance to it is kept, so a link never stretches here.
    // Coincident points normalise to zero and give the identity turn rather than a NaN.
    const Tavik_Vector_3 pivot = m_pxPrevLink->m_xPosition;
    Tavik_Quat turn;
    // With the pivot at the origin, a link at (2,0,0) sent to (0,5,0) ends at (0,2,0): direction
    // is taken from the request, length from the old position.
    turn.RotationFromAToB((m_xPosition - pivot).Normalised(), (position - pivot).Normalised());
    m_pxPrevLink->m_xOrientation = Normalised(turn * m_pxPrevLink->m_xOrientation);
    TurnLinksAbout(this, turn, pivot);
}

void Tavik_Animation_IK_Link::SetQuat(const Tavik_Quat& orientation, bool propagate) {
    if (!propagate) {
        m_xOrientation = orientation;
        return;
    }
    // The change must be taken before the old orientation is overwritten; multiplying on the left
    // makes it a world-space turn.
    const Tavik_Quat change = orientation * m_xOrientation.Conjugate();
    TurnLinksAbout(m_pxNextLink, change, m_xPosition);
    m_xOrientation = Normalised(orientation);
}

bool Tavik_Animation_IK_Link::SatisfyAngularConstraints() {
    const float x = m_xOrientation.x;
    const float y = m_xOrientation.y;
    const float z = m_xOrientation.z;
    const float w = m_xOrientation.w;
    const float halfPi = 1.57079633f;
    const float sinX = 2.0f * (w * x - y * z);
    float angles[3];
    // Rounding can push the sine just past 1, where asin would return NaN.
    angles[0] = sinX <= -1.0f ? -halfPi : (sinX >= 1.0f ? halfPi : std::asin(sinX));
    angles[1] = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    angles[2] = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));

    bool clamped = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] < m_afMinAngles[axis]) {
            angles[axis] = m_afMinAngles[axis];
            clamped = true;
        } else if (angles[axis] > m_afMaxAngles[axis]) {
            angles[axis] = m_afMaxAngles[axis];
            clamped = true;
        }
    }
    // An orientation within its limits is left untouched, so rebuilding it adds no rounding error.
    if (!clamped) {
        return false;
    }
    const Tavik_Quat aboutX(std::sin(0.5f * angles[0]), 0.0f, 0.0f, std::cos(0.5f * angles[0]));
    const Tavik_Quat aboutY(0.0f, std::sin(0.5f * angles[1]), 0.0f, std::cos(0.5f * angles[1]));
    const Tavik_Quat aboutZ(0.0f, 0.0f, std::sin(0.5f * angles[2]), std::cos(0.5f * angles[2]));
    // The product order must match the angle extraction above. With Y and Z at zero, an X of 0.8
    // limited to 0.5 turns the following links back by 0.3.
    const Tavik_Quat limited = aboutY * aboutX * aboutZ;
    TurnLinksAbout(m_pxNextLink, limited * m_xOrientation.Conjugate(), m_xPosition);
    m_xOrientation = limited;
    return true;
}
