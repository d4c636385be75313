#include "engine/physics/Tavik_Physics_System.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Physics_Contact.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"

float Tavik_Physics_System::g_fTimeLeft = 0.0f;
float Tavik_Physics_System::s_fPhysicsTime = Tavik_Physics_System::kStepLength;
float Tavik_Physics_System::s_fPreviousPhysicsTime = Tavik_Physics_System::kStepLength;
float Tavik_Physics_System::s_fTimeCorrectionScale = 1.0f;
int32_t Tavik_Physics_System::s_iStepsLastUpdate = 0;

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
    if (fGameTime < kMinimumFrameTime) {
        return;
    }
    g_fTimeLeft += fGameTime;
    s_fPreviousPhysicsTime = s_fPhysicsTime;
    s_fPhysicsTime = kStepLength;
    s_fTimeCorrectionScale = 1.0f;
    // Time beyond four steps is dropped, so a long frame never runs more than four.
    while (g_fTimeLeft > kMaxStepsPerFrame * kStepLength) {
        g_fTimeLeft -= kStepLength;
    }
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
