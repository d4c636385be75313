/*
 * Pulls a run of bones toward a target on top of the animated pose. A frame runs in a fixed order:
 * GetBoneDataFromAnim copies the pose into the links in world space, Solve bends the links, and
 * PushBoneDataToAnim blends the result back into the same tween store frames. Each link carries
 * both its animated and its solved placement, and the difference between the two is what child
 * chains inherit. A weight stepped at most once per frame number fades the whole effect in and
 * out, and the missing-data flag makes the later steps skip a chain whose bones could not be read.
 */
#include "engine/animation/Tavik_Animation_IK_Chain.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Bone_Frame.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS.h"

namespace {

// Floor for squared lengths, about 3.2e-8 as a length. Spans at or below it count as having no
// direction, so nothing is divided by them or normalised from them.
constexpr float kSquaredZeroLength = 1e-15f;
// RestoreLengths accepts this much error. Without a tolerance, rounding alone would report a
// correction on each pass and keep Solve iterating.
constexpr float kLengthTolerance = 1e-4f;
// Squared as well: an end link within 1e-5 of the target is left where it is.
constexpr float kAlreadyReachedSquared = 1e-10f;
// Beyond this quaternion dot product two rotations are close enough to interpolate linearly.
constexpr float kSlerpThreshold = 0.99945068f;
// How far a colliding link is held off the surface it hit.
constexpr float kCollisionClearance = 0.05f;
// The probe runs past the end of the segment because the clearance measured along a slanted
// segment grows as 0.05 / facing. A slack of 10 covers this down to a facing of 0.005.
constexpr float kCollisionProbeSlack = 10.0f;
// Squared sine of the angle between a segment and a surface normal below which the two count as parallel.
constexpr float kNoSwingSideSquared = 1e-6f;

// NaN fails both comparisons and comes back unchanged, which is why the angle code passes the
// result on to SafeAcos.
float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// acos of a cosine that rounding (or a degenerate triangle) may have pushed outside -1..1; NaN counts as 1.
float SafeAcos(float cosine) {
    if (std::isnan(cosine) || cosine >= 1.0f) {
        return 0.0f;
    }
    return cosine <= -1.0f ? 3.14159265f : std::acos(cosine);
}

// Takes the angle first, in radians, while FromAxisAngle takes the axis first. The axis is
// expected to be a unit vector, so callers normalise computed axes beforehand.
Tavik_Quat FromRotation(float angle, const Tavik_Vector_3& axis) {
    Tavik_Quat result;
    result.FromAxisAngle(axis, angle);
    return result;
}

Tavik_Quat RotationFromAToB(const Tavik_Vector_3& from, const Tavik_Vector_3& to) {
    Tavik_Quat result;
    result.RotationFromAToB(from, to);
    return result;
}

// Interpolates from toward goal, taking the short way round, and normalises.
Tavik_Quat Interpolate(const Tavik_Quat& from, Tavik_Quat goal, float t) {
    // q and -q are the same rotation. A negative dot means the goal is written on the far side, so
    // its sign is flipped; goal is taken by value for that reason.
    float dot = from.Dot(goal);
    if (dot < 0.0f) {
        goal.Set(-goal.x, -goal.y, -goal.z, -goal.w);
        dot = -dot;
    }
    // The linear weights stand when the rotations nearly agree, where the sine below would
    // approach 0 and the division would blow up. Normalising at the end repairs the slight loss of
    // length that linear mixing causes.
    float fromWeight = 1.0f - t;
    float goalWeight = t;
    if (dot < kSlerpThreshold) {
        const float angle = std::acos(dot);
        const float sine = std::sin(angle);
        fromWeight = std::sin((1.0f - t) * angle) / sine;
        goalWeight = std::sin(t * angle) / sine;
    }
    Tavik_Quat result(from.x * fromWeight + goal.x * goalWeight, from.y * fromWeight + goal.y * goalWeight,
                      from.z * fromWeight + goal.z * goalWeight, from.w * fromWeight + goal.w * goalWeight);
    result.Normalise();
    return result;
}

// The bones that both the skin and the tween store hold: the only indices the frames may be read at.
int UsableBones(const Tavik_Animation& instance) {
    const Tavik_Hierarchy_Skin* const skin = instance.GetSkin();
    const Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
    if (skin == nullptr || tween.m_pxOutputFrames == nullptr) {
        return 0;
    }
    const int tweenBones = static_cast<int>(tween.GetNumberOfBones());
    return skin->m_iNumBones < tweenBones ? skin->m_iNumBones : tweenBones;
}

// Also rejects -1, the index that marks a link without a bone or without a second bone.
bool BoneIsUsable(int bone, int usableBones) { return bone >= 0 && bone < usableBones; }

}  // namespace

