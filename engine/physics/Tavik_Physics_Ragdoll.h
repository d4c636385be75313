// A ragdoll: point masses (nodes) placed on chosen bones of a character's skeleton, held together by
// distance constraints, limited at the joints by swing constraints, moved by position-based (Verlet)
// steps under gravity, colliding as spheres of radius 0.15 with the level's triangles, held by
// friction contacts where they touch, and put to sleep when they come to rest. Its shape comes from a
// static description; the transfers between skeleton and ragdoll (InitialiseFromDescription,
// CheckAnimationData, UpdateAnimation) live in Tavik_Physics_Ragdoll_Transfer.cpp.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_Physics_EnvironmentCache.h"

class Tavik_Animation;
class Tavik_Physics_Contact;
class Tavik_Physics_Ragdoll_Description;

// The displacement gravity adds to a node in one step; Tavik_Physics_System::Update sets it each frame.
extern Tavik_Vector_3 g_xRagdollForceEffect;

// out = (a × b, 1 + a · b) as (x, y, z, w), normalised when its squared length exceeds 1e-15, else left
// as it is: opposite vectors give the zero quaternion, whose rotation matrix is the identity.
void RotationFromAToB(const Tavik_Vector_3& xA, const Tavik_Vector_3& xB, Tavik_Quat& xOut);

class Tavik_Physics_Ragdoll_Node {
public:
    Tavik_Physics_Ragdoll_Node() = default;
    // Destroys every contact of the list.
    ~Tavik_Physics_Ragdoll_Node();
    Tavik_Physics_Ragdoll_Node(const Tavik_Physics_Ragdoll_Node&) = delete;
    Tavik_Physics_Ragdoll_Node& operator=(const Tavik_Physics_Ragdoll_Node&) = delete;

    Tavik_Vector_3& GetPosition() { return m_xPosition; }
    Tavik_Vector_3& GetPrevPosition() { return m_xPrevPosition; }
    // The last step's displacement, position − previous position.
    Tavik_Vector_3& GetVelocity() { return m_xVelocity; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Vector_3& GetPrevPosition() const { return m_xPrevPosition; }
    const Tavik_Vector_3& GetVelocity() const { return m_xVelocity; }

    // Head of the node's contact list; null when it has none.
    Tavik_Physics_Contact* GetContacts() const { return m_pxContacts; }
    bool HasContact() const { return m_pxContacts != nullptr; }
    uint32_t GetNumberOfContacts() const;
    // Links the contact at the head of the list.
    void AddContact(Tavik_Physics_Contact* pxContact);
    // Unlinks the contact from the list and destroys it.
    void RemoveContact(Tavik_Physics_Contact* pxContact);
    void DestroyContacts();

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xPrevPosition;
    Tavik_Vector_3 m_xVelocity;
    Tavik_Physics_Contact* m_pxContacts = nullptr;
};

// One per node: the offset of the node's bone from its parent bone in the skin's rest pose, and the
// frame (local to world) that bone would have if it kept its rest rotation relative to its parent.
class Tavik_Physics_Ragdoll_RestPose {
public:
    Tavik_Vector_3 m_xRestOffset;
    Tavik_Matrix_3x3 m_xFrame;
};

class Tavik_Physics_Ragdoll {
public:
    static constexpr float kNodeRadius = 0.15f;
    // After a swept hit the sphere ends 0.00002 in front of the face.
    static constexpr float kPlacementGap = 0.15002f;
    static constexpr float kApproachThreshold = -0.001f;
    static constexpr float kContactReleaseDistance = 0.002f;
    static constexpr float kFrictionSlack = 0.002f;
    static constexpr float kFrictionDepthFactor = 0.8f;
    static constexpr float kDepthDecay = 0.8f;
    static constexpr float kAngularCorrectionShare = 0.25f;
    static constexpr float kCacheMargin = 0.2f;
    static constexpr float kStillThresholdPerStepLength = 0.25f;
    static constexpr float kStillTimeToSleep = 0.5f;
    static constexpr float kTouchTimeToSleep = 2.0f;
    static constexpr float kDamping = 0.98f;
    static constexpr float kImpulseFactor = 50.0f;
    static constexpr int32_t kConstraintIterations = 3;
    // Description node flag: carried motion halved while the ragdoll has any contact.
    static constexpr uint8_t kNodeFlagHalveMotionOnContact = 0x01u;

    // Empties the environment cache's lists and resets it.
    Tavik_Physics_Ragdoll();
    // Release: the arrays, every contact and the cache go.
    ~Tavik_Physics_Ragdoll();
    Tavik_Physics_Ragdoll(const Tavik_Physics_Ragdoll&) = delete;
    Tavik_Physics_Ragdoll& operator=(const Tavik_Physics_Ragdoll&) = delete;

    // ---- Skeleton transfers (Tavik_Physics_Ragdoll_Transfer.cpp) --------------------------------------
    // Places the nodes from the animation's current pose. False, with no nodes made, when no ragdoll can
    // be built from this animation (no skin or tweens, a skin the bone workspace cannot hold, fewer
    // bones than the description names, or no memory).
    bool InitialiseFromDescription(const Tavik_Physics_Ragdoll_Description& xDescription, Tavik_Animation* pxAnimation,
                                   const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                   bool bTakeMotion);
    // Rebuilds every node's rest-pose frame from the nodes' positions (nothing without a skin).
    void CheckAnimationData();
    // Writes the nodes back into the animation's tweens (world space).
    void UpdateAnimation();

