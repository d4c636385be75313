#include "engine/animation/Tavik_Hierarchy_System.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Animation_Posable.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_SortedRender.h"

Tavik_Hierarchy_Skin* Tavik_Hierarchy_System::s_pxSkin = nullptr;
const Tavik_Matrix_3x3* Tavik_Hierarchy_System::s_pxOri = nullptr;
const Tavik_Vector_3* Tavik_Hierarchy_System::s_pxPos = nullptr;
Tavik_Hierarchy_Tween* Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
Tavik_Vector_3 Tavik_Hierarchy_System::s_axBonePos[kMaxBones];
Tavik_Matrix_3x3 Tavik_Hierarchy_System::s_axBoneOri[kMaxBones];
bool Tavik_Hierarchy_System::s_bBonesInWorldspace = false;
bool Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
bool Tavik_Hierarchy_System::s_bNoCulling = false;
bool Tavik_Hierarchy_System::s_bBoneUpdatesEnabled = true;
Tavik_Hierarchy_System::RenderFunction Tavik_Hierarchy_System::s_pfnSkinRenderFunction = nullptr;
Tavik_Hierarchy_System::RenderFunction Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = nullptr;

namespace {

// Bones of the current skin that the current tween store can hold, never more than the static arrays.
// 0 when either is missing, so nothing below reads a frame that is not there.
int32_t UsableBoneCount() {
    const Tavik_Hierarchy_Skin* const skin = Tavik_Hierarchy_System::s_pxSkin;
    const Tavik_Hierarchy_Tween* const tween = Tavik_Hierarchy_System::s_pxTweenStorage;
    if (skin == nullptr || tween == nullptr || tween->m_pxOutputFrames == nullptr || skin->m_pxRestFrames == nullptr) {
        return 0;
    }
    int32_t count = skin->m_iNumBones;
    if (count > int32_t(tween->GetNumberOfBones())) {
        count = int32_t(tween->GetNumberOfBones());
    }
    if (count > Tavik_Hierarchy_System::kMaxBones) {
        count = Tavik_Hierarchy_System::kMaxBones;
    }
    return count > 0 ? count : 0;
}

// v' = 2(v . c)v + (w^2 - v . v)c + 2w(v x c): c turned by the unit quaternion (v, w).
Tavik_Vector_3 RotateByQuat(const Tavik_Quat& orientation, const Tavik_Vector_3& point) {
    const Tavik_Vector_3 axis(orientation.x, orientation.y, orientation.z);
    const float w = orientation.w;
    return axis * (2.0f * axis.Dot(point)) + point * (w * w - axis.Dot(axis)) + axis.Cross(point) * (2.0f * w);
}

// The sphere against one camera, in the camera's axes (right, down, forward as the orientation's
// columns): in front of the near side, and inside the four side planes by at most the radius.
bool SphereInCameraView(const Tavik_CameraData& camera, const Tavik_Vector_3& centre, float radius) {
    const Tavik_Vector_3 offset = centre - camera.m_xPosition;
    const float x = offset.Dot(camera.m_xOrientation.GetColumn(0));
    const float y = offset.Dot(camera.m_xOrientation.GetColumn(1));
    const float z = offset.Dot(camera.m_xOrientation.GetColumn(2));
    if (z + radius < 0.0f) {
        return false;
    }
    const float horizontalReach = radius * camera.m_fOneOverCosHalfHorizontalFOV;
    if (x - z * camera.m_fTanHalfHorizontalFOV > horizontalReach ||
        -x - z * camera.m_fTanHalfHorizontalFOV > horizontalReach) {
        return false;
    }
    // The top and bottom planes lean by the tangent of the vertical half angle (the horizontal tangent
    // over the aspect ratio); the inverse aspect ratio alone is that tangent only for a 90-degree
    // horizontal view, and a wider view would lose models at the top and bottom of the picture.
    const float verticalReach = radius * camera.m_fOneOverCosHalfVerticalFOV;
    if (y - z * camera.m_fTanHalfVerticalFOV > verticalReach || -y - z * camera.m_fTanHalfVerticalFOV > verticalReach) {
        return false;
    }
    return true;
}

}  // namespace

void Tavik_Hierarchy_System::Initialise() {
    Project_Initialise();
    Platform_Initialise();
}

void Tavik_Hierarchy_System::Reset() {
    Project_Reset();
    Platform_Reset();
}

void Tavik_Hierarchy_System::Shutdown() {
    Project_Shutdown();
    Platform_Shutdown();
}