// Links start with both bones at -1 and get their indices from SetBonesArrays; until then
// GetBoneDataFromAnim refuses the chain. If an allocation fails the chain is merely shorter, so
// m_uLinkCount is the count to rely on, not linkCount.
Tavik_Animation_IK_Chain::Tavik_Animation_IK_Chain(unsigned linkCount) {
    for (unsigned index = 0; index < linkCount; ++index) {
        Tavik_Animation_IK_Link* const link = new (std::nothrow) Tavik_Animation_IK_Link(-1, -1);
        if (link == nullptr) {
            break;
        }
        AppendLink(link);
    }
}

// Deletes the links, which the chain owns. Child chains are only linked by pointer and are left
// alone. The next pointer is read before the delete because it lives inside the link.
Tavik_Animation_IK_Chain::~Tavik_Animation_IK_Chain() {
    Tavik_Animation_IK_Link* link = m_pxFirstLink;
    while (link != nullptr) {
        Tavik_Animation_IK_Link* const next = link->m_pxNextLink;
        delete link;
        link = next;
    }
}

// Takes ownership of a non-null link and puts it at the tail. List order is bone order from the
// root outwards, which the length and orientation passes depend on.
void Tavik_Animation_IK_Chain::AppendLink(Tavik_Animation_IK_Link* link) {
    link->m_pxPrevLink = m_pxLastLink;
    link->m_pxNextLink = nullptr;
    if (m_pxLastLink != nullptr) {
        m_pxLastLink->m_pxNextLink = link;
    } else {
        m_pxFirstLink = link;
    }
    m_pxLastLink = link;
    ++m_uLinkCount;
}

// Walks from the root, so the cost grows with the index; an index past the end gives null.
Tavik_Animation_IK_Link* Tavik_Animation_IK_Chain::GetLink(unsigned index) const {
    Tavik_Animation_IK_Link* link = m_pxFirstLink;
    for (unsigned step = 0; link != nullptr && step < index; ++step) {
        link = link->m_pxNextLink;
    }
    return link;
}

// Keeps a pointer to the child rather than a copy, so the child must outlive this chain's use of
// it.
void Tavik_Animation_IK_Chain::AddChildChain(Tavik_Animation_IK_Chain& child) {
    AppendToList(m_pxFirstChildChain, child);
}

// The list is threaded through m_pxNextChain, so a chain can sit in one list at a time. The walk
// looks for the chain before appending: adding the last entry again would make it point to itself,
// and every later walk would never end.
void Tavik_Animation_IK_Chain::AppendToList(Tavik_Animation_IK_Chain*& first, Tavik_Animation_IK_Chain& chain) {
    Tavik_Animation_IK_Chain** slot = &first;
    while (*slot != nullptr) {
        if (*slot == &chain) {
            return;
        }
        slot = &(*slot)->m_pxNextChain;
    }
    chain.m_pxNextChain = nullptr;
    *slot = &chain;
}

Tavik_AVector3 Tavik_Animation_IK_Chain::GetBasePosition() const {
    return m_pxFirstLink != nullptr ? m_pxFirstLink->m_xPosition : Tavik_Animation_IK_Link::s_xNullVector;
}

// ---- Bones ---------------------------------------------------------------------------------------------------

void Tavik_Animation_IK_Chain::SetBonesArrays(const int* bones, const int* secondBones) {
    // The bones array must end in -1. The second array has no end test of its own, so it needs an
    // entry for each bone used; -1 there means the link has no second bone.
    if (bones == nullptr) {
        return;
    }
    if (m_pxFirstLink == nullptr) {
        for (int index = 0; bones[index] != -1; ++index) {
            Tavik_Animation_IK_Link* const link =
                new (std::nothrow) Tavik_Animation_IK_Link(bones[index], secondBones != nullptr ? secondBones[index] : -1);
            if (link == nullptr) {
                return;
            }
            AppendLink(link);
        }
        return;
    }
    // Existing links are relabelled in place. Surplus bones are ignored, surplus links keep their
    // old bones, and a null second array leaves the second bones as they were.
    int index = 0;
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr && bones[index] != -1;
         link = link->m_pxNextLink, ++index) {
        link->m_iBone = bones[index];
        if (secondBones != nullptr) {
            link->m_iSecondBone = secondBones[index];
        }
    }
}

