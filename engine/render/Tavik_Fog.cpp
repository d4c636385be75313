/*
 * Holds the level's fog settings and answers how dense the fog is at a distance. Setters store a
 * value, refresh what is derived from it (the packed colour, the reciprocal of the plane
 * separation or the curve) and then tell the console half. With graph fog on, RebuildGraph lays
 * out a five-point curve over the normalised distance, and GetFogDensityAtDistance follows it
 * between the two planes; without a curve the fog is linear.
 */
#include "engine/render/Tavik_Fog.h"

#include <new>

#include "engine/core/Tavik_Round.h"
#include "engine/render/Tavik_Chunk_Fog.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

bool Tavik_Fog::s_bFogIsEnabled = false;
Tavik_RGBA Tavik_Fog::s_xFogColour(0.0f, 0.0f, 0.0f, 0.0f);
uint32_t Tavik_Fog::s_uFogColourRGB = 0;
float Tavik_Fog::s_fFogNearPlane = 0.0f;
float Tavik_Fog::s_fFogFarPlane = 0.0f;
float Tavik_Fog::s_fFogValueAtFarPlane = 0.0f;
float Tavik_Fog::s_fOneOverFogPlaneSeparation = 1.0f;
float Tavik_Fog::s_fSkyboxFogBlendFactor = 0.0f;
bool Tavik_Fog::s_bGraphFogEnabled = false;
Tavik_Vector_2 Tavik_Fog::s_xGraphFogExtraPoint(0.5f, 0.5f);
Tavik_FogGraph* Tavik_Fog::s_pxGraphFogGraph = nullptr;

namespace {

uint32_t PackChannel(float fValue) {
    // Values outside 0..1 saturate: 1.2 gives 306 and is cut to 255. 0.5 gives 127.5 and rounds up
    // to 128.
    const int32_t iValue = Tavik_RoundHalfAwayFromZero(fValue * 255.0f);
    return static_cast<uint32_t>(iValue < 0 ? 0 : (iValue > 255 ? 255 : iValue));
}

}  // namespace

// ---- The density curve ---------------------------------------------------------------------------------

void Tavik_FogGraph::Append(float fX, float fY) { InsertAfter(m_pxLast, fX, fY); }

void Tavik_FogGraph::Insert(float fX, float fY) {
    Tavik_FogGraphPoint* pxAfter = nullptr;
    for (Tavik_FogGraphPoint* pxPoint = m_pxFirst; pxPoint != nullptr && pxPoint->m_fX < fX;
         pxPoint = pxPoint->m_pxNext) {
        pxAfter = pxPoint;
    }
    InsertAfter(pxAfter, fX, fY);
}

void Tavik_FogGraph::InsertAfter(Tavik_FogGraphPoint* pxAfter, float fX, float fY) {
    if (m_uNumPoints >= kMaxPoints) {
        return;
    }
    // Points are taken from the array in order of creation, while the links give the order in x.
    // The links point into this object's own array, so a copied graph would still refer to the
    // original.
    Tavik_FogGraphPoint& xPoint = m_axPoints[m_uNumPoints++];
    xPoint = Tavik_FogGraphPoint();
    xPoint.m_fX = fX;
    xPoint.m_fY = fY;
    Tavik_FogGraphPoint* pxBefore = pxAfter != nullptr ? pxAfter->m_pxNext : m_pxFirst;
    xPoint.m_pxPrev = pxAfter;
    xPoint.m_pxNext = pxBefore;
    (pxAfter != nullptr ? pxAfter->m_pxNext : m_pxFirst) = &xPoint;
    (pxBefore != nullptr ? pxBefore->m_pxPrev : m_pxLast) = &xPoint;
}

// ---- Settings --------------------------------------------------------------------------------------------

void Tavik_Fog::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FOG "), &Tavik_RunChunkReader<Tavik_Chunk_Fog>);
}

// The graph fog flag keeps its value here. While it is on without a curve, the density is linear.
void Tavik_Fog::Reset() { FreeGraph(); }
void Tavik_Fog::Shutdown() { FreeGraph(); }

