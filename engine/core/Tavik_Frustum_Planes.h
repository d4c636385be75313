// The current camera's culling planes: up to six outward unit normals with their distances (a point p
// lies outside a plane when normal · p − distance > 0). The camera keeps one set of four (the two side
// planes, then the top and bottom) and marks it dirty on every change; the culling code rebuilds it
// when dirty.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Frustum_Planes {
public:
    static constexpr uint32_t kMaxPlanes = 6;

    // A set of uCount planes (at most kMaxPlanes), zeroed and dirty.
    explicit Tavik_Frustum_Planes(uint32_t uCount = 4);
    virtual ~Tavik_Frustum_Planes();

    // Rebuilds the planes from the current camera (as many as the set holds, in order: right, left,
    // down, up) and clears the dirty flag.
    void SetFromCurrentCamera();
    // Builds the planes of a camera at xPosition whose orientation's columns are its right, down and
    // forward axes, with the given half view angles.
    void SetFromCamera(const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xRight, const Tavik_Vector_3& xDown,
                       const Tavik_Vector_3& xForward, float fHalfHorizontalAngle, float fHalfVerticalAngle);
    // True when the box given by its minimum and maximum corners lies wholly outside one plane.
    bool IsBoxOutside(const Tavik_Vector_3& xMin, const Tavik_Vector_3& xMax) const;

    uint32_t GetNumPlanes() const { return m_uNumPlanes; }
    float GetDistance(uint32_t uPlane) const { return uPlane < m_uNumPlanes ? m_afDistances[uPlane] : 0.0f; }
    Tavik_Vector_3 GetNormal(uint32_t uPlane) const { return uPlane < m_uNumPlanes ? m_axNormals[uPlane] : Tavik_Vector_3(); }

    // Set by every change of the current camera; the culling code rebuilds the planes when it is set.
    bool m_bNeedsRebuild = true;

private:
    uint32_t m_uNumPlanes = 0;
    float m_afDistances[kMaxPlanes] = {};
    Tavik_Vector_3 m_axNormals[kMaxPlanes];
};
