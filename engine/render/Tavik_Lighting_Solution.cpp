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

}  // namespace

Tavik_Lighting_Solution::Tavik_Lighting_Solution(bool bWithStatic, bool bWithDynamic) {
    if (bWithStatic) {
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
    Tavik_GI_Solution_Handler& xHandler = Tavik_GI_Solution::s_xHandler;
    if (bWantStatic) {
        if (m_bStaticValid) {
            Add(xResult, *m_pxStaticCache);
        } else {
            SH xStatic;
            xHandler.GetStaticIrradiance(xStatic, m_xPosition);
            if (m_pxStaticCache != nullptr) {
                *m_pxStaticCache = xStatic;
                m_bStaticValid = true;
            }
            Add(xResult, xStatic);
        }
    }
    if (bWantDynamic) {
        if (m_bDynamicValid) {
            Add(xResult, *m_pxDynamicCache);
        } else {
            SH xDynamic;
            xHandler.GetDynamicIrradiance(xDynamic, m_xPosition);
            if (m_pxDynamicCache != nullptr) {
                *m_pxDynamicCache = xDynamic;
                m_bDynamicValid = true;
            }
            Add(xResult, xDynamic);
        }
    }
}
