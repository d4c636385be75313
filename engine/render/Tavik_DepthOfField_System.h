// Depth-of-field focus: the near and far depths around an entity (or a cutscene actor) that cutscenes
// focus on. This console draws no depth-of-field pass; the depths are kept and saved all the same.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Vector_3;

class Tavik_DepthOfField_System {
public:
    static constexpr uint32_t kNoEntity = 999;

    static void Initialise();
    static void Shutdown();
    // No focus entity, default depths, size and strength.
    static void Reset();
    // Follows the focus entity, when there is one.
    static void Update();
    // The console pass, only with a depth set and a strength.
    static void Render();
    static void SetFollowEntity(uint32_t uGuid, float fInFront, float fBehind);
    static void SetNearAndFarZ(float fNear, float fFar);

    // Empty on this console.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static void Platform_Render();

    // The cutscene system answers for cutscene actors (which are no entities): the sound position of the
    // actor with that GUID, false when none. The renderer cannot reach the cutscenes itself.
    static bool (*s_pfnFindCutsceneActorPosition)(uint32_t uGuid, Tavik_Vector_3& xPosition);

    static uint32_t s_uFollowEntity;
    static float s_fFollowEntityDistInFront;
    static float s_fFollowEntityDistBehind;
    static float s_fCurrentNearZ;
    static float s_fCurrentFarZ;
    static float s_fCurrentSize;
    static float s_fCurrentStrength;
};
