// Owns every ragdoll, in a pool of blocks of 16 addressed by signed handles (-1 none), and steps the
// awake ones once per fixed physics step. The pool grows a block at a time; the ragdoll entities keep
// their own budget.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_TrackingHandlePool.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"

class Tavik_Animation;
class Tavik_Physics_Ragdoll_Description;

class Tavik_Physics_Ragdoll_System {
public:
    static constexpr int32_t kRagdollsPerBlock = 16;

    // A ragdoll built from the animation's current pose, awake; its handle, or -1 (and nothing kept)
    // when no block can be had or the ragdoll cannot be built from this animation. Callers test for -1.
    static int32_t CreateRagdoll(const Tavik_Physics_Ragdoll_Description& xDescription, Tavik_Animation* pxAnimation,
                                 const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                 bool bTakeMotion);
    // Its nodes (contacts back to the pool), rest lengths and rest pose go, its cache is reset and the
    // handle released. Ignores handles not in use.
    static void DestroyRagdoll(int32_t iHandle);
    // Null for -1 and handles not in use.
    static Tavik_Physics_Ragdoll* GetRagdoll(int32_t iHandle);
    // One step of every awake ragdoll (its Update, then its CheckSleepiness): blocks in chain order,
    // within a block from the last handle in use to the first.
    static void Update();
    static int32_t GetNumberOfActiveRagdolls();
    static int32_t GetNumberOfRagdolls();
    // Every ragdoll destroyed and the pool's blocks freed (the physics system's reset and shutdown).
    static void DestroyAllRagdolls();

    static Tavik_TrackingHandlePool<Tavik_Physics_Ragdoll> s_xFactory;
};
