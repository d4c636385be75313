/*
 * Simulates a ragdoll as point nodes whose motion is the difference between their current and
 * previous positions. InitialiseFromPositions comes first: it allocates the nodes, takes the rest
 * lengths and keeps a pointer to the description, which must outlive its use here. Update carries
 * the nodes on and then repeats links, contacts, level collision and angular limits, which correct
 * the same positions in turn. CheckSleepiness measures the motion that a step leaves behind, so it
 * belongs after Update. Sleep gives up contacts and cached faces.
 */
#include "engine/physics/Tavik_Physics_Ragdoll.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_MemoryManagement_System.h"
#include "engine/physics/Tavik_Dynamics_System_Internal.h"
#include "engine/physics/Tavik_Physics_Contact.h"
#include "engine/physics/Tavik_Physics_Ragdoll_Description.h"
#include "engine/physics/Tavik_Physics_System.h"

// A displacement added to the nodes in each step, not an acceleration: Update applies no time
// factor to it. Node 0 receives it twice.
Tavik_Vector_3 g_xRagdollForceEffect;

namespace {

// Lengths at or below the tiny squared size count as 0, so tiny vectors never divide into NaNs.
using tavik_dynamics::kTinyLengthSquared;
using tavik_dynamics::SafeLength;
using tavik_dynamics::UnitOrUnchanged;

constexpr float kEmptyMinimum = 1.0e30f;
constexpr float kEmptyMaximum = -1.0e30f;

// Sets bClamped when the value had to change but never clears it, so one flag can gather the
// results of several calls. The caller must start it at false.
float Clamp(float fValue, float fMinimum, float fMaximum, bool& bClamped) {
    if (fValue < fMinimum) {
        bClamped = true;
        return fMinimum;
    }
    if (fValue > fMaximum) {
        bClamped = true;
        return fMaximum;
    }
    return fValue;
}

}  // namespace

// ---- Node -----------------------------------------------------------------------------------------------

Tavik_Physics_Ragdoll_Node::~Tavik_Physics_Ragdoll_Node() { DestroyContacts(); }

uint32_t Tavik_Physics_Ragdoll_Node::GetNumberOfContacts() const {
    uint32_t uCount = 0;
    for (const Tavik_Physics_Contact* pxContact = m_pxContacts; pxContact != nullptr; pxContact = pxContact->m_pxNext) {
        ++uCount;
    }
    return uCount;
}

// Links the contact in at the head and makes the node its owner, so it goes back to the pool
// through RemoveContact or DestroyContacts. The contact must not be null or already in a list.
void Tavik_Physics_Ragdoll_Node::AddContact(Tavik_Physics_Contact* pxContact) {
    pxContact->m_pxPrevious = nullptr;
    pxContact->m_pxNext = m_pxContacts;
    if (m_pxContacts != nullptr) {
        m_pxContacts->m_pxPrevious = pxContact;
    }
    m_pxContacts = pxContact;
}

// The neighbours are joined before Destroy, because the contact's links cannot be read afterwards.
// A contact without a previous one is taken to be this node's head, so it must belong to this
// node; otherwise the node's own list would be replaced.
void Tavik_Physics_Ragdoll_Node::RemoveContact(Tavik_Physics_Contact* pxContact) {
    if (pxContact->m_pxPrevious != nullptr) {
        pxContact->m_pxPrevious->m_pxNext = pxContact->m_pxNext;
    } else {
        m_pxContacts = pxContact->m_pxNext;
    }
    if (pxContact->m_pxNext != nullptr) {
        pxContact->m_pxNext->m_pxPrevious = pxContact->m_pxPrevious;
    }
    Tavik_Physics_Contact::Destroy(pxContact);
}

void Tavik_Physics_Ragdoll_Node::DestroyContacts() {
    while (m_pxContacts != nullptr) {
        Tavik_Physics_Contact* pxNext = m_pxContacts->m_pxNext;
        Tavik_Physics_Contact::Destroy(m_pxContacts);
        m_pxContacts = pxNext;
    }
}

// ---- Storage --------------------------------------------------------------------------------------------

Tavik_Physics_Ragdoll::Tavik_Physics_Ragdoll() {
    m_xEnvironmentCache.PruneCache();
    m_xEnvironmentCache.Reset();
}

