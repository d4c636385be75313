/*
 * Puts one object's lighting into the shared s_xSHForCurrentRender, reusing cached irradiance
 * where it can. SetPosition decides whether the caches still hold, and RecalculateLighting then
 * reads or refills them, so the position has to be set first. The shared result belongs to
 * whichever object wrote it last and must be used before the next one recalculates.
 */
#include "engine/render/Tavik_Lighting_Solution.h"

#include <new>

#include "engine/render/Tavik_GI_Solution.h"

namespace {

using SH = Tavik_SphericalHarmonics_Order2_RGB;

// An object that moves less than this keeps its cached lighting.
constexpr float kStillDistanceSquared = 0.01f;

void Add(SH& xTo, const SH& xFrom) {
    for (int i = 0; i < SH::COEFFICIENT_COUNT; ++i) {
        xTo.m_afCoefficients[i] += xFrom.m_afCoefficients[i];
    }
}

// Adds one kind of irradiance at the position: from its cache while that is valid, else asked of the
// solution and kept where there is a cache.
void AddCachedIrradiance(SH& xResult, const Tavik_Vector_3& xPosition, SH* pxCache, bool& bValid,
                         void (Tavik_GI_Solution_Handler::*pfnGet)(SH&, const Tavik_Vector_3&)) {
    // A valid flag implies a cache: it is set only below, after the null test, so the pointer
    // needs no check here.
    if (bValid) {
        Add(xResult, *pxCache);
        return;
    }
    SH xIrradiance;
    (Tavik_GI_Solution::s_xHandler.*pfnGet)(xIrradiance, xPosition);
    if (pxCache != nullptr) {
        *pxCache = xIrradiance;
        bValid = true;
    }
    Add(xResult, xIrradiance);
}

}  // namespace

Tavik_Lighting_Solution::Tavik_Lighting_Solution(bool bWithStatic, bool bWithDynamic) {
    if (bWithStatic) {
        // If this allocation fails the pointer stays null, the valid flag is never set, and the
        // irradiance is computed on each request.
        m_pxStaticCache = new (std::nothrow) SH;
    }
    if (bWithDynamic) {
        m_pxDynamicCache = new (std::nothrow) SH;
    }
}

Tavik_Lighting_Solution::~Tavik_Lighting_Solution() {
    delete m_pxStaticCache;
    delete m_pxDynamicCache;
}

void Tavik_Lighting_Solution::SetPosition(const Tavik_Vector_3& xPosition) {
    const bool bAnyValid = m_bStaticValid || m_bDynamicValid;
    if (bAnyValid) {
        const float fX = xPosition.x - m_xPosition.x;
        const float fY = xPosition.y - m_xPosition.y;
        const float fZ = xPosition.z - m_xPosition.z;
        // Keeping the old position makes small moves add up. With steps of 0.04 along one axis,
        // the third is 0.12 from the stored position, 0.0144 squared, and drops the caches.
        if (fX * fX + fY * fY + fZ * fZ < kStillDistanceSquared) {
            return;
        }
        m_bStaticValid = false;
        m_bDynamicValid = false;
    }
    m_xPosition = xPosition;
}

void Tavik_Lighting_Solution::RecalculateLighting(bool bWantStatic, bool bWantDynamic) {
    SH& xResult = Tavik_GI_Solution::s_xSHForCurrentRender;
    // Both paths below add onto the result, so the previous object's lighting must be replaced
    // first.
    xResult = SH();
    if (bWantStatic == m_bStaticValid && bWantDynamic == m_bDynamicValid) {
        if (m_bStaticValid) {
            Add(xResult, *m_pxStaticCache);
        }
        if (m_bDynamicValid) {
            Add(xResult, *m_pxDynamicCache);
        }
        return;
    }
    if (bWantStatic) {
        AddCachedIrradiance(xResult, m_xPosition, m_pxStaticCache, m_bStaticValid,
                            &Tavik_GI_Solution_Handler::GetStaticIrradiance);
    }
    if (bWantDynamic) {
        AddCachedIrradiance(xResult, m_xPosition, m_pxDynamicCache, m_bDynamicValid,
                            &Tavik_GI_Solution_Handler::GetDynamicIrradiance);
    }
}
