// One lit object's cache of its global-illumination lighting: the static and dynamic irradiance at the
// object's position, recomputed only after the object moves 0.1 or more or when the kinds of lighting
// asked for change. Each frame the object asks it to put its lighting into
// Tavik_GI_Solution::s_xSHForCurrentRender.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_SphericalHarmonics_Order2_RGB.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Lighting_Solution {
public:
    // Allocates the caches asked for (a cache that cannot be had is simply not kept); both invalid.
    Tavik_Lighting_Solution(bool bWithStatic, bool bWithDynamic);
    ~Tavik_Lighting_Solution();
    Tavik_Lighting_Solution(const Tavik_Lighting_Solution&) = delete;
    Tavik_Lighting_Solution& operator=(const Tavik_Lighting_Solution&) = delete;

    // A move of less than 0.1 while a cache is valid changes nothing, not even the stored position;
    // otherwise the caches become invalid and the position is stored.
    void SetPosition(const Tavik_Vector_3& xPosition);
    // Writes the static and/or dynamic lighting at the position into s_xSHForCurrentRender, from the
    // caches when they hold exactly the kinds asked for, else computing (and caching) what is missing.
    void RecalculateLighting(bool bWantStatic, bool bWantDynamic);

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    bool HasStaticCache() const { return m_pxStaticCache != nullptr; }
    bool HasDynamicCache() const { return m_pxDynamicCache != nullptr; }
    bool IsStaticCacheValid() const { return m_bStaticValid; }
    bool IsDynamicCacheValid() const { return m_bDynamicValid; }

private:
    Tavik_SphericalHarmonics_Order2_RGB* m_pxStaticCache = nullptr;
    Tavik_SphericalHarmonics_Order2_RGB* m_pxDynamicCache = nullptr;
    Tavik_Vector_3 m_xPosition;
    bool m_bStaticValid = false;
    bool m_bDynamicValid = false;
};