Tavik_Physics_Ragdoll::~Tavik_Physics_Ragdoll() { Release(); }

// Works all or nothing: the members are set only after the allocations have succeeded, so a
// failure leaves the ragdoll empty. A node count of zero is refused, while zero rest lengths are
// accepted and leave that pointer null.
bool Tavik_Physics_Ragdoll::CreateArrays(uint32_t uNodeCount, uint32_t uRestLengthCount) {
    Release();
    if (uNodeCount == 0) {
        return false;
    }
    void* pNodes = Tavik_Malloc(sizeof(Tavik_Physics_Ragdoll_Node) * uNodeCount);
    void* pRestPose = Tavik_Malloc(sizeof(Tavik_Physics_Ragdoll_RestPose) * uNodeCount);
    void* pRestLengths = uRestLengthCount > 0 ? Tavik_Malloc(sizeof(float) * uRestLengthCount) : nullptr;
    if (pNodes == nullptr || pRestPose == nullptr || (uRestLengthCount > 0 && pRestLengths == nullptr)) {
        Tavik_Free(pNodes);
        Tavik_Free(pRestPose);
        Tavik_Free(pRestLengths);
        return false;
    }
    m_pxNodes = static_cast<Tavik_Physics_Ragdoll_Node*>(pNodes);
    m_pxRestPose = static_cast<Tavik_Physics_Ragdoll_RestPose*>(pRestPose);
    m_pfRestLengths = static_cast<float*>(pRestLengths);
    for (uint32_t uNode = 0; uNode < uNodeCount; ++uNode) {
        // The memory is raw, so the objects are constructed in place. Release runs the matching
        // node destructors, which return the contacts to the pool.
        new (&m_pxNodes[uNode]) Tavik_Physics_Ragdoll_Node;
        new (&m_pxRestPose[uNode]) Tavik_Physics_Ragdoll_RestPose;
    }
    for (uint32_t uConstraint = 0; uConstraint < uRestLengthCount; ++uConstraint) {
        m_pfRestLengths[uConstraint] = 0.0f;
    }
    m_uNodeCount = uNodeCount;
    m_uRestLengthCount = uRestLengthCount;
    return true;
}

// May be called on a ragdoll that holds nothing. The node count is cleared after the destructor
// loop that depends on it. The damping is left as it is, and InitialiseFromPositions sets it anew.
void Tavik_Physics_Ragdoll::Release() {
    if (m_pxNodes != nullptr) {
        for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
            m_pxNodes[uNode].~Tavik_Physics_Ragdoll_Node();
        }
        Tavik_Free(m_pxNodes);
        m_pxNodes = nullptr;
    }
    Tavik_Free(m_pxRestPose);
    m_pxRestPose = nullptr;
    Tavik_Free(m_pfRestLengths);
    m_pfRestLengths = nullptr;
    m_uNodeCount = 0;
    m_uRestLengthCount = 0;
    m_xEnvironmentCache.Reset();
    m_pxAnimation = nullptr;
    m_pxDescription = nullptr;
    m_bAsleep = false;
    m_fStillTime = 0.0f;
    m_fTouchTime = 0.0f;
}