    // A ragdoll without a skeleton: node i of the description at positions[i], at rest, with rest lengths
    // from those positions, zero rest offsets and identity frames (which CheckAnimationData leaves alone
    // without an animation). For tools and tests that step ragdolls without a character. False, with no
    // nodes, when the description is not usable or memory runs out.
    bool InitialiseFromPositions(const Tavik_Physics_Ragdoll_Description& xDescription,
                                 const Tavik_Vector_3* pxPositions);

    // ---- The step --------------------------------------------------------------------------------------
    // One 0.02 s step: Verlet move under gravity, then three passes of distance constraints,
    // contacts, collision with the cached level faces and swing limits.
    void Update();
    void SatisfyLinearConstraints();
    void SatisfyContacts();
    void CollideNodesWithEnvironment();
    void SatisfyAngularConstraints();
    // The box over the current and previous positions of all nodes.
    void UpdateBoundingBox();

    // ---- Sleep -----------------------------------------------------------------------------------------
    // After each step: counts still time and touch time and falls asleep when either runs out.
    void CheckSleepiness();
    // A last write-back, the face cache flushed, every contact destroyed, asleep.
    void Sleep();
    bool IsAsleep() const { return m_bAsleep; }
    // Awake, with still time and touch time 0.
    void Wake();

    // ---- Impulses (each wakes the ragdoll) ------------------------------------------------------------
    void ApplyImpulseToAll(const Tavik_Vector_3& xImpulse);
    void ApplyImpulseToNearestNode(const Tavik_Vector_3& xImpulse, const Tavik_Vector_3& xPosition);
    // The neighbours of the nearest node along the linear constraints, once per constraint; the node
    // itself receives nothing.
    void ApplyImpulseToNearbyNodes(const Tavik_Vector_3& xImpulse, const Tavik_Vector_3& xPosition);
    // The node nearest the position (the first wins a tie); -1 without nodes.
    int32_t FindNearestNode(const Tavik_Vector_3& xPosition) const;

    // out = node 0's position (unchanged without nodes).
    void GetRenderingPosition(Tavik_Vector_3& xOut) const;

    // ---- Storage ---------------------------------------------------------------------------------------
    // Makes the node array (contacts none, vectors zero), the rest-pose array and the rest-length array,
    // freeing any earlier ones. False, with none of them, when memory runs out.
    bool CreateArrays(uint32_t uNodeCount, uint32_t uRestLengthCount);
    // Destroys the nodes (their contacts go back to the pool), frees the rest lengths and rest pose,
    // resets the cache and forgets the animation and description; the ragdoll is then as constructed.
    void Release();

    // ---- Access ----------------------------------------------------------------------------------------
    Tavik_Animation* GetAnimation() const { return m_pxAnimation; }
    const Tavik_Physics_Ragdoll_Description* GetDescription() const { return m_pxDescription; }
    uint32_t GetNodeCount() const { return m_uNodeCount; }
    Tavik_Physics_Ragdoll_Node& GetNode(uint32_t uNode) { return m_pxNodes[uNode]; }
    const Tavik_Physics_Ragdoll_Node& GetNode(uint32_t uNode) const { return m_pxNodes[uNode]; }
    Tavik_Physics_Ragdoll_RestPose& GetRestPose(uint32_t uNode) { return m_pxRestPose[uNode]; }
    float& GetRestLength(uint32_t uConstraint) { return m_pfRestLengths[uConstraint]; }
    uint32_t GetRestLengthCount() const { return m_uRestLengthCount; }
    const Tavik_Bounding_Box& GetBoundingBox() const { return m_xBoundingBox; }
    Tavik_Physics_EnvironmentCache& GetEnvironmentCache() { return m_xEnvironmentCache; }
    float GetStillTime() const { return m_fStillTime; }
    float GetTouchTime() const { return m_fTouchTime; }
    float GetDamping() const { return m_fDamping; }
    bool HasAnyContact() const;
    // The ragdoll node of a description animation node; -1 when it carries none.
    int32_t RagdollNodeOf(uint32_t uAnimationNode) const;

private:
    void ApplyImpulseToNode(uint32_t uNode, const Tavik_Vector_3& xImpulse);
    void CollideNodeWithFace(Tavik_Physics_Ragdoll_Node& xNode, Tavik_Physics_FaceKey uKey,
                             const Tavik_Physics_Face& xFace);

    Tavik_Animation* m_pxAnimation = nullptr;  // not owned
    uint32_t m_uNodeCount = 0;
    Tavik_Physics_Ragdoll_Node* m_pxNodes = nullptr;
    float* m_pfRestLengths = nullptr;
    uint32_t m_uRestLengthCount = 0;
    Tavik_Physics_Ragdoll_RestPose* m_pxRestPose = nullptr;
    // The ragdoll nodes of axis A (from, to) and axis B (from, to).
    uint8_t m_aucAxisNodes[4] = {0, 0, 0, 0};
    const Tavik_Physics_Ragdoll_Description* m_pxDescription = nullptr;  // static data, not owned
    Tavik_Bounding_Box m_xBoundingBox;
    Tavik_Physics_EnvironmentCache m_xEnvironmentCache;
    bool m_bAsleep = false;
    float m_fStillTime = 0.0f;  // seconds of barely moving
    float m_fTouchTime = 0.0f;  // seconds with some node in contact
    float m_fDamping = 0.0f;    // 0.98 once initialised
};
