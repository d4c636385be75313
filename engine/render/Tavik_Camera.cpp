/*
 * Holds the state of the stored cameras and turns world points into screen positions. The camera
 * setters write through s_pxCurrentCamera, so SetCurrentCamera has to come first when another
 * camera is meant. Changes that alter the view end in MarkChanged, which flags both the camera and
 * the shared frustum planes. SetHorizontalFieldOfView and SetToDefaults both fill the cached
 * tangents through SetHalfAngles, and ProjectWorldCoordsToScreenSpace relies on those cached
 * values instead of working out any angle itself.
 */
#include "engine/render/Tavik_Camera.h"

#include <cmath>

#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"

Tavik_CameraData Tavik_Camera::s_axCameraStorage[kNumCameras];
// Points at camera 0 from the start, so the setters have a camera to write to before the first
// SetCurrentCamera.
Tavik_CameraData* Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
// Starts at a value no stored camera has, so a first SetCurrentCamera(0) is not taken for "already
// current" and does set the index and the bit flag.
uint32_t Tavik_Camera::s_uCameraIndex = Tavik_Camera::kNoCameraIndex;
uint8_t Tavik_Camera::s_ucCameraIndexBitFlag = 0;
int32_t Tavik_Camera::s_iNumberOfCameras = 1;
float Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = Tavik_Camera::kStandardAspectRatio;
bool Tavik_Camera::s_bIsWidescreen = false;
// One over the tangent of 37.5 degrees, so the standard field of view is 75 degrees until
// SetStandardFOV changes it.
float Tavik_Camera::s_fOneOverTanHalfStandardFOV = 1.3032254f;
bool Tavik_Camera::s_bCameraHasChanged = true;
Tavik_Frustum_Planes Tavik_Camera::s_xFrustumPlanes;

Tavik_CameraData::Tavik_CameraData() { Platform_InitialiseNearFarClip(); }

void Tavik_Camera::MarkChanged() {
    s_bCameraHasChanged = true;
    s_xFrustumPlanes.m_bNeedsRebuild = true;
}

void Tavik_Camera::SetPhysicalScreenAspectRatio(float fRatio) {
    s_fPhysicalScreenXOverYAspectRatio = fRatio;
    // The comparison is exact: a rounded ratio such as 1.78 does not count as widescreen. Cameras
    // take up the new ratio at their next SetHorizontalFieldOfView or SetToDefaults.
    s_bIsWidescreen = fRatio == kWidescreenAspectRatio;
}

void Tavik_Camera::SetPosition(const Tavik_Vector_3& xPosition) {
    s_pxCurrentCamera->m_xPosition = xPosition;
    MarkChanged();
}

void Tavik_Camera::SetOrientation(const Tavik_Matrix_3x3& xOrientation) {
    s_pxCurrentCamera->m_xOrientation = xOrientation;
    // At the poles the yaw comes from the matrix's remaining terms so that the angles rebuild the same
    // matrix (with the pitch at +90 degrees the yaw is atan2(m[0][1], m[2][1])).
    s_pxCurrentCamera->m_xAngles.FromMatrix(xOrientation);
    MarkChanged();
}

void Tavik_Camera::SetOrientation(const Tavik_Euler_3& xAngles) {
    s_pxCurrentCamera->m_xAngles = xAngles;
    s_pxCurrentCamera->m_xOrientation.FromEuler(xAngles);
    MarkChanged();
}

namespace {

// Both angles are halves, in radians. The standard field of view is read at the time of the call,
// so a later SetStandardFOV leaves m_fFOVScale as it is until the camera's angles are set again.
void SetHalfAngles(Tavik_CameraData& xCamera, float fHalfHorizontal, float fHalfVertical) {
    xCamera.m_fHalfHorizontalFOV = fHalfHorizontal;
    xCamera.m_fTanHalfHorizontalFOV = std::tan(fHalfHorizontal);
    xCamera.m_fOneOverTanHalfHorizontalFOV = 1.0f / xCamera.m_fTanHalfHorizontalFOV;
    xCamera.m_fOneOverCosHalfHorizontalFOV = 1.0f / std::cos(fHalfHorizontal);
    xCamera.m_fHalfVerticalFOV = fHalfVertical;
    xCamera.m_fTanHalfVerticalFOV = std::tan(fHalfVertical);
    xCamera.m_fOneOverTanHalfVerticalFOV = 1.0f / xCamera.m_fTanHalfVerticalFOV;
    xCamera.m_fOneOverCosHalfVerticalFOV = 1.0f / std::cos(fHalfVertical);
    // Dividing by the reciprocal multiplies by the tangent: a half angle of 45 degrees has tangent
    // 1 and gives a scale of 1.3032 against the 75 degree standard.
    xCamera.m_fFOVScale = Tavik_Camera::s_fOneOverTanHalfStandardFOV / xCamera.m_fOneOverTanHalfHorizontalFOV;
}

}  // namespace

void Tavik_Camera::SetHorizontalFieldOfView(float fFieldOfView, float fAreaAspect) {
    Tavik_CameraData& xCamera = *s_pxCurrentCamera;
    // A picture of full width and half height has an area aspect of 2, which on a 4:3 screen makes
    // 2.667.
    xCamera.m_fAspectRatio = fAreaAspect * s_fPhysicalScreenXOverYAspectRatio;
    xCamera.m_fInvAspectRatio = 1.0f / xCamera.m_fAspectRatio;
    const float fHalfHorizontal = fFieldOfView / 2.0f;
    // The vertical tangent is the horizontal one divided by the aspect: 90 degrees across at 4:3
    // gives 1 / 1.333 = 0.75, a half angle of about 36.9 degrees.
    const float fHalfVertical = std::atan2(std::tan(fHalfHorizontal), xCamera.m_fAspectRatio);
    SetHalfAngles(xCamera, fHalfHorizontal, fHalfVertical);
    MarkChanged();
}