// Expects one position per described node, in ragdoll node order. On failure it returns false, and
// whatever the ragdoll held before is already released.
bool Tavik_Physics_Ragdoll::InitialiseFromPositions(const Tavik_Physics_Ragdoll_Description& xDescription,
                                                    const Tavik_Vector_3* pxPositions) {
    Release();
    if (pxPositions == nullptr || !xDescription.IsUsable() ||
        !CreateArrays(xDescription.m_uNumNodes, xDescription.m_uNumLinearConstraints)) {
        return false;
    }
    // Has to stand between CreateArrays, whose Release clears the pointer, and the loops below,
    // where RagdollNodeOf answers -1 without a description.
    m_pxDescription = &xDescription;
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        m_pxNodes[uNode].m_xPosition = pxPositions[uNode];
        // Equal current and previous positions mean that the ragdoll starts without motion.
        m_pxNodes[uNode].m_xPrevPosition = pxPositions[uNode];
    }
    for (uint32_t uConstraint = 0; uConstraint < m_uRestLengthCount; ++uConstraint) {
        const Tavik_Physics_Ragdoll_Description_LinearConstraint& xLink = xDescription.m_pxLinearConstraints[uConstraint];
        const int32_t iNodeA = RagdollNodeOf(xLink.m_uAnimNodeA);
        const int32_t iNodeB = RagdollNodeOf(xLink.m_uAnimNodeB);
        // The starting pose defines the links: two nodes placed 0.5 apart are held 0.5 apart from
        // then on.
        m_pfRestLengths[uConstraint] = SafeLength(pxPositions[iNodeA] - pxPositions[iNodeB]);
    }
    m_aucAxisNodes[0] = static_cast<uint8_t>(RagdollNodeOf(xDescription.m_xAxisA.m_uFromAnimNode));
    m_aucAxisNodes[1] = static_cast<uint8_t>(RagdollNodeOf(xDescription.m_xAxisA.m_uToAnimNode));
    m_aucAxisNodes[2] = static_cast<uint8_t>(RagdollNodeOf(xDescription.m_xAxisB.m_uFromAnimNode));
    m_aucAxisNodes[3] = static_cast<uint8_t>(RagdollNodeOf(xDescription.m_xAxisB.m_uToAnimNode));
    UpdateBoundingBox();
    m_xEnvironmentCache.Reset();
    m_fDamping = kDamping;
    Wake();
    return true;
}

// Gives -1 without a description or for an index past the allocated nodes, and passes a negative
// answer from the description through. Callers can therefore test for a value below zero before
// indexing m_pxNodes.
int32_t Tavik_Physics_Ragdoll::RagdollNodeOf(uint32_t uAnimationNode) const {
    if (m_pxDescription == nullptr) {
        return -1;
    }
    const int32_t iNode = m_pxDescription->GetRagdollNodeFromAnimationNode(uAnimationNode);
    return iNode < static_cast<int32_t>(m_uNodeCount) ? iNode : -1;
}

bool Tavik_Physics_Ragdoll::HasAnyContact() const {
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        if (m_pxNodes[uNode].HasContact()) {
            return true;
        }
    }
    return false;
}

void Tavik_Physics_Ragdoll::GetRenderingPosition(Tavik_Vector_3& xOut) const {
    // Without nodes xOut keeps the value the caller gave it.
    if (m_uNodeCount > 0) {
        xOut = m_pxNodes[0].m_xPosition;
    }
}

// Takes in the previous positions too, so the box covers the path of the last step and not just
// where it ended. Without nodes the bounds stay inverted.
void Tavik_Physics_Ragdoll::UpdateBoundingBox() {
    Tavik_Bounding_Box xBox(kEmptyMinimum, kEmptyMaximum, kEmptyMinimum, kEmptyMaximum, kEmptyMinimum, kEmptyMaximum);
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        xBox.AddPoint(m_pxNodes[uNode].m_xPosition);
        xBox.AddPoint(m_pxNodes[uNode].m_xPrevPosition);
    }
    m_xBoundingBox = xBox;
}

// ---- The step -------------------------------------------------------------------------------------------

