/*
 * Keeps a near and a far depth around a followed focus point. Update finds that point, turns it
 * into a screen-space depth and widens it by the two follow distances; Render calls the console
 * pass only when a depth and the strength are set. SetNearAndFarZ writes the same two depths
 * directly, so an Update that finds a focus afterwards replaces them.
 */
#include "engine/render/Tavik_DepthOfField_System.h"

#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/render/Tavik_Camera.h"

bool (*Tavik_DepthOfField_System::s_pfnFindCutsceneActorPosition)(uint32_t, Tavik_Vector_3&) = nullptr;
uint32_t Tavik_DepthOfField_System::s_uFollowEntity = kNoEntity;
float Tavik_DepthOfField_System::s_fFollowEntityDistInFront = 1.0f;
float Tavik_DepthOfField_System::s_fFollowEntityDistBehind = 1.0f;
float Tavik_DepthOfField_System::s_fCurrentNearZ = 0.0f;
float Tavik_DepthOfField_System::s_fCurrentFarZ = 0.0f;
float Tavik_DepthOfField_System::s_fCurrentSize = 4.0f;
float Tavik_DepthOfField_System::s_fCurrentStrength = 0.5f;

void Tavik_DepthOfField_System::Initialise() { Platform_Initialise(); }
void Tavik_DepthOfField_System::Shutdown() { Platform_Shutdown(); }

void Tavik_DepthOfField_System::Reset() {
    // The cutscene callback is not a setting and stays installed.
    s_uFollowEntity = kNoEntity;
    s_fFollowEntityDistInFront = 1.0f;
    s_fFollowEntityDistBehind = 1.0f;
    s_fCurrentNearZ = 0.0f;
    s_fCurrentFarZ = 0.0f;
    s_fCurrentSize = 4.0f;
    s_fCurrentStrength = 0.5f;
}

void Tavik_DepthOfField_System::Update() {
    if (s_uFollowEntity == kNoEntity) {
        return;
    }
    Tavik_Vector_3 xFocus;
    const Tavik_Entity_Renderable* pxEntity = Tavik_Entity_Renderable::s_xList.FindObject(s_uFollowEntity);
    if (pxEntity != nullptr) {
        xFocus = pxEntity->GetCurrentPosition();
    } else if (s_pfnFindCutsceneActorPosition != nullptr && s_pfnFindCutsceneActorPosition(s_uFollowEntity, xFocus)) {
        // A cutscene actor of that GUID: its sound position.
    } else if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        // Nothing of that GUID is drawn: focus where the camera is, which blurs nothing near it.
        xFocus = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
    } else {
        // With no focus and no camera the previous depths stay.
        return;
    }
    // The position is converted in place, and from here only its z, the depth, is used.
    Tavik_Camera::ProjectWorldCoordsToScreenSpace(xFocus, false);
    const float fNear = xFocus.z - s_fFollowEntityDistInFront;
    const float fFar = xFocus.z + s_fFollowEntityDistBehind;
    // A focus at depth 5 with distances 1 and 2 gives 4 and 7; at depth 0.5 the near depth would
    // be -0.5 and becomes 0.
    s_fCurrentNearZ = fNear > 0.0f ? fNear : 0.0f;
    s_fCurrentFarZ = fFar > 0.0f ? fFar : 0.0f;
}

void Tavik_DepthOfField_System::Render() {
    if ((s_fCurrentNearZ != 0.0f || s_fCurrentFarZ != 0.0f) && s_fCurrentStrength != 0.0f) {
        Platform_Render();
    }
}

void Tavik_DepthOfField_System::SetFollowEntity(uint32_t uGuid, float fInFront, float fBehind) {
    // Passing kNoEntity stops the following but leaves the last depths standing.
    s_uFollowEntity = uGuid;
    s_fFollowEntityDistInFront = fInFront;
    s_fFollowEntityDistBehind = fBehind;
}

void Tavik_DepthOfField_System::SetNearAndFarZ(float fNear, float fFar) {
    s_fCurrentNearZ = fNear;
    s_fCurrentFarZ = fFar;
}