bool Tavik_Animation_IK_Chain::GetBoneDataFromAnim(const Tavik_Animation& instance) {
    const Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
    const int usableBones = UsableBones(instance);
    // A positive count also proves that the skin and the output frames exist, so both can be
    // dereferenced further down.
    bool bonesUsable = usableBones > 0;
    for (const Tavik_Animation_IK_Link* link = m_pxFirstLink; bonesUsable && link != nullptr; link = link->m_pxNextLink) {
        // A skin from a file may hold fewer bones than the game's chain names: such a chain never reads or
        // writes the frames.
        bonesUsable = BoneIsUsable(link->m_iBone, usableBones);
    }
    if (!tween.HoldsPose() || !bonesUsable) {
        // With both weights at 0 the chain fades in from nothing once its bones can be read again,
        // instead of jumping back at its former strength. Returning here also leaves the child
        // chains unread.
        UpdateLerpTimer();
        m_fCurrentWeight = 0.0f;
        m_fTargetWeight = 0.0f;
        m_bBoneDataMissing = true;
        return false;
    }
    m_bBoneDataMissing = false;
    // The weight must step before the target goes back to 1. If Solve found no target last frame
    // it left the target weight at 0, and this step follows that. Raising the target first would
    // make a chain that fails every frame fade in instead of out.
    UpdateLerpTimer();
    m_fTargetWeight = 1.0f;
    m_xOrigin = instance.m_xPosition;
    m_xInstanceOrientation = instance.m_xOrientation;
    m_xInverseInstanceOrientation = instance.m_xOrientation.Conjugate();
    m_fTotalLength = 0.0f;

    const Tavik_Hierarchy_Skin& skin = *instance.GetSkin();
    const bool worldSpace = tween.BonesInWorldSpace();
    // Brings each bone into world space by the cheapest route: as stored when the frames are
    // already in world space, composed onto the previous link when that link is the bone's direct
    // parent, and otherwise through GetBoneLocation. Parents must come first for the composed
    // case.
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
        const Tavik_Hierarchy_Bone_RestFrame& frame = tween.m_pxOutputFrames[link->m_iBone];
        const int parent = skin.m_piParentIndices != nullptr ? skin.m_piParentIndices[link->m_iBone] : -1;
        if (link == m_pxLastLink) {
            m_fEndHeight = frame.m_xPos.y;
        }
        Tavik_Vector_3 position;
        Tavik_Quat orientation;
        const Tavik_Animation_IK_Link* const previous = link->m_pxPrevLink;
        if (worldSpace) {
            position = frame.m_xPos;
            orientation = frame.m_xOri;
        } else if (previous != nullptr && link->m_iBone > 0 && previous->m_iBone == parent) {
            position = previous->m_xAnimPosition + previous->m_xAnimOrientation.Rotate(frame.m_xPos);
            orientation = previous->m_xAnimOrientation * frame.m_xOri;
        } else {
            Tavik_Matrix_3x3 matrix;
            instance.GetBoneLocation(link->m_iBone, &position, &matrix, true);
            orientation = Tavik_Bone_Frame::QuatFromMatrix(matrix);
        }
        link->m_xAnimPosition = position;
        link->m_xAnimOrientation = orientation;
        link->SetPosition(position, false);
        link->SetQuat(orientation, false);
        // The first link records the orientation of whatever lies above it, which
        // PushBoneDataToAnim needs to turn the solved root back into a parent-relative rotation.
        // Each later link instead stores its distance from the previous one in that previous link,
        // so m_fLength is the segment leading to the next link.
        if (previous == nullptr) {
            Tavik_Matrix_3x3 parentMatrix;
            // A root bone has no parent: the instance's own orientation stands in for it.
            if (link->m_iBone > 0 && instance.GetBoneLocation(parent, nullptr, &parentMatrix, true)) {
                m_xBaseOrientation = Tavik_Bone_Frame::QuatFromMatrix(parentMatrix);
            } else {
                m_xBaseOrientation = worldSpace ? Tavik_Quat() : instance.m_xOrientation;
            }
        } else {
            link->m_pxPrevLink->m_fLength = (position - previous->m_xPosition).Length();
            m_fTotalLength += link->m_pxPrevLink->m_fLength;
        }
    }

    bool allChildren = true;
    for (Tavik_Animation_IK_Chain* child = m_pxFirstChildChain; child != nullptr; child = child->m_pxNextChain) {
        // The call stands to the left of && so that the remaining children are still read after
        // one has failed.
        allChildren = child->GetBoneDataFromAnim(instance) && allChildren;
    }
    return allChildren;
}

