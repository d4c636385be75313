// A chain of bones bent toward a target after the clips are blended: three-link limbs are solved in closed
// form with a bend hint, optionally held in angle limits, kept out of the level and smoothed against the
// last frame, then faded into the tween store by a weight. Derived chains say where the target is.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_AVector3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/animation/Tavik_Animation_IK_Link.h"

class Tavik_Animation;

class Tavik_Animation_IK_Chain {
public:
    static constexpr uint32_t FLAG_HIP_ADJUST = 0x80000000u;   // takes part in the solver's root shift
    static constexpr uint32_t FLAG_CONSTRAINED = 0x40000000u;  // angle limits and length restoration run
    static constexpr uint32_t FLAG_COLLIDE = 0x20000000u;      // links stay out of the level geometry
    static constexpr uint32_t FLAG_DISABLED = 0x10000000u;
    static constexpr uint32_t FLAG_TARGET_VALID = 0x08000000u;  // what the last CalculateTarget said

    static constexpr int MAX_SOLVE_ITERATIONS = 5;
    // Weight change per second of game time.
    static constexpr float LERP_RATE = 10.0f;

    // linkCount links with no bones, joined in order.
    explicit Tavik_Animation_IK_Chain(unsigned linkCount);
    virtual ~Tavik_Animation_IK_Chain();
    Tavik_Animation_IK_Chain(const Tavik_Animation_IK_Chain&) = delete;
    Tavik_Animation_IK_Chain& operator=(const Tavik_Animation_IK_Chain&) = delete;

    // Reads the links' world frames from the instance's evaluated pose (and measures the lengths). False,
    // with both weights dropped to 0, when the pose is not evaluated or a bone lies outside the instance.
    virtual bool GetBoneDataFromAnim(const Tavik_Animation& instance);
    // Blends the solved orientations into the output frames by current weight x strength.
    virtual bool PushBoneDataToAnim(Tavik_Animation& instance, float strength);
    // Fills the target position and orientation; false when there is none.
    virtual bool CalculateTarget() = 0;
    virtual bool SolveInitFunction();
    // True counts as a change in the solve loop.
    virtual bool SolveLoopFunction();
    // Smooths against the previous frame and keeps this frame for the next.
    virtual bool SolveEndFunction();

    // Both arrays end with -1; secondBones may be null. A chain without links grows one per entry; a chain
    // with links only renumbers them.
    void SetBonesArrays(const int* bones, const int* secondBones);
    void Disable(bool immediate);
    void SetTargetLerp(float weight, bool immediate);
    // Moves the current weight toward its goal, at most once per frame.
    void UpdateLerpTimer();
    // Not disabled, and wanted (target weight above 0) or still fading (current weight above 0).
    bool IsActive();

    // Recalculates the target once per frame (or when asked) and copies it into the outputs given.
    bool GetTarget(Tavik_AVector3* position, Tavik_Quat* orientation, bool recalculate);
    bool Solve();
    // The closed-form two-bone solve of a three-link chain; false when the target is out of reach (the
    // limb is stretched toward it) or missing.
    bool SolveChain();
    bool SolveChildChains();
    bool CollideNodesWithEnvironment();
    // Pulls every link back to its measured length from its predecessor; true when any moved.
    bool RestoreLengths();
    void MoveEverything(const Tavik_AVector3& offset, const Tavik_Quat& rotation, const Tavik_AVector3& pivot);
    // Appends a chain that follows this chain's end (not owned).
    void AddChildChain(Tavik_Animation_IK_Chain& child);
    // Appends the chain to the list starting at first, linked through m_pxNextChain; a chain already in
    // the list stays where it is.
    static void AppendToList(Tavik_Animation_IK_Chain*& first, Tavik_Animation_IK_Chain& chain);

    Tavik_AVector3 GetBasePosition() const;
    Tavik_Animation_IK_Link* GetFirstLink() const { return m_pxFirstLink; }
    Tavik_Animation_IK_Link* GetLastLink() const { return m_pxLastLink; }
    // The link at the index, or null.
    Tavik_Animation_IK_Link* GetLink(unsigned index) const;
    unsigned GetLinkCount() const { return m_uLinkCount; }
    float GetCurrentWeight() const { return m_fCurrentWeight; }
    float GetTargetWeight() const { return m_fTargetWeight; }

    Tavik_AVector3 m_xPoleVector;  // bend hint in the instance's space; zero = none
    Tavik_AVector3 m_xTargetPosition = Tavik_Animation_IK_Link::s_xNullVector;
    Tavik_Quat m_xTargetOrientation;
    Tavik_AVector3 m_xOrigin;          // the instance's world position at the last read
    Tavik_Quat m_xBaseOrientation;     // world orientation of the first bone's skin parent
    Tavik_Quat m_xInstanceOrientation;
    Tavik_Quat m_xInverseInstanceOrientation;
    uint32_t m_uTargetFrameStamp = 0;
    uint32_t m_uLerpFrameStamp = 0;
    unsigned m_uLinkCount = 0;
    uint32_t m_uFlags = 0;
    float m_fTotalLength = 0.0f;
    float m_fCurrentWeight = 1.0f;
    float m_fTargetWeight = 1.0f;
    float m_fEndHeight = 0.0f;  // y of the end bone's local frame position
    float m_fReachMargin = 0.05f;
    Tavik_Animation_IK_Link* m_pxFirstLink = nullptr;
    Tavik_Animation_IK_Link* m_pxLastLink = nullptr;
    Tavik_Animation_IK_Chain* m_pxNextChain = nullptr;
    Tavik_Animation_IK_Chain* m_pxFirstChildChain = nullptr;

protected:
    void AppendLink(Tavik_Animation_IK_Link* link);

    // The last GetBoneDataFromAnim could not read the pose: nothing is solved or written until one can.
    bool m_bBoneDataMissing = false;
};