void Tavik_Physics_Ragdoll::Update() {
    if (m_uNodeCount == 0 || m_pxDescription == nullptr) {
        return;
    }
    // Read once before anything moves, so all nodes are treated alike, according to the contacts
    // left from the step before.
    const bool bAnyContact = HasAnyContact();
    float fFactor = m_fDamping;
    // A ragdoll held by contacts loses its carried motion over its second second of contact.
    if (m_fTouchTime > 1.0f) {
        // A touch time of 1.25 leaves 0.75 of the damping factor, 1.75 leaves 0.25 and 2.0 leaves
        // nothing. Beyond 2.0 the factor would turn negative and send nodes backwards, so keep
        // this in view when changing kTouchTimeToSleep.
        fFactor *= 2.0f - m_fTouchTime;
    }
    const uint32_t uDescribedNodes = m_pxDescription->m_uNumNodes;
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        Tavik_Physics_Ragdoll_Node& xNode = m_pxNodes[uNode];
        Tavik_Vector_3 xCarried = (xNode.m_xPosition - xNode.m_xPrevPosition) * fFactor;
        if (bAnyContact && uNode < uDescribedNodes &&
            (m_pxDescription->m_pxNodes[uNode].m_uFlags & kNodeFlagHalveMotionOnContact) != 0) {
            xCarried *= 0.5f;
        }
        xCarried *= Tavik_Physics_System::s_fTimeCorrectionScale;
        Tavik_Vector_3 xNewPosition = xNode.m_xPosition + xCarried + g_xRagdollForceEffect;
        if (uNode == 0) {
            xNewPosition += g_xRagdollForceEffect;
        }
        // Stored before the constraints run, so whatever they move the node by also counts as
        // carried motion in the next step.
        xNode.m_xPrevPosition = xNode.m_xPosition;
        xNode.m_xPosition = xNewPosition;
        // This is a distance per step, not per second, and it does not include the corrections
        // made by the iterations below.
        xNode.m_xVelocity = xNode.m_xPosition - xNode.m_xPrevPosition;
    }
    // The constraints disturb one another, so they are repeated to bring them closer together. A
    // contact made by the collision pass is first enforced by SatisfyContacts in the next
    // iteration, and one made in the last iteration waits for the next step.
    for (int32_t iIteration = 0; iIteration < kConstraintIterations; ++iIteration) {
        SatisfyLinearConstraints();
        SatisfyContacts();
        UpdateBoundingBox();
        // The cached region must hold every face a node's sphere can reach, not only the faces near the
        // nodes' centres: with the centres' box alone a node up to the sphere's radius past the region's
        // edge met no face there and sank into (and through) the level.
        Tavik_Bounding_Box xSpheres = m_xBoundingBox;
        xSpheres.minX -= kNodeRadius;
        xSpheres.minY -= kNodeRadius;
        xSpheres.minZ -= kNodeRadius;
        xSpheres.maxX += kNodeRadius;
        xSpheres.maxY += kNodeRadius;
        xSpheres.maxZ += kNodeRadius;
        m_xEnvironmentCache.Update(xSpheres, kCacheMargin);
        CollideNodesWithEnvironment();
        SatisfyAngularConstraints();
    }
}

// Links are solved one after another on the live positions, so each sees the moves made by those
// before it. The order of links in the description therefore affects the result.
void Tavik_Physics_Ragdoll::SatisfyLinearConstraints() {
    if (m_pxDescription == nullptr) {
        return;
    }
    // The smaller count keeps the loop within both the description's links and the allocated rest
    // lengths.
    const uint32_t uCount = m_pxDescription->m_uNumLinearConstraints < m_uRestLengthCount
                                ? m_pxDescription->m_uNumLinearConstraints
                                : m_uRestLengthCount;
    for (uint32_t uConstraint = 0; uConstraint < uCount; ++uConstraint) {
        const Tavik_Physics_Ragdoll_Description_LinearConstraint& xLink =
            m_pxDescription->m_pxLinearConstraints[uConstraint];
        const int32_t iNodeA = RagdollNodeOf(xLink.m_uAnimNodeA);
        const int32_t iNodeB = RagdollNodeOf(xLink.m_uAnimNodeB);
        if (iNodeA < 0 || iNodeB < 0) {
            continue;
        }
        Tavik_Vector_3& xPositionA = m_pxNodes[iNodeA].m_xPosition;
        Tavik_Vector_3& xPositionB = m_pxNodes[iNodeB].m_xPosition;
        const Tavik_Vector_3 xDelta = xPositionA - xPositionB;
        const float fLength = SafeLength(xDelta);
        // Two nodes in the same place give no direction, so the link cannot part them and leaves
        // them practically where they are.
        const Tavik_Vector_3 xDirection = fLength > 0.0f ? xDelta / fLength : xDelta;
        // Each end takes half of the error. With a rest length of 1.0 and nodes 1.5 apart fMove is
        // -0.25, and both move 0.25 towards each other; at 0.8 apart it is +0.1 and they move away
        // from each other.
        const float fMove = (m_pfRestLengths[uConstraint] - fLength) * 0.5f;
        xPositionA += xDirection * fMove;
        xPositionB -= xDirection * fMove;
    }
}