bool Tavik_Animation_IK_Chain::PushBoneDataToAnim(Tavik_Animation& instance, float strength) {
    if (!IsActive() || m_bBoneDataMissing) {
        return false;
    }
    Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
    const int usableBones = UsableBones(instance);
    const bool worldSpace = tween.BonesInWorldSpace();
    // The chain's own fade multiplied by the caller's strength: a fade of 0.5 at strength 0.5
    // moves each bone a quarter of the way to its solved rotation.
    const float weight = m_fCurrentWeight * strength;
    Tavik_Quat parent = m_xBaseOrientation;
    for (const Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
        // Frames that are not in world space hold rotations relative to the parent, so the solved
        // world rotation is stripped of the parent's. The solved parent is used, not the blended
        // one, and it is advanced before an unusable bone can be skipped.
        const Tavik_Quat goal = worldSpace ? link->m_xOrientation : parent.Conjugate() * link->m_xOrientation;
        parent = link->m_xOrientation;
        if (!BoneIsUsable(link->m_iBone, usableBones)) {
            continue;
        }
        Tavik_Quat& current = tween.m_pxOutputFrames[link->m_iBone].m_xOri;
        const Tavik_Quat before = current;
        current = Interpolate(before, goal, weight);
        // The second bone receives the same turn that the blend just gave the main bone, the new
        // rotation times the inverse of the old, and keeps whatever offset it had from it.
        if (BoneIsUsable(link->m_iSecondBone, usableBones)) {
            Tavik_Quat& second = tween.m_pxOutputFrames[link->m_iSecondBone].m_xOri;
            second = (current * before.Conjugate()) * second;
        }
    }
    bool allChildren = true;
    for (Tavik_Animation_IK_Chain* child = m_pxFirstChildChain; child != nullptr; child = child->m_pxNextChain) {
        allChildren = child->PushBoneDataToAnim(instance, strength) && allChildren;
    }
    return allChildren;
}

// ---- Weight --------------------------------------------------------------------------------------------------

void Tavik_Animation_IK_Chain::UpdateLerpTimer() {
    // Many methods call this, so the frame stamp limits the fade to one step per frame. The
    // disabled flag overrides the target with 0.
    if (m_uLerpFrameStamp == Tavik_Timers::s_uFrameNumber) {
        return;
    }
    const float goal = (m_uFlags & FLAG_DISABLED) != 0 ? 0.0f : m_fTargetWeight;
    if (m_fCurrentWeight != goal) {
        const float step = LERP_RATE * Tavik_Timers::s_fGameTime;
        if (m_fCurrentWeight < goal) {
            // The step is cut off at the goal: with a step of 0.1, a weight of 0.95 heading for 1
            // lands on 1 and not on 1.05. This lets the comparison above settle.
            m_fCurrentWeight = m_fCurrentWeight + step < goal ? m_fCurrentWeight + step : goal;
        } else {
            m_fCurrentWeight = m_fCurrentWeight - step > goal ? m_fCurrentWeight - step : goal;
        }
    }
    m_uLerpFrameStamp = Tavik_Timers::s_uFrameNumber;
}

void Tavik_Animation_IK_Chain::SetTargetLerp(float weight, bool immediate) {
    // Takes this frame's step toward the old target first; otherwise a later update in the same
    // frame would apply it to the new one.
    UpdateLerpTimer();
    m_fTargetWeight = weight;
    if (immediate) {
        m_fCurrentWeight = weight;
    }
}

void Tavik_Animation_IK_Chain::Disable(bool immediate) { SetTargetLerp(0.0f, immediate); }