void Tavik_Hierarchy_System::RenderAnimation(Tavik_Animation* instance, const Tavik_Vector_3& position,
                                             const Tavik_Matrix_3x3& orientation, uint32_t flags) {
    if (instance == nullptr) {
        return;
    }
    s_pxSkin = instance->GetSkin();
    s_pxTweenStorage = &instance->GetTweenStore();
    Tavik_Hierarchy_Skin* const skin = s_pxSkin;
    if (skin == nullptr) {
        return;
    }
    s_pxOri = &orientation;
    s_pxPos = &position;
    const uint32_t frame = Tavik_Timers::s_uFrameNumber;
    // A tween store that could not be sized to the skin, or a skin beyond the bone arrays, is not
    // evaluated or drawn.
    if (skin->m_iNumBones <= 0 || skin->m_iNumBones > kMaxBones || UsableBoneCount() != skin->m_iNumBones) {
        return;
    }

    // Bounding sphere.
    Tavik_Vector_3 centre;
    float radius;
    bool rootDone = false;
    const Tavik_AnimationStatus* const primary = instance->GetPrimaryStatus();
    const Tavik_Hierarchy_Anim* const primaryClip = primary != nullptr ? primary->GetAnim() : nullptr;
    if (primaryClip != nullptr && primaryClip->m_pxBB != nullptr) {
        centre = orientation * primaryClip->m_pxBB->GetCentre() + position;
        radius = primaryClip->m_fRadius;
    } else {
        // Without a clip box the sphere follows the root: only the root is evaluated to place it.
        if (instance->GetLastBonesUpdateFrameStamp() != frame) {
            UpdateBoneData(instance, 0, 0);
            rootDone = true;
        }
        Tavik_Vector_3 local = skin->m_xBB.GetCentre();
        if (skin->m_pxRestPos != nullptr && skin->m_pxRestOri != nullptr) {
            local = skin->m_pxRestOri[0] * (local - skin->m_pxRestPos[0]);
        }
        const Tavik_Hierarchy_Bone_RestFrame& root = s_pxTweenStorage->m_pxOutputFrames[0];
        local = RotateByQuat(root.m_xOri, local) + root.m_xPos;
        centre = orientation * local + position;
        radius = skin->m_fRadius;
    }
    instance->m_xBoundingSphereCentre = centre;
    instance->m_fBoundingSphereRadius = radius;

    if (s_bNoCulling) {
        flags |= RENDERFLAG_NO_MODULE_CULLING | RENDERFLAG_NO_FRUSTUM_CULLING;
    }

    // One bit per camera that sees the instance, bit c for camera c.
    uint32_t cameraMask = 0;
    const uint32_t rootGUID = instance->GetRootParentEntityGUID();
    for (int32_t camera = Tavik_Camera::s_iNumberOfCameras - 1; camera >= 0; --camera) {
        cameraMask <<= 1;
        if (s_bJustRenderForCurCam) {
            if (uint32_t(camera) != Tavik_Camera::s_uCameraIndex) {
                continue;
            }
        } else {
            Tavik_Camera::SetCurrentCamera(uint32_t(camera));
        }
        const Tavik_CameraData* const data = Tavik_Camera::s_pxCurrentCamera;
        if (data == nullptr || !data->m_bActive || data->m_uEntityToIgnore == rootGUID) {
            continue;
        }
        if ((flags & RENDERFLAG_NO_FRUSTUM_CULLING) == 0 && !SphereInCameraView(*data, centre, radius)) {
            continue;
        }
        if ((flags & RENDERFLAG_NO_MODULE_CULLING) == 0 && !instance->IsInModuleVisibleToCurCam(position, orientation)) {
            continue;
        }
        cameraMask |= 1u;
    }
    if (cameraMask == 0 && (flags & RENDERFLAG_ALWAYS_UPDATE_BONES) == 0) {
        return;
    }

    if (s_bBoneUpdatesEnabled && instance->GetLastBonesUpdateFrameStamp() != frame) {
        if (!(rootDone && skin->m_iNumBones == 1)) {
            UpdateBoneData(instance, rootDone ? 1 : 0, skin->m_iNumBones - 1);
        }
        instance->ForceLastBonesUpdateFrameStamp(frame);
    }

    Tavik_Hierarchy_Tween& tween = *s_pxTweenStorage;
    tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
    if ((flags & RENDERFLAG_WORLDSPACE_TWEEN) != 0) {
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
    } else {
        tween.m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
    }

    if ((flags & RENDERFLAG_BONES_ONLY) == 0 && cameraMask != 0) {
        Render(instance, position, orientation, cameraMask, flags, centre, radius, false);
    }
}

