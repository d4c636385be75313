#include "engine/core/Tavik_Frustum_Planes.h"

#include <cmath>

#include "engine/render/Tavik_Camera.h"

namespace {

// Squared lengths this small count as zero, and the vector is left as it is.
constexpr float kZeroLengthSquared = 1.0e-15f;

Tavik_Vector_3 NormalisedOrAsIs(const Tavik_Vector_3& xVector) {
    const float fLengthSquared = xVector.LengthSquared();
    if (fLengthSquared <= kZeroLengthSquared) {
        return xVector;
    }
    return xVector / std::sqrt(fLengthSquared);
}

}  // namespace

Tavik_Frustum_Planes::Tavik_Frustum_Planes(uint32_t uCount) : m_uNumPlanes(uCount < kMaxPlanes ? uCount : kMaxPlanes) {}

Tavik_Frustum_Planes::~Tavik_Frustum_Planes() {
    m_uNumPlanes = 0;
    m_bNeedsRebuild = true;
}

void Tavik_Frustum_Planes::SetFromCamera(const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xRight,
                                         const Tavik_Vector_3& xDown, const Tavik_Vector_3& xForward,
                                         float fHalfHorizontalAngle, float fHalfVerticalAngle) {
    const float fCosH = std::cos(fHalfHorizontalAngle);
    const float fSinH = std::sin(fHalfHorizontalAngle);
    const float fCosV = std::cos(fHalfVerticalAngle);
    const float fSinV = std::sin(fHalfVerticalAngle);
    // Each side axis turned back about the perpendicular camera axis by the half angle, so that it is
    // perpendicular to that edge of the view and points out of the volume.
    const Tavik_Vector_3 axNormals[4] = {
        xRight * fCosH - xForward * fSinH,
        -xRight * fCosH - xForward * fSinH,
        xDown * fCosV - xForward * fSinV,
        -xDown * fCosV - xForward * fSinV,
    };
    for (uint32_t uPlane = 0; uPlane < m_uNumPlanes && uPlane < 4; ++uPlane) {
        m_axNormals[uPlane] = NormalisedOrAsIs(axNormals[uPlane]);
        m_afDistances[uPlane] = m_axNormals[uPlane].Dot(xPosition);
    }
    m_bNeedsRebuild = false;
}

void Tavik_Frustum_Planes::SetFromCurrentCamera() {
    const Tavik_CameraData& xCamera = *Tavik_Camera::s_pxCurrentCamera;
    SetFromCamera(xCamera.m_xPosition, xCamera.m_xOrientation.GetColumn(0), xCamera.m_xOrientation.GetColumn(1),
                  xCamera.m_xOrientation.GetColumn(2), xCamera.m_fHalfHorizontalFOV, xCamera.m_fHalfVerticalFOV);
}

bool Tavik_Frustum_Planes::IsBoxOutside(const Tavik_Vector_3& xMin, const Tavik_Vector_3& xMax) const {
    for (uint32_t uPlane = 0; uPlane < m_uNumPlanes; ++uPlane) {
        const Tavik_Vector_3& xNormal = m_axNormals[uPlane];
        // The corner least far along the normal: if even it is outside, the whole box is.
        const Tavik_Vector_3 xCorner(xNormal.x > 0.0f ? xMin.x : xMax.x, xNormal.y > 0.0f ? xMin.y : xMax.y,
                                     xNormal.z > 0.0f ? xMin.z : xMax.z);
        if (xNormal.Dot(xCorner) - m_afDistances[uPlane] > 0.0f) {
            return true;
        }
    }
    return false;
}