// A chain that is fading out still counts as active while its weight is above 0, so it goes on
// solving until the fade ends. The disabled flag cuts it off at once whatever the weight.
bool Tavik_Animation_IK_Chain::IsActive() {
    if ((m_uFlags & FLAG_DISABLED) != 0) {
        return false;
    }
    if (m_fTargetWeight > 0.0f) {
        return true;
    }
    UpdateLerpTimer();
    return m_fCurrentWeight > 0.0f;
}

bool Tavik_Animation_IK_Chain::GetTarget(Tavik_AVector3* position, Tavik_Quat* orientation, bool recalculate) {
    // The target is worked out once per frame unless the caller insists. The outputs are written
    // even when the calculation failed, so the return value must be checked before they are used.
    if (m_uTargetFrameStamp != Tavik_Timers::s_uFrameNumber || recalculate) {
        if (CalculateTarget()) {
            m_uFlags |= FLAG_TARGET_VALID;
        } else {
            m_uFlags &= ~FLAG_TARGET_VALID;
        }
        m_uTargetFrameStamp = Tavik_Timers::s_uFrameNumber;
    }
    if (position != nullptr) {
        *position = m_xTargetPosition;
    }
    if (orientation != nullptr) {
        *orientation = m_xTargetOrientation;
    }
    return (m_uFlags & FLAG_TARGET_VALID) != 0;
}

// ---- Solving -------------------------------------------------------------------------------------------------

bool Tavik_Animation_IK_Chain::SolveInitFunction() {
    // Restarts from the animated pose each time, so the solve does not build on last frame's
    // result. MoveEverything must therefore shift the animated placements too, or a child chain's
    // move would be lost here.
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
        link->SetPosition(link->m_xAnimPosition, false);
        link->SetQuat(link->m_xAnimOrientation, false);
    }
    return true;
}

bool Tavik_Animation_IK_Chain::SolveLoopFunction() { return false; }

// Damps jitter by mixing each solved position with last frame's result carried along by the
// animation's own movement. A frame rate of 30 gives a share of 0.3 to that prediction, and 50 or
// more gives the limit of 0.5. The first link is never smoothed, and links whose history is null
// are skipped.
bool Tavik_Animation_IK_Chain::SolveEndFunction() {
    const float smoothing = Clamp(0.01f * Tavik_Timers::s_fFrameRate, 0.0f, 0.5f);
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
        if (link != m_pxFirstLink && !Tavik_Animation_IK_Link::IsNull(link->m_xPrevPosition) &&
            !Tavik_Animation_IK_Link::IsNull(link->m_xPrevAnimPosition)) {
            const Tavik_Vector_3 predicted = link->m_xPrevPosition + (link->m_xAnimPosition - link->m_xPrevAnimPosition);
            link->SetPosition(link->m_xPosition * (1.0f - smoothing) + predicted * smoothing, true);
        }
    }
    // History is stored in a second pass because smoothing one link with propagation can still
    // move the links after it.
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
        link->m_xPrevPosition = link->m_xPosition;
        link->m_xPrevAnimPosition = link->m_xAnimPosition;
        link->m_xPrevAnimOrientation = link->m_xAnimOrientation;
    }
    return true;
}

// Brings each segment back to the length measured from the animation, working outwards from the
// root. With a length of 0.5 and a span of (0.4, 0, 0), the scale is 1.25 and everything from the
// next link on shifts by (0.1, 0, 0). Returns whether anything moved, which makes Solve run
// another pass.
bool Tavik_Animation_IK_Chain::RestoreLengths() {
    bool corrected = false;
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
        Tavik_Animation_IK_Link* const next = link->m_pxNextLink;
        if (next == nullptr) {
            break;
        }
        const Tavik_Vector_3 span = next->m_xPosition - link->m_xPosition;
        const float squared = span.LengthSquared();
        const float distance = squared <= kSquaredZeroLength ? 0.0f : std::sqrt(squared);
        if (std::fabs(link->m_fLength - distance) <= kLengthTolerance || distance == 0.0f) {
            // Two coincident links give no direction to restore along.
            continue;
        }
        // A propagated SetPosition keeps the distance it finds, so the correction moves the next link along
        // the span itself and carries the rest of the chain with it, each keeping its own length.
        const Tavik_Vector_3 shift = span * (link->m_fLength / distance) - span;
        for (Tavik_Animation_IK_Link* moved = next; moved != nullptr; moved = moved->m_pxNextLink) {
            moved->m_xPosition = moved->m_xPosition + shift;
        }
        corrected = true;
    }
    return corrected;
}