// Holds nodes to their contact points or breaks the contact. It breaks when the node has risen
// more than kContactReleaseDistance off the surface or slid further than friction allows. A held
// node that has sunk returns to the contact point, while one slightly above loses just its slide
// and keeps its height. On breaking, a sunk node is lifted to the contact's plane but keeps its
// slide.
void Tavik_Physics_Ragdoll::SatisfyContacts() {
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        Tavik_Physics_Ragdoll_Node& xNode = m_pxNodes[uNode];
        Tavik_Physics_Contact* pxContact = xNode.m_pxContacts;
        while (pxContact != nullptr) {
            // Fetched now because RemoveContact may destroy this contact before the loop moves on.
            Tavik_Physics_Contact* pxNext = pxContact->m_pxNext;
            Tavik_Physics_Face xFace;
            if (!Tavik_Physics_Environment::GetFace(pxContact->m_uFaceKey, xFace)) {
                // The level the face belonged to is gone: nothing holds the node any more.
                xNode.RemoveContact(pxContact);
                pxContact = pxNext;
                continue;
            }
            const Tavik_Vector_3& xNormal = xFace.m_xNormal;
            // How far the node has sunk below the contact point along the normal.
            const float fSink = (pxContact->m_xPoint - xNode.m_xPosition).Dot(xNormal);
            // With the contact point at height 0 and the normal pointing up, a node at -0.1 has an
            // fSink of 0.1 and a node at +0.1 has -0.1. The stored depth keeps the largest value
            // until the decay below reduces it.
            if (fSink > pxContact->m_fDepth) {
                pxContact->m_fDepth = fSink;
            }
            // The node's slide along the surface since the contact was made.
            const Tavik_Vector_3 xSlide = (xNode.m_xPosition - pxContact->m_xPoint) + xNormal * fSink;
            // A node pressed deeper may slide further before it breaks loose. As the depth decays,
            // the hold shrinks back towards kFrictionSlack.
            const float fHold = kFrictionSlack + kFrictionDepthFactor * pxContact->m_fDepth;
            pxContact->m_ucBroken = (fSink < -kContactReleaseDistance || xSlide.LengthSquared() > fHold * fHold) ? 1 : 0;
            if (pxContact->m_ucBroken == 0) {
                if (fSink >= 0.0f) {
                    xNode.m_xPosition = pxContact->m_xPoint;
                } else {
                    // Adding xNormal * fSink above removed the part along the normal: an offset of
                    // (0.3, 0.1, 0) with normal (0, 1, 0) has fSink -0.1 and a slide of (0.3, 0,
                    // 0), so the node goes back sideways and stays 0.1 up.
                    xNode.m_xPosition -= xSlide;
                }
                pxContact->m_fDepth *= kDepthDecay;
            } else {
                if (fSink >= 0.0f) {
                    xNode.m_xPosition += xNormal * fSink;
                }
                xNode.RemoveContact(pxContact);
            }
            pxContact = pxNext;
        }
    }
}

// Goes through the faces outside and the nodes inside, so each key is turned into a triangle once
// per pass and not once per node. Keys whose face can no longer be found are passed over.
void Tavik_Physics_Ragdoll::CollideNodesWithEnvironment() {
    for (const Tavik_Physics_FaceEntry* pxEntry = m_xEnvironmentCache.GetFirstFace(); pxEntry != nullptr;
         pxEntry = pxEntry->m_pxNext) {
        Tavik_Physics_Face xFace;
        if (!Tavik_Physics_Environment::GetFace(pxEntry->m_uFaceKey, xFace)) {
            continue;
        }
        for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
            CollideNodeWithFace(m_pxNodes[uNode], pxEntry->m_uFaceKey, xFace);
        }
    }
}