void Tavik_Hierarchy_System::UpdateBoneData(Tavik_Animation* instance, int32_t firstBone, int32_t lastBone) {
    if (instance == nullptr) {
        return;
    }
    // The statuses blend through the current skin and tween store.
    s_pxSkin = instance->GetSkin();
    s_pxTweenStorage = &instance->GetTweenStore();
    const int32_t boneCount = UsableBoneCount();
    if (firstBone < 0) {
        firstBone = 0;
    }
    if (lastBone >= boneCount) {
        lastBone = boneCount - 1;
    }
    if (firstBone > lastBone) {
        return;
    }
    const Tavik_Hierarchy_Skin& skin = *s_pxSkin;
    Tavik_Hierarchy_Tween& tween = *s_pxTweenStorage;

    for (int32_t bone = firstBone; bone <= lastBone; ++bone) {
        tween.m_pxOutputFrames[bone] = skin.m_pxRestFrames[bone];
    }
    for (const Tavik_AnimationStatus* status = instance->GetStatusList(); status != nullptr; status = status->m_pxNext) {
        if (status->GetAnim() != nullptr) {
            status->UpdateBones(firstBone, lastBone);
        }
        if (status->IsPrimary() && tween.m_pxCurrentFrames != nullptr) {
            for (int32_t bone = firstBone; bone <= lastBone; ++bone) {
                tween.m_pxCurrentFrames[bone] = tween.m_pxOutputFrames[bone];
            }
        }
    }
    // The turns go on once the spine has been blended: with the evaluation that reaches the last bone,
    // whether the root came with it or was evaluated on its own before (a root-only pass is skipped).
    if (lastBone == skin.m_iNumBones - 1) {
        if (instance->IsPosable()) {
            static_cast<Tavik_Animation_Posable*>(instance)->UpdatePosableBones();
        }
        instance->UpdateIK();
    }
}

void Tavik_Hierarchy_System::BonesToWorldspaceFromTweenStorage() {
    const int32_t boneCount = UsableBoneCount();
    if (boneCount == 0) {
        return;
    }
    const Tavik_Hierarchy_Tween& tween = *s_pxTweenStorage;
    const Tavik_Hierarchy_Bone_RestFrame* const frames = tween.m_pxOutputFrames;
    if (tween.BonesInWorldSpace()) {
        for (int32_t bone = 0; bone < boneCount; ++bone) {
            s_axBonePos[bone] = frames[bone].m_xPos;
            s_axBoneOri[bone] = frames[bone].m_xOri.ToMatrix();
        }
        s_bBonesInWorldspace = true;
        return;
    }
    const int32_t* const parents = s_pxSkin->m_piParentIndices;
    for (int32_t bone = 0; bone < boneCount; ++bone) {
        const Tavik_Matrix_3x3 local = frames[bone].m_xOri.ToMatrix();
        const int32_t parent = (bone > 0 && parents != nullptr) ? parents[bone] : -1;
        // Parents come before their children (checked at load); a bone without one sits in model space.
        if (parent < 0 || parent >= bone) {
            s_axBonePos[bone] = frames[bone].m_xPos;
            s_axBoneOri[bone] = local;
        } else {
            s_axBonePos[bone] = s_axBoneOri[parent] * frames[bone].m_xPos + s_axBonePos[parent];
            s_axBoneOri[bone] = s_axBoneOri[parent] * local;
        }
    }
    s_bBonesInWorldspace = false;
}

void Tavik_Hierarchy_System::Render(Tavik_Animation* instance, const Tavik_Vector_3& position,
                                    const Tavik_Matrix_3x3& orientation, uint32_t cameraMask, uint32_t flags,
                                    const Tavik_Vector_3& centre, float radius, bool setCurrent) {
    if (instance == nullptr) {
        return;
    }
    if (setCurrent) {
        s_pxOri = &orientation;
        s_pxPos = &position;
        s_pxSkin = instance->GetSkin();
        s_pxTweenStorage = &instance->GetTweenStore();
    }
    if (Tavik_SortedRender::m_bActive) {
        Tavik_SortedRender::AddAnimation(instance, position, orientation, cameraMask, flags, centre, radius);
        return;
    }
    const Tavik_Hierarchy_Skin* const skin = instance->GetSkin();
    if (skin == nullptr) {
        return;
    }
    BonesToWorldspaceFromTweenStorage();
    instance->UpdateLighting(flags);
    if (skin->m_uNumSmoothSkinRecords != 0) {
        const RenderFunction draw = s_pfnSkinRenderFunction != nullptr ? s_pfnSkinRenderFunction : &Project_RenderSkin;
        draw(instance, cameraMask, flags, centre, radius);
        ++Tavik_Render::s_uNumSmoothSkinsRendered;
    } else {
        const RenderFunction draw =
            s_pfnHierarchyRenderFunction != nullptr ? s_pfnHierarchyRenderFunction : &Project_RenderHierarchy;
        draw(instance, cameraMask, flags, centre, radius);
        ++Tavik_Render::s_uNumHierarchiesRendered;
    }
}

Tavik_Vector_3 Tavik_Hierarchy_System::GetWorldspaceBonePos(int32_t bone) {
    if (bone < 0 || bone >= kMaxBones) {
        bone = 0;
    }
    if (s_bBonesInWorldspace || s_pxOri == nullptr || s_pxPos == nullptr) {
        return s_axBonePos[bone];
    }
    return *s_pxOri * s_axBonePos[bone] + *s_pxPos;
}

Tavik_Matrix_3x3 Tavik_Hierarchy_System::GetWorldspaceBoneOri(int32_t bone) {
    if (bone < 0 || bone >= kMaxBones) {
        bone = 0;
    }
    if (s_bBonesInWorldspace || s_pxOri == nullptr) {
        return s_axBoneOri[bone];
    }
    return *s_pxOri * s_axBoneOri[bone];
}