bool Tavik_Animation_IK_Chain::Solve() {
    if (!IsActive() || m_bBoneDataMissing) {
        // Clearing the history stops SolveEndFunction from blending with a stale position when the
        // chain becomes active again.
        for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
            link->m_xPosition = Tavik_Animation_IK_Link::s_xNullVector;
            link->m_xPrevPosition = Tavik_Animation_IK_Link::s_xNullVector;
        }
        return false;
    }
    if (m_uLinkCount < 3) {
        return false;
    }
    bool ok = SolveInitFunction();
    bool changed = true;
    // Collision, angular limits and length repair can each pull the end off the target, so a pass
    // that changed something is followed by another, up to the iteration limit. A failed
    // SolveChain alone does not cause a repeat.
    for (int iteration = 0; changed && iteration < MAX_SOLVE_ITERATIONS; ++iteration) {
        changed = false;
        ok = SolveChain() && ok;
        if (SolveLoopFunction()) {
            changed = true;
        }
        if (CollideNodesWithEnvironment()) {
            changed = true;
        }
        if ((m_uFlags & FLAG_CONSTRAINED) != 0) {
            for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != m_pxLastLink; link = link->m_pxNextLink) {
                if (link->SatisfyAngularConstraints()) {
                    changed = true;
                }
            }
            if (RestoreLengths()) {
                changed = true;
            }
        }
    }
    // Children follow the parent's final end link, so they wait until the loop has settled. They
    // run before the parent's smoothing.
    SolveChildChains();
    ok = SolveEndFunction() && ok;
    // Smoothing mixes positions from two frames and can change the distances between links, so the
    // lengths are restored once more.
    if ((m_uFlags & FLAG_CONSTRAINED) != 0) {
        RestoreLengths();
    }
    return ok;
}

