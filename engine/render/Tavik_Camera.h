// The engine's cameras: four stored cameras (one per local player in split screen), the current camera
// through which everything is drawn, the physical screen's aspect ratio, and the projection of world
// points to the screen. The world's y axis points down; a camera's orientation holds its right, down and
// forward axes as columns.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_Frustum_Planes.h"

// A camera's screen rectangle as fractions of the screen.
struct Tavik_ViewingArea {
    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
};

class Tavik_CameraData {
public:
    Tavik_CameraData();
    // Far 3000, near 0.1.
    void Platform_InitialiseNearFarClip();

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Euler_3 m_xAngles;  // x pitch, y yaw, z roll, in step with the orientation
    Tavik_ViewingArea m_xViewingArea;
    float m_fFarClip = 3000.0f;
    float m_fNearClip = 0.1f;
    float m_fAspectRatio = 4.0f / 3.0f;  // x over y: the viewing area's aspect times the physical one
    float m_fInvAspectRatio = 0.75f;
    float m_fHalfHorizontalFOV = 0.0f;
    float m_fOneOverCosHalfHorizontalFOV = 1.0f;
    float m_fTanHalfHorizontalFOV = 0.0f;
    float m_fOneOverTanHalfHorizontalFOV = 0.0f;  // the x scale of the projection
    float m_fHalfVerticalFOV = 0.0f;
    float m_fOneOverCosHalfVerticalFOV = 1.0f;
    float m_fTanHalfVerticalFOV = 0.0f;
    float m_fOneOverTanHalfVerticalFOV = 0.0f;
    float m_fFOVScale = 1.0f;  // tan(half field of view) / tan(half the standard field of view)
    uint32_t m_uEntityToIgnore = 0;
    // Mesh renderers skip a camera that is not active.
    bool m_bActive = true;
};

class Tavik_Camera {
public:
    static constexpr uint32_t kNumCameras = 4;
    static constexpr uint32_t kNoCameraIndex = 0xFFFF;
    static constexpr float kWidescreenAspectRatio = 16.0f / 9.0f;
    static constexpr float kStandardAspectRatio = 4.0f / 3.0f;
    // Half of the default vertical field of view of 67.5 degrees.
    static constexpr float kDefaultHalfVerticalFOV = 0.5890486f;

    // Stores the ratio; widescreen exactly when it is 16:9. The cameras are not touched.
    static void SetPhysicalScreenAspectRatio(float fRatio);
    // The setters act on the current camera and mark it changed.
    static void SetPosition(const Tavik_Vector_3& xPosition);
    static void SetOrientation(const Tavik_Matrix_3x3& xOrientation);
    static void SetOrientation(const Tavik_Euler_3& xAngles);
    // The full horizontal angle in radians, and the viewing area's width fraction over its height
    // fraction (1 for the whole screen).
    static void SetHorizontalFieldOfView(float fFieldOfView, float fAreaAspect);
    static void SetStandardFOV(float fFieldOfView);
    static void SetViewingArea(const Tavik_ViewingArea& xArea);
    // The whole screen, the default field of view and no entity to ignore.
    static void SetToDefaults();
    static void SetEntityToIgnore(uint32_t uGUID);
    static void SetNumberOfCameras(int32_t iCount);
    // Makes a stored camera current (nothing happens when it already is).
    static void SetCurrentCamera(uint32_t uIndex);
    // Replaces the point by its screen position and depth: x and y from 0 to 1 across the camera's
    // picture (or in pixels), z the depth along the view. Returns whether it lies inside the picture;
    // the depth is not tested, so a point behind the camera can count as inside.
    static bool ProjectWorldCoordsToScreenSpace(Tavik_Vector_3& xPoint, bool bToPixels);

    static Tavik_CameraData s_axCameraStorage[kNumCameras];
    static Tavik_CameraData* s_pxCurrentCamera;
    static uint32_t s_uCameraIndex;
    static uint8_t s_ucCameraIndexBitFlag;
    static int32_t s_iNumberOfCameras;
    static float s_fPhysicalScreenXOverYAspectRatio;
    static bool s_bIsWidescreen;
    static float s_fOneOverTanHalfStandardFOV;
    static bool s_bCameraHasChanged;
    static Tavik_Frustum_Planes s_xFrustumPlanes;

private:
    static void MarkChanged();
};
