#include "engine/physics/Tavik_Physics_System.h"

#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Physics_Contact.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"

float Tavik_Physics_System::g_fTimeLeft = 0.0f;
float Tavik_Physics_System::s_fPhysicsTime = Tavik_Physics_System::kStepLength;
float Tavik_Physics_System::s_fPreviousPhysicsTime = Tavik_Physics_System::kStepLength;
float Tavik_Physics_System::s_fTimeCorrectionScale = 1.0f;
int32_t Tavik_Physics_System::s_iStepsLastUpdate = 0;

float Tavik_Physics_System::TrimTimeLeft(float fTimeLeft) {
    // Time beyond four steps is dropped, so a long frame never runs more than four: while the time left
    // is above four steps, one step is taken off. The result is what that subtraction gives in single
    // precision, rounding included (a 0.5 s backlog ends just under four steps, 0.1 s on them exactly),
    // but it is not made one step at a time: a huge backlog would take millions of them, and from about
    // 5e5 s on, a step no longer changes the float at all.
    //
    // Between two powers of two every float is a multiple of one grid spacing, and every subtraction
    // that stays between them rounds the step to the same multiple of it, so the subtractions there are
    // counted by one division, in whole units of the step's own last bit (1 / 2^29 s). The subtraction
    // that crosses a power of two rounds on the finer grid below, so it is made as a float. Below
    // 0.125 the step falls exactly half-way between two grid points and the rounding alternates with
    // the value, so the last two or three subtractions are made as floats too.
    constexpr float kLimit = kMaxStepsPerFrame * kStepLength;
    constexpr float kCountedFrom = 0.125f;
    // From here on the grid is coarser than twice the step, and a subtraction would round to none.
    constexpr float kNoLongerChanges = 524288.0f;  // 2^19
    constexpr int32_t kUnitExponent = 29;
    const int64_t stepUnits = static_cast<int64_t>(std::ldexp(kStepLength, kUnitExponent));
    if (fTimeLeft >= kNoLongerChanges) {
        return kLimit;
    }
    while (fTimeLeft > kLimit) {
        if (fTimeLeft >= kCountedFrom) {
            int32_t exponent = 0;
            std::frexp(fTimeLeft, &exponent);  // fTimeLeft in [2^(exponent - 1), 2^exponent)
            const int64_t lowUnits = int64_t{1} << (exponent - 1 + kUnitExponent);
            const int64_t gridUnits = int64_t{1} << (exponent - 1 - 23 + kUnitExponent);
            // The step rounded to this grid (never a tie here: the step is 10 units past a multiple
            // of 16, and the grid is at least 8 units).
            const int64_t roundedStepUnits = (stepUnits + gridUnits / 2) / gridUnits * gridUnits;
            int64_t units = static_cast<int64_t>(std::ldexp(fTimeLeft, kUnitExponent));
            // A subtraction stays on this grid while the exact difference is not below the power of two.
            const int64_t room = units - stepUnits - lowUnits;
            if (room >= 0) {
                units -= (room / roundedStepUnits + 1) * roundedStepUnits;
                fTimeLeft = std::ldexp(static_cast<float>(units), -kUnitExponent);
            }
        }
        fTimeLeft -= kStepLength;
    }
    return fTimeLeft;
}

void Tavik_Physics_System::SetStartValues() {
    g_fTimeLeft = 0.0f;
    s_fPhysicsTime = kStepLength;
    s_fPreviousPhysicsTime = kStepLength;
    s_fTimeCorrectionScale = 1.0f;
    s_iStepsLastUpdate = 0;
}

void Tavik_Physics_System::DestroyRagdolls() {
    // Every ragdoll's contacts go back to the contact pool before the pool itself is touched.
    Tavik_Physics_Ragdoll_System::DestroyAllRagdolls();
}

void Tavik_Physics_System::Initialise() {
    Tavik_Physics_Contact::Initialise();
    SetStartValues();
}

void Tavik_Physics_System::Shutdown() {
    DestroyRagdolls();
    Tavik_Physics_Contact::Shutdown();
}

void Tavik_Physics_System::Reset() {
    DestroyRagdolls();
    Tavik_Physics_Contact::Reset();
    SetStartValues();
}

void Tavik_Physics_System::Update() {
    s_iStepsLastUpdate = 0;
    const float fGameTime = Tavik_Timers::s_fGameTime;
    // A step that is not a number or infinite counts as none, as a paused one does: added to the time
    // left it would stay there until the next level.
    if (!(fGameTime >= kMinimumFrameTime) || !std::isfinite(fGameTime)) {
        return;
    }
    g_fTimeLeft += fGameTime;
    s_fPreviousPhysicsTime = s_fPhysicsTime;
    s_fPhysicsTime = kStepLength;
    s_fTimeCorrectionScale = 1.0f;
    g_fTimeLeft = TrimTimeLeft(g_fTimeLeft);
    g_xRagdollForceEffect = Tavik_Vector_3(0.0f, kRagdollGravity * s_fPhysicsTime * s_fPhysicsTime, 0.0f);
    while (g_fTimeLeft >= kStepLength) {
        g_fTimeLeft -= kStepLength;
        ++s_iStepsLastUpdate;
        Tavik_Physics_Ragdoll_System::Update();
    }
}

bool Tavik_Physics_System::RayIntersectsTri(const Tavik_AVector3& xOrigin, const Tavik_AVector3& xDirection,
                                            const Tavik_AVector3& xV0, const Tavik_AVector3& xV1,
                                            const Tavik_AVector3& xV2, bool& bFront, float& fT) {
    const Tavik_Vector_3 xEdge1 = xV1 - xV0;
    const Tavik_Vector_3 xEdge2 = xV2 - xV0;
    const Tavik_Vector_3 xP = xDirection.Cross(xEdge2);
    const float fDeterminant = xEdge1.Dot(xP);
    if (fDeterminant > -0.00001f && fDeterminant < 0.00001f) {
        return false;
    }
    const float fInverse = 1.0f / fDeterminant;
    const Tavik_Vector_3 xT = xOrigin - xV0;
    const float fU = fInverse * xT.Dot(xP);
    if (fU < 0.0f || fU > 1.0f) {
        return false;
    }
    const Tavik_Vector_3 xQ = xT.Cross(xEdge1);
    const float fV = fInverse * xDirection.Dot(xQ);
    if (fV < 0.0f || fU + fV > 1.0f) {
        return false;
    }
    bFront = fInverse >= 0.0f;
    fT = fInverse * xEdge2.Dot(xQ);
    return true;
}