// Closed-form solution for exactly three links: root, middle and end form a triangle whose sides
// are the two lengths and the distance to the target. The root is aimed, twisted and bent, then
// the middle is turned by the remaining angle.
bool Tavik_Animation_IK_Chain::SolveChain() {
    if (m_uLinkCount != 3) {
        return false;
    }
    Tavik_Animation_IK_Link& root = *m_pxFirstLink;
    Tavik_Animation_IK_Link& middle = *root.m_pxNextLink;
    Tavik_Animation_IK_Link& end = *m_pxLastLink;
    const float rootLength = root.m_fLength;
    const float middleLength = middle.m_fLength;

    Tavik_AVector3 target;
    Tavik_Quat targetOrientation;
    if (!GetTarget(&target, &targetOrientation, true)) {
        // Without a target the weight fades out gradually; the limb does not snap back to the
        // animation.
        Disable(false);
        return false;
    }
    bool result = true;
    if ((target - end.m_xPosition).LengthSquared() >= kAlreadyReachedSquared) {
        const Tavik_Vector_3 base = root.m_xPosition;
        Tavik_Vector_3 direction = target - base;
        float distance = direction.Length();
        // A target exactly on the root gives no direction to aim along.
        if (distance == 0.0f) {
            return false;
        }
        direction = direction / distance;

        // The limb stops short of full stretch unless the animation itself reaches further.
        const float fullStretch = rootLength + middleLength - m_fReachMargin;
        float reachSquared = fullStretch * fullStretch;
        const float animatedReachSquared = (end.m_xAnimPosition - base).LengthSquared();
        if (animatedReachSquared > reachSquared) {
            reachSquared = animatedReachSquared;
        }
        // An unreachable target is approached along the same line and reported as false. With
        // lengths 0.5 and 0.5, a margin of 0.1 and an animated reach of 0.95, a target at 1.2 is
        // solved as if it were at 0.95.
        if (distance * distance > reachSquared) {
            distance = std::sqrt(reachSquared);
            result = false;
        }

        // The bend hint: the pole, or the current knee direction carried onto the new limb line.
        Tavik_Vector_3 hint;
        if (m_xPoleVector.LengthSquared() != 0.0f) {
            hint = m_xInstanceOrientation.Rotate(m_xPoleVector);
        } else {
            const Tavik_Vector_3 knee = (middle.m_xPosition - base).Normalised();
            const Tavik_Vector_3 limb = (end.m_xPosition - base).Normalised();
            hint = (knee - limb * knee.Dot(limb)).Normalised();
            // A straight limb has no knee direction and a reversed one no single turn axis: the hint stays
            // as it is (or zero), which leaves the twist at 0 rather than making NaNs.
            const Tavik_Vector_3 turnAxis = limb.Cross(direction);
            if (turnAxis.LengthSquared() > kSquaredZeroLength) {
                hint = FromRotation(SafeAcos(Clamp(direction.Dot(limb), -1.0f, 1.0f)), turnAxis.Normalised()).Rotate(hint);
            }
        }

        // Three rotations build the root, applied right to left: bend tilts the segment off the
        // limb line, twist spins it about the roll axis, and aim lays the roll axis on the target
        // direction. The angle is the law of cosines: lengths 3 and 4 at distance 5 give a cosine
        // of 18 / 30 = 0.6, about 53 degrees.
        const Tavik_Quat aim = RotationFromAToB(root.m_xRollAxis, direction);
        const float rootDenominator = 2.0f * rootLength * distance;
        const float rootAngle =
            rootDenominator > 0.0f
                ? SafeAcos(Clamp((rootLength * rootLength + distance * distance - middleLength * middleLength) /
                                     rootDenominator, -1.0f, 1.0f))
                : 0.0f;
        const Tavik_Quat bend = FromRotation(-rootAngle, middle.m_xBendAxis);

        // This is the side toward which the bend pushes the middle joint before any twist. The
        // twist is the angle from there to the pole, once the hint has been flattened
        // perpendicular to the limb line.
        const Tavik_Vector_3 bendSide = aim.Rotate(root.m_xRollAxis.Cross(middle.m_xBendAxis));
        const Tavik_Vector_3 pole = (hint - direction * direction.Dot(hint)).Normalised();
        Tavik_Vector_3 twistAxis;
        float twistAngle = RotationFromAToB(bendSide, pole).ToRotation(twistAxis);
        // The axis may come back pointing against the limb line; the angle then changes sign
        // because the twist is applied about the roll axis.
        if (twistAxis.Dot(direction) < 0.0f) {
            twistAngle = -twistAngle;
        }
        const Tavik_Quat twist = FromRotation(twistAngle, root.m_xRollAxis);

        const Tavik_Quat rootOrientation = aim * twist * bend;
        root.SetQuat(rootOrientation, true);

        const float middleDenominator = 2.0f * rootLength * middleLength;
        // The negated cosine gives the turn away from a straight limb, not the inner angle of the
        // triangle. For 3, 4 and 5 the cosine is 0 and the turn is 90 degrees; a straight limb
        // gives 0.
        const float middleAngle =
            middleDenominator > 0.0f
                ? SafeAcos(Clamp(-(rootLength * rootLength + middleLength * middleLength - distance * distance) /
                                     middleDenominator, -1.0f, 1.0f))
                : 0.0f;
        const Tavik_Quat middleTurn =
            FromRotation(middleAngle, middle.m_xBendAxis) * RotationFromAToB(middle.m_xRollAxis, root.m_xRollAxis);
        middle.SetQuat(rootOrientation * middleTurn, true);
    }
    // The target orientation acts as a turn on top of the animated end orientation, so an identity
    // target keeps the animated one. It is applied even when the position was already reached.
    end.SetQuat(targetOrientation * end.m_xAnimOrientation, true);
    return result;
}

bool Tavik_Animation_IK_Chain::SolveChildChains() {
    if (m_pxFirstChildChain == nullptr) {
        return true;
    }
    const Tavik_Animation_IK_Link& last = *m_pxLastLink;
    // The offset and turn that solving gave the last link relative to its animated placement.
    // Applying both to a child keeps it attached the way the animation had it.
    const Tavik_AVector3 offset = last.m_xPosition - last.m_xAnimPosition;
    const Tavik_Quat rotation = last.m_xOrientation * last.m_xAnimOrientation.Conjugate();
    bool allSolved = true;
    for (Tavik_Animation_IK_Chain* child = m_pxFirstChildChain; child != nullptr; child = child->m_pxNextChain) {
        child->MoveEverything(offset, rotation, last.m_xPosition);
        // Drops any target the child worked out earlier this frame, since it was based on the
        // position before the move.
        child->m_uTargetFrameStamp = 0;
        allSolved = child->Solve() && allSolved;
    }
    return allSolved;
}