// Tests one node's sphere against one face, corrects the position and records a contact. A sweep
// along the motion comes first; if it finds nothing, a push along the normal is tried. A face the
// node already touches is skipped, which leaves it to SatisfyContacts and keeps a node to one
// contact per face.
void Tavik_Physics_Ragdoll::CollideNodeWithFace(Tavik_Physics_Ragdoll_Node& xNode, Tavik_Physics_FaceKey uKey,
                                                const Tavik_Physics_Face& xFace) {
    for (const Tavik_Physics_Contact* pxContact = xNode.m_pxContacts; pxContact != nullptr;
         pxContact = pxContact->m_pxNext) {
        if (pxContact->m_uFaceKey == uKey) {
            return;
        }
    }
    const Tavik_Vector_3& xNormal = xFace.m_xNormal;
    // The point of the node's sphere deepest along -n, now and before the step.
    const Tavik_Vector_3 xDeep = xNode.m_xPosition - xNormal * kNodeRadius;
    // Measures the deepest point against the face's plane, ignoring the triangle's edges. If the
    // radius were 0.1, a node 0.05 above the plane would give a depth of 0.05, and one 0.2 above
    // would give -0.1 and be dropped here.
    const float fDepth = (xFace.m_axCorner[0] - xDeep).Dot(xNormal);
    if (fDepth < 0.0f) {
        return;
    }
    const Tavik_Vector_3 xDeepBefore = xNode.m_xPrevPosition - xNormal * kNodeRadius;
    const Tavik_Vector_3 xMove = xDeep - xDeepBefore;
    const float fLength = SafeLength(xMove);
    // A node that has not moved has no direction to sweep along, and the division below needs a
    // length above zero.
    if (2.0f * fLength == 0.0f) {
        return;
    }
    const Tavik_Vector_3 xDirection = xMove / fLength;
    bool bContact = false;
    bool bFront = false;
    float fT = 0.0f;
    // The dot product is the cosine between motion and normal, so motion along the surface or away
    // from it skips the sweep and goes to the push below.
    if (xNormal.Dot(xDirection) <= kApproachThreshold) {
        // Swept: the deepest point's path from one step back to one step ahead, against the face.
        const Tavik_Vector_3 xStart = xDeepBefore - xMove;
        // The path starts one full move before the previous position. With a move of 0.2, fT from
        // 0 to 0.2 lies before the step and fT from 0.2 to 0.4 within it.
        const float fRange = 2.0f * fLength;
        if (Tavik_Physics_System::RayIntersectsTri(xStart, xDirection, xFace.m_axCorner[0], xFace.m_axCorner[1],
                                                   xFace.m_axCorner[2], bFront, fT) &&
            bFront && fT >= 0.0f && fT <= fRange) {
            xNode.m_xPosition = xStart + xDirection * fT + xNormal * kPlacementGap;
            bContact = true;
        }
    }
    if (!bContact) {
        // The ray from the deep point out along the normal meets the face from behind: push out.
        if (Tavik_Physics_System::RayIntersectsTri(xDeep, xNormal, xFace.m_axCorner[0], xFace.m_axCorner[1],
                                                   xFace.m_axCorner[2], bFront, fT) &&
            !bFront && fT >= 0.0f && fT <= kNodeRadius) {
            // fT is the distance from the deepest point to the face, so this lifts the sphere
            // until it just touches. The kNodeRadius limit confines the push to nodes whose centre
            // has not yet passed behind the plane.
            xNode.m_xPosition += xNormal * fT;
            bContact = true;
        }
    }
    if (!bContact) {
        return;
    }
    Tavik_Physics_Contact* pxContact = Tavik_Physics_Contact::Create();
    // Without a contact the node keeps its corrected position, but nothing holds it there against
    // sliding.
    if (pxContact == nullptr) {
        return;
    }
    // Taken after the correction, so SatisfyContacts measures sinking and sliding from the place
    // where the node was put.
    pxContact->m_xPoint = xNode.m_xPosition;
    pxContact->m_uFaceKey = uKey;
    // The depth found before the correction gives the friction hold its starting strength.
    pxContact->m_fDepth = fDepth;
    xNode.AddContact(pxContact);
}

