// The clock of the ragdoll physics: once per frame it turns the frame's game time into a whole number
// of fixed 0.02 s steps (at most four; time beyond them is dropped) and steps the ragdoll system once
// per step. It also owns the start-up, reset and shutdown of the contact pool and the ragdoll pool, and
// the ray-against-triangle test that ragdoll collision uses.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_AVector3.h"

class Tavik_Physics_System {
public:
    static constexpr float kStepLength = 0.02f;
    static constexpr int32_t kMaxStepsPerFrame = 4;
    // A frame whose game time step is below this (a paused game) steps nothing and keeps its time.
    static constexpr float kMinimumFrameTime = 0.00001f;
    // Gravity of the ragdolls, units per second squared along +y (down).
    static constexpr float kRagdollGravity = 20.0f;

    // The contact pool, then the statics to their start values.
    static void Initialise();
    // Destroys every ragdoll and frees the ragdoll pool's blocks and the contact pool.
    static void Shutdown();
    // Between levels: destroys every ragdoll, frees the ragdoll pool's blocks, empties the contact
    // pool and puts the statics back to their start values.
    static void Reset();
    // Once per in-game frame: the fixed-step clock.
    static void Update();

    // Möller-Trumbore: true when the ray origin + t × direction meets the triangle (V0, V1, V2) for
    // some t of either sign (callers test the range they need); t is in units of the direction's
    // length. front is true when the direction points against (V1 − V0) × (V2 − V0). False for a ray
    // running along the triangle's plane.
    static bool RayIntersectsTri(const Tavik_AVector3& xOrigin, const Tavik_AVector3& xDirection,
                                 const Tavik_AVector3& xV0, const Tavik_AVector3& xV1, const Tavik_AVector3& xV2,
                                 bool& bFront, float& fT);

    // How many steps the last Update ran (0 for a paused frame).
    static int32_t GetStepsLastUpdate() { return s_iStepsLastUpdate; }

    // Game time received but not yet simulated, in seconds.
    static float g_fTimeLeft;
    // Length of one step; set to 0.02 at every Update.
    static float s_fPhysicsTime;
    // The step length in force before the current frame's Update; impulses are scaled by it.
    static float s_fPreviousPhysicsTime;
    // Factor on every node's carried motion in a ragdoll step; set to 1.0 at every Update.
    static float s_fTimeCorrectionScale;

private:
    static void SetStartValues();
    // The time left once time beyond four steps is dropped: what taking one step off while more than
    // four are left gives in single precision, worked out without a subtraction per step.
    static float TrimTimeLeft(float fTimeLeft);
    static void DestroyRagdolls();

    static int32_t s_iStepsLastUpdate;
};