// Tests each segment from the previous link outwards. The root itself is not moved, and since
// links are handled in order, each probe starts from an already corrected position.
bool Tavik_Animation_IK_Chain::CollideNodesWithEnvironment() {
    if ((m_uFlags & FLAG_COLLIDE) == 0 || m_pxFirstLink == nullptr) {
        return false;
    }
    bool moved = false;
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink->m_pxNextLink; link != nullptr; link = link->m_pxNextLink) {
        const Tavik_Vector_3 from = link->m_pxPrevLink->m_xPosition;
        Tavik_Vector_3 direction = link->m_xPosition - from;
        const float squared = direction.LengthSquared();
        if (squared <= kSquaredZeroLength) {
            continue;
        }
        const float length = std::sqrt(squared);
        direction = direction / length;

        Tavik_LOS_InputData probe;
        probe.Initialise(from, direction, Tavik_LOS_InputData::NO_GUID, length + kCollisionProbeSlack);
        const Tavik_LOS_OutputData hit = *Tavik_LOS::TestAgainstEnvironment(probe);
        if (!hit.m_bHitEnvironment) {
            continue;
        }
        // Cosine between the segment and the line straight into the surface. Dividing the
        // clearance by it turns a gap measured perpendicular to the surface into one along the
        // segment: at 0.5, the 0.05 becomes 0.1.
        const float facing = -hit.m_xNormal.Dot(direction);
        if (facing == 0.0f) {
            continue;
        }
        const float reach = length + kCollisionClearance / facing;
        if (hit.m_fDistance >= reach) {
            continue;
        }
        // Swing the segment off the surface just far enough that its end keeps the clearance.
        const float share = (reach - hit.m_fDistance) / length;
        const float angle = SafeAcos(Clamp(1.0f - share, 0.0f, 1.0f));
        const Tavik_Vector_3 swing = direction.Cross(hit.m_xNormal);
        if (swing.LengthSquared() <= kNoSwingSideSquared) {
            // Straight into the surface: no side to swing toward (a zero axis would only shrink the segment,
            // and rounding noise would pick a side at random).
            continue;
        }
        const Tavik_Vector_3 axis = swing.Normalised();
        const Tavik_Vector_3 newEnd = from + FromRotation(angle, axis).Rotate(direction * length);
        link->SetPosition(newEnd, true);
        moved = true;
    }
    return moved;
}

void Tavik_Animation_IK_Chain::MoveEverything(const Tavik_AVector3& offset, const Tavik_Quat& rotation,
                                              const Tavik_AVector3& pivot) {
    // w is the cosine of half the angle, so turns below roughly 16 degrees are treated as a plain
    // shift and orientations stay untouched. The absolute value is needed because q and -q are the
    // same rotation.
    if (std::fabs(rotation.w) >= 0.99f) {
        m_xOrigin = m_xOrigin + offset;
        for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
            link->SetPosition(link->m_xPosition + offset, false);
            link->m_xAnimPosition = link->m_xAnimPosition + offset;
        }
        return;
    }
    // Shifts first, then turns about the pivot. The parent's animated end position plus the offset
    // is the pivot itself, so that point lands exactly on the solved end and everything else
    // swings around it.
    const auto place = [&](const Tavik_Vector_3& point) -> Tavik_Vector_3 {
        return pivot + rotation.Rotate(point + offset - pivot);
    };
    m_xOrigin = place(m_xOrigin);
    // The bone above the child has turned as well, so the base must follow for the conversion back
    // to parent-relative rotations to come out right.
    m_xBaseOrientation = rotation * m_xBaseOrientation;
    for (Tavik_Animation_IK_Link* link = m_pxFirstLink; link != nullptr; link = link->m_pxNextLink) {
        link->SetPosition(place(link->m_xPosition), false);
        link->m_xAnimPosition = place(link->m_xAnimPosition);
        link->SetQuat(rotation * link->m_xOrientation, false);
        link->m_xAnimOrientation = rotation * link->m_xAnimOrientation;
    }
}
