/*
 * Each public call is a thin layer over one handle pool: single ragdolls are reached through
 * Lookup, and the step, the counts and the mass destruction work on the slots in use. A ragdoll
 * gives up what it holds through Release before its slot goes back, both after a failed build and
 * on destruction. Sleeping ragdolls keep their slots but are left out of the step and of the
 * active count.
 */
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"

Tavik_TrackingHandlePool<Tavik_Physics_Ragdoll> Tavik_Physics_Ragdoll_System::s_xFactory(
    Tavik_Physics_Ragdoll_System::kRagdollsPerBlock);

int32_t Tavik_Physics_Ragdoll_System::CreateRagdoll(const Tavik_Physics_Ragdoll_Description& xDescription,
                                                    Tavik_Animation* pxAnimation, const Tavik_Vector_3& xPosition,
                                                    const Tavik_Matrix_3x3& xOrientation, bool bTakeMotion) {
    const int32_t iHandle = s_xFactory.AllocateHandle();
    Tavik_Physics_Ragdoll* pxRagdoll = s_xFactory.Lookup(iHandle);
    // Lookup gives null for -1, so a failed allocation is caught here without a test of the handle
    // itself.
    if (pxRagdoll == nullptr) {
        return -1;
    }
    // A ragdoll without nodes would be stepped, drawn and pushed as if it were a body: refuse it.
    if (!pxRagdoll->InitialiseFromDescription(xDescription, pxAnimation, xPosition, xOrientation, bTakeMotion) ||
        pxRagdoll->GetNodeCount() == 0) {
        // A build that ended with no nodes has already stored its animation and description
        // pointers, so Release runs before the slot is given back.
        pxRagdoll->Release();
        s_xFactory.ReleaseHandle(iHandle);
        return -1;
    }
    pxRagdoll->Wake();
    return iHandle;
}

void Tavik_Physics_Ragdoll_System::DestroyRagdoll(int32_t iHandle) {
    Tavik_Physics_Ragdoll* pxRagdoll = s_xFactory.Lookup(iHandle);
    if (pxRagdoll == nullptr) {
        return;
    }
    pxRagdoll->Release();
    s_xFactory.ReleaseHandle(iHandle);
}

Tavik_Physics_Ragdoll* Tavik_Physics_Ragdoll_System::GetRagdoll(int32_t iHandle) { return s_xFactory.Lookup(iHandle); }

void Tavik_Physics_Ragdoll_System::Update() {
    s_xFactory.ForEach([](Tavik_Physics_Ragdoll* pxRagdoll, int32_t) {
        if (!pxRagdoll->IsAsleep()) {
            // The sleep check comes after the step, so a ragdoll that falls asleep here has still
            // had this step and is passed over from the next one.
            pxRagdoll->Update();
            pxRagdoll->CheckSleepiness();
        }
        return true;
    });
}

int32_t Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls() {
    int32_t iCount = 0;
    s_xFactory.ForEach([&iCount](Tavik_Physics_Ragdoll* pxRagdoll, int32_t) {
        if (!pxRagdoll->IsAsleep()) {
            ++iCount;
        }
        return true;
    });
    return iCount;
}

int32_t Tavik_Physics_Ragdoll_System::GetNumberOfRagdolls() { return s_xFactory.GetCountInUse(); }

void Tavik_Physics_Ragdoll_System::DestroyAllRagdolls() {
    // Handles are not released one by one, which would change the pool while ForEach walks it;
    // Clear drops them all afterwards.
    s_xFactory.ForEach([](Tavik_Physics_Ragdoll* pxRagdoll, int32_t) {
        pxRagdoll->Release();
        return true;
    });
    s_xFactory.Clear();
}