void Tavik_Physics_Ragdoll::SatisfyAngularConstraints() {
    if (m_pxDescription == nullptr) {
        return;
    }
    CheckAnimationData();
    for (uint32_t uConstraint = 0; uConstraint < m_pxDescription->m_uNumAngularConstraints; ++uConstraint) {
        const Tavik_Physics_Ragdoll_Description_AngularConstraint& xLimit =
            m_pxDescription->m_pxAngularConstraints[uConstraint];
        const int32_t iParent = RagdollNodeOf(xLimit.m_uParentAnimNode);
        const int32_t iChild = RagdollNodeOf(xLimit.m_uChildAnimNode);
        if (iParent < 0 || iChild < 0) {
            continue;
        }
        Tavik_Vector_3& xParent = m_pxNodes[iParent].m_xPosition;
        Tavik_Vector_3& xChild = m_pxNodes[iChild].m_xPosition;
        const Tavik_Vector_3& xRestOffset = m_pxRestPose[iChild].m_xRestOffset;
        const Tavik_Matrix_3x3& xFrame = m_pxRestPose[iParent].m_xFrame;
        // The bone's rest direction and its current direction, both in the parent's frame.
        const Tavik_Vector_3 xRest = UnitOrUnchanged(xRestOffset);
        // The transpose of a rotation is its inverse, so this turns the world offset into the
        // parent's frame, where the rest offset is stored.
        const Tavik_Vector_3 xNow = UnitOrUnchanged(xFrame.TransposeTransform(xChild - xParent));
        Tavik_Quat xSwing;
        RotationFromAToB(xRest, xNow, xSwing);
        bool bClamped = false;
        // The limits apply to quaternion components, not to angles: a swing of 60 degrees about
        // the Y axis has y = sin(30 degrees) = 0.5.
        const float fY = Clamp(xSwing.y, xLimit.m_fMinY, xLimit.m_fMaxY, bClamped);
        const float fZ = Clamp(xSwing.z, xLimit.m_fMinZ, xLimit.m_fMaxZ, bClamped);
        if (!bClamped) {
            continue;
        }
        const float fX = xSwing.x;
        // Clamping breaks the unit length, so w is worked out again from the other three parts: x
        // 0, y 0.6 and z 0 give w 0.8. Where those parts already fill the unit length, w becomes 0
        // and no root of a negative number is taken.
        const float fWSquared = 1.0f - fX * fX - fY * fY - fZ * fZ;
        const float fW = fWSquared > kTinyLengthSquared ? std::sqrt(fWSquared) : 0.0f;
        const Tavik_Vector_3 xRotated = Tavik_Quat(fX, fY, fZ, fW).ToMatrix() * xRestOffset;
        // xRestOffset keeps its length through the rotation, so the target lies at the rest
        // distance from the parent, in the nearest direction the clamped swing gives.
        const Tavik_Vector_3 xTarget = xParent + xFrame * xRotated;
        // Child and parent move by the same share in opposite directions, so the error shrinks by
        // twice the share: a share of 0.25 would halve it.
        const Tavik_Vector_3 xShare = (xChild - xTarget) * kAngularCorrectionShare;
        xChild -= xShare;
        xParent += xShare;
    }
}

// ---- Sleep ----------------------------------------------------------------------------------------------

void Tavik_Physics_Ragdoll::CheckSleepiness() {
    const float fStep = Tavik_Physics_System::s_fPhysicsTime;
    float fMotion = 0.0f;
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        // The sum runs over all nodes, so one limb still moving can keep the whole ragdoll awake.
        fMotion += SafeLength(m_pxNodes[uNode].m_xPosition - m_pxNodes[uNode].m_xPrevPosition);
    }
    // Motion is a distance per step, so the limit is scaled by the step time and acts as a limit
    // on speed whatever the step length.
    if (fMotion < kStillThresholdPerStepLength * fStep) {
        m_fStillTime += fStep;
    } else {
        m_fStillTime = 0.0f;
    }
    if (m_fStillTime > kStillTimeToSleep) {
        Sleep();
        return;
    }
    // Contact on whichever node keeps this clock running, even if the nodes take turns; a single
    // check without contacts sets it back to zero. It sends to sleep a ragdoll that keeps
    // trembling on the ground and never counts as still.
    if (HasAnyContact()) {
        m_fTouchTime += fStep;
    } else {
        m_fTouchTime = 0.0f;
    }
    if (m_fTouchTime > kTouchTimeToSleep) {
        Sleep();
    }
}