void Tavik_Camera::SetStandardFOV(float fFieldOfView) { s_fOneOverTanHalfStandardFOV = 1.0f / std::tan(fFieldOfView / 2.0f); }

// Only the rectangle changes here. The aspect ratio stays, so a new shape also needs
// SetHorizontalFieldOfView with the matching area aspect.
void Tavik_Camera::SetViewingArea(const Tavik_ViewingArea& xArea) {
    s_pxCurrentCamera->m_xViewingArea = xArea;
    MarkChanged();
}

// Position, orientation, clip distances and the active flag keep their values.
void Tavik_Camera::SetToDefaults() {
    Tavik_CameraData& xCamera = *s_pxCurrentCamera;
    xCamera.m_xViewingArea = Tavik_ViewingArea();
    xCamera.m_fAspectRatio = s_fPhysicalScreenXOverYAspectRatio;
    xCamera.m_fInvAspectRatio = 1.0f / xCamera.m_fAspectRatio;
    const float fHalfVertical = kDefaultHalfVerticalFOV;
    // Here the vertical angle is the fixed one and the horizontal follows from the screen: at 4:3,
    // tan(33.75 degrees) = 0.668 times 1.333 is 0.891, about 41.7 degrees for the half angle.
    const float fHalfHorizontal = std::atan2(std::tan(fHalfVertical), xCamera.m_fInvAspectRatio);
    SetHalfAngles(xCamera, fHalfHorizontal, fHalfVertical);
    xCamera.m_uEntityToIgnore = 0;
    MarkChanged();
}

void Tavik_Camera::SetEntityToIgnore(uint32_t uGUID) { s_pxCurrentCamera->m_uEntityToIgnore = uGUID; }

void Tavik_Camera::SetNumberOfCameras(int32_t iCount) { s_iNumberOfCameras = iCount; }

void Tavik_Camera::SetCurrentCamera(uint32_t uIndex) {
    if (uIndex >= kNumCameras || uIndex == s_uCameraIndex) {
        return;
    }
    s_pxCurrentCamera = &s_axCameraStorage[uIndex];
    s_uCameraIndex = uIndex;
    // One bit for each camera: camera 2 gives 4.
    s_ucCameraIndexBitFlag = static_cast<uint8_t>(1u << uIndex);
    MarkChanged();
}

// Takes the point's offset from the camera along the right, down and forward axes, divides by the
// depth and scales by the field of view. The result overwrites the argument, so a caller that
// still needs the world position must keep a copy.
bool Tavik_Camera::ProjectWorldCoordsToScreenSpace(Tavik_Vector_3& xPoint, bool bToPixels) {
    const Tavik_CameraData& xCamera = *s_pxCurrentCamera;
    const Tavik_Vector_3 xOffset = xPoint - xCamera.m_xPosition;
    const Tavik_Matrix_3x3& xAxes = xCamera.m_xOrientation;
    const float fRight = xAxes.GetColumn(0).Dot(xOffset);
    const float fDown = xAxes.GetColumn(1).Dot(xOffset);
    const float fDepth = xAxes.GetColumn(2).Dot(xOffset);
    float fScreenX = 0.5f;
    float fScreenY = 0.5f;
    // A point with no depth cannot be divided, so it keeps the picture's centre and counts as
    // inside.
    if (fDepth != 0.0f) {
        // The factor 0.5 maps the range -1 to 1 onto one picture width: 1 to the right at depth 2
        // with a 90 degree view gives 0.5 + 0.25 = 0.75.
        const float fK = 0.5f / fDepth;
        const float fX = Tavik_Render::s_bRenderMirrored ? -fRight : fRight;
        fScreenX = 0.5f + fK * fX * xCamera.m_fOneOverTanHalfHorizontalFOV;
        // The horizontal scale times the aspect equals the vertical scale, because the vertical
        // tangent is the horizontal one over the aspect. No sign flip is needed, as both the
        // world's y axis and the screen's point down.
        fScreenY = 0.5f + fK * fDown * xCamera.m_fOneOverTanHalfHorizontalFOV * xCamera.m_fAspectRatio;
    }
    // Tested while the values are still fractions of the camera's own picture; after the pixel
    // step the limits 0 and 1 would no longer fit.
    const bool bInside = fScreenX >= 0.0f && fScreenX <= 1.0f && fScreenY >= 0.0f && fScreenY <= 1.0f;
    if (bToPixels) {
        const Tavik_ViewingArea& xArea = xCamera.m_xViewingArea;
        // The picture fraction is first placed in the camera's rectangle, then scaled to the
        // viewport: 0.5 in a right-hand half (x 0.5, width 0.5) of a 640 wide viewport is 0.75 *
        // 640 = 480, plus the sub-pixel offset.
        fScreenX = (xArea.m_fX + fScreenX * xArea.m_fWidth) * static_cast<float>(Tavik_Viewport::Width) +
                   Tavik_Render::s_xSubPixelOffset.x;
        fScreenY = (xArea.m_fY + fScreenY * xArea.m_fHeight) * static_cast<float>(Tavik_Viewport::Height) +
                   Tavik_Render::s_xSubPixelOffset.y;
    }
    xPoint.Set(fScreenX, fScreenY, fDepth);
    return bInside;
}