void Tavik_Fog::EnableFog(bool bEnable) {
    s_bFogIsEnabled = bEnable;
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::EnableGraphFog(bool bEnable) {
    s_bGraphFogEnabled = bEnable;
    // This tests for the curve itself rather than the old flag, so turning graph fog on again
    // after a Reset builds the curve anew.
    if ((s_pxGraphFogGraph != nullptr) != bEnable) {
        RebuildGraph();
    }
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogColour(const Tavik_RGBA& xColour) { SetFogColour(xColour.r, xColour.g, xColour.b); }

void Tavik_Fog::SetFogColour(float fRed, float fGreen, float fBlue) {
    s_xFogColour = Tavik_RGBA(fRed, fGreen, fBlue, 0.0f);
    // Red 1, green 0.5 and blue 0 pack to 0xFF8000.
    s_uFogColourRGB = (PackChannel(fRed) << 16) | (PackChannel(fGreen) << 8) | PackChannel(fBlue);
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogNearPlane(float fDistance) {
    s_fFogNearPlane = fDistance;
    UpdateSeparation();
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogFarPlane(float fDistance) {
    s_fFogFarPlane = fDistance;
    UpdateSeparation();
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogValueAtFarPlane(float fValue) {
    s_fFogValueAtFarPlane = fValue;
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetSkyboxFogBlendFactor(float fFactor) {
    // A NaN from a corrupt level counts as no fog on the sky, so the factor always lies in 0..1.
    s_fSkyboxFogBlendFactor = !(fFactor > 0.0f) ? 0.0f : (fFactor > 1.0f ? 1.0f : fFactor);
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetGraphFogPoint(const Tavik_Vector_2& xPoint) {
    s_xGraphFogExtraPoint = xPoint;
    if (s_pxGraphFogGraph != nullptr) {
        RebuildGraph();
    }
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::Platform_Render() {}

void Tavik_Fog::UpdateSeparation() {
    // With equal planes the 1 only avoids a division by 0: the one distance that is neither before
    // nor beyond them gives position 0.
    s_fOneOverFogPlaneSeparation =
        s_fFogFarPlane == s_fFogNearPlane ? 1.0f : 1.0f / (s_fFogFarPlane - s_fFogNearPlane);
}

void Tavik_Fog::FreeGraph() {
    delete s_pxGraphFogGraph;
    s_pxGraphFogGraph = nullptr;
}

void Tavik_Fog::RebuildGraph() {
    FreeGraph();
    if (!s_bGraphFogEnabled) {
        return;
    }
    // Without memory for the curve the fog stays linear.
    s_pxGraphFogGraph = new (std::nothrow) Tavik_FogGraph;
    if (s_pxGraphFogGraph == nullptr) {
        return;
    }
    Tavik_FogGraph& xGraph = *s_pxGraphFogGraph;
    const float fFar = s_fFogValueAtFarPlane;
    xGraph.Append(-1.0f, -fFar);
    xGraph.Append(0.0f, 0.0f);
    xGraph.Append(1.0f, fFar);
    xGraph.Append(2.0f, 2.0f * fFar);
    // The ends are picked by position in the list, so the shaping point's x must be above -1 and
    // at most 2; otherwise it becomes an end itself and loses its y below.
    xGraph.Insert(s_xGraphFogExtraPoint.x, s_xGraphFogExtraPoint.y);
    // The end points are phantoms that continue the curve's slope past the real points.
    Tavik_FogGraphPoint* pxFirst = xGraph.m_pxFirst;
    // With far value 0.8 and shaping point (0.5, 0.2), the first y becomes 2 * 0 - 0.2 = -0.2 and
    // the last 2 * 0.8 - 0.2 = 1.4.
    pxFirst->m_fY = 2.0f * pxFirst->m_pxNext->m_fY - pxFirst->m_pxNext->m_pxNext->m_fY;
    Tavik_FogGraphPoint* pxLast = xGraph.m_pxLast;
    pxLast->m_fY = 2.0f * pxLast->m_pxPrev->m_fY - pxLast->m_pxPrev->m_pxPrev->m_fY;
}

// ---- Density -----------------------------------------------------------------------------------------------

float Tavik_Fog::GetFogDensityAtDistance(float fDistance) {
    if (!s_bFogIsEnabled || fDistance < s_fFogNearPlane) {
        return 0.0f;
    }
    if (fDistance > s_fFogFarPlane) {
        return s_fFogValueAtFarPlane;
    }
    // Position between the planes, 0 at the near one and 1 at the far one: planes at 10 and 30 put
    // a distance of 15 at 0.25.
    const float fX = (fDistance - s_fFogNearPlane) * s_fOneOverFogPlaneSeparation;
    if (!s_bGraphFogEnabled || s_pxGraphFogGraph == nullptr) {
        return fX * s_fFogValueAtFarPlane;
    }
    const Tavik_FogGraphPoint* pxPoint = s_pxGraphFogGraph->m_pxFirst;
    while (pxPoint->m_pxNext != nullptr && pxPoint->m_pxNext->m_fX < fX) {
        pxPoint = pxPoint->m_pxNext;
    }
    const Tavik_FogGraphPoint* pxNext = pxPoint->m_pxNext;
    if (pxNext == nullptr || pxNext->m_fX == pxPoint->m_fX) {
        return pxPoint->m_fY;
    }
    const float fT = (fX - pxPoint->m_fX) / (pxNext->m_fX - pxPoint->m_fX);
    // A cubic needs a neighbour on both sides, so the end spans are linear. A distance exactly at
    // the near plane lands here with fT = 1 and gets the y of the point at 0.
    if (pxPoint->m_pxPrev == nullptr || pxNext->m_pxNext == nullptr) {
        return pxPoint->m_fY * (1.0f - fT) + pxNext->m_fY * fT;
    }
    const float fP0 = pxPoint->m_pxPrev->m_fY;
    const float fP1 = pxPoint->m_fY;
    const float fP2 = pxNext->m_fY;
    const float fP3 = pxNext->m_pxNext->m_fY;
    // A Catmull-Rom cubic, which passes through the points: fT = 0 gives fP1 and fT = 1 gives fP2.
    // In the example above, position 0.25 has fT = 0.5 between 0 and 0.2, with neighbours -0.2 and
    // 0.8, and yields 0.075 where linear fog would give 0.2.
    return fP1 + 0.5f * ((fP2 - fP0) * fT + (2.0f * fP0 - 5.0f * fP1 + 4.0f * fP2 - fP3) * fT * fT +
                         (-fP0 + 3.0f * fP1 - 3.0f * fP2 + fP3) * fT * fT * fT);
}