// A sleeping ragdoll holds no pooled contacts and no cached faces. After Wake, the emptied cache
// is refilled by the next Update and contacts are found anew. Flush is used and not Reset, so the
// cache's ignore flags survive the sleep.
void Tavik_Physics_Ragdoll::Sleep() {
    UpdateAnimation();
    m_xEnvironmentCache.Flush();
    for (uint32_t uNode = m_uNodeCount; uNode-- > 0;) {
        m_pxNodes[uNode].DestroyContacts();
    }
    m_bAsleep = true;
}

// Both clocks start again from zero; otherwise a ragdoll that slept through long contact would
// fall asleep again at the next check.
void Tavik_Physics_Ragdoll::Wake() {
    m_bAsleep = false;
    m_fStillTime = 0.0f;
    m_fTouchTime = 0.0f;
}

// ---- Impulses -------------------------------------------------------------------------------------------

void Tavik_Physics_Ragdoll::ApplyImpulseToNode(uint32_t uNode, const Tavik_Vector_3& xImpulse) {
    // Moving the previous position shows as motion in the next step.
    m_pxNodes[uNode].m_xPrevPosition -= xImpulse * (kImpulseFactor * Tavik_Physics_System::s_fPreviousPhysicsTime);
}

void Tavik_Physics_Ragdoll::ApplyImpulseToAll(const Tavik_Vector_3& xImpulse) {
    if (m_uNodeCount == 0) {
        return;
    }
    // The impulse is divided evenly, so with 10 nodes each gets a tenth. The early return above
    // keeps the count from being zero here.
    const Tavik_Vector_3 xShare = xImpulse * (1.0f / static_cast<float>(m_uNodeCount));
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        ApplyImpulseToNode(uNode, xShare);
    }
    Wake();
}

// Compares squared distances, which gives the same order without square roots. On a tie the lower
// index wins, and -1 means that there are no nodes.
int32_t Tavik_Physics_Ragdoll::FindNearestNode(const Tavik_Vector_3& xPosition) const {
    int32_t iNearest = -1;
    float fNearest = 1.0e30f;
    for (uint32_t uNode = 0; uNode < m_uNodeCount; ++uNode) {
        const float fDistance = m_pxNodes[uNode].m_xPosition.SqdDistanceTo(xPosition);
        if (fDistance < fNearest) {
            fNearest = fDistance;
            iNearest = static_cast<int32_t>(uNode);
        }
    }
    return iNearest;
}

void Tavik_Physics_Ragdoll::ApplyImpulseToNearestNode(const Tavik_Vector_3& xImpulse, const Tavik_Vector_3& xPosition) {
    const int32_t iNearest = FindNearestNode(xPosition);
    if (iNearest < 0) {
        return;
    }
    ApplyImpulseToNode(static_cast<uint32_t>(iNearest), xImpulse);
    Wake();
}

// Pushes the nodes linked directly to the nearest node, but not the nearest node itself. Each
// neighbour gets the full impulse, not a share, and one joined to it by two links gets it twice.
void Tavik_Physics_Ragdoll::ApplyImpulseToNearbyNodes(const Tavik_Vector_3& xImpulse, const Tavik_Vector_3& xPosition) {
    const int32_t iNearest = FindNearestNode(xPosition);
    if (iNearest < 0 || m_pxDescription == nullptr) {
        return;
    }
    for (uint32_t uConstraint = 0; uConstraint < m_pxDescription->m_uNumLinearConstraints; ++uConstraint) {
        const Tavik_Physics_Ragdoll_Description_LinearConstraint& xLink =
            m_pxDescription->m_pxLinearConstraints[uConstraint];
        const int32_t iNodeA = RagdollNodeOf(xLink.m_uAnimNodeA);
        const int32_t iNodeB = RagdollNodeOf(xLink.m_uAnimNodeB);
        if (iNodeA < 0 || iNodeB < 0 || iNodeA == iNodeB) {
            continue;
        }
        if (iNodeA == iNearest) {
            ApplyImpulseToNode(static_cast<uint32_t>(iNodeB), xImpulse);
        } else if (iNodeB == iNearest) {
            ApplyImpulseToNode(static_cast<uint32_t>(iNodeA), xImpulse);
        }
    }
    // Wakes the ragdoll even if no link reached the nearest node and nothing was pushed.
    Wake();
}
