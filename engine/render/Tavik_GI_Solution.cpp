/*
 * Answers how much light reaches a point, from stored probes and from dynamic photons, as four
 * terms per colour channel: a constant, then x, y and z. SetSolution hands the probes over,
 * GetStaticIrradiance searches their tree and blends the nearest ones, and GetDynamicIrradiance
 * sums photons through a callback. CalculateDiffuseAtPoint adds the two and evaluates them for a
 * normal. The search keeps its working state in the handler and in the shared s_auStack, so two
 * static queries must not run at the same time.
 */
#include "engine/render/Tavik_GI_Solution.h"

#include <bit>
#include <cmath>

#include "engine/render/Tavik_Chunk_GI_Solution.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_GI_Solution_Handler Tavik_GI_Solution::s_xHandler;
Tavik_SphericalHarmonics_Order2_RGB Tavik_GI_Solution::s_xSHForCurrentRender;
uint32_t Tavik_GI_Solution::s_auStack[STACK_SIZE] = {};

namespace {

using SH = Tavik_SphericalHarmonics_Order2_RGB;
constexpr int kTermsPerChannel = SH::COEFFICIENTS_PER_CHANNEL;

// The dynamic irradiance's fixed scales: 4/17 for the constant terms and one unit in the last place
// above 8/17 for the direction terms (the exact bit patterns the lighting was tuned with).
const float kDynamicConstantScale = std::bit_cast<float>(0x3E70F0F1u);
const float kDynamicDirectionScale = std::bit_cast<float>(0x3EF0F0F2u);

float Coordinate(const Tavik_Vector_3& xPoint, uint32_t uAxis) {
    return uAxis == 0 ? xPoint.x : (uAxis == 1 ? xPoint.y : xPoint.z);
}

float SquaredDistance(const Tavik_GI_Probe& xProbe, const Tavik_Vector_3& xPoint) {
    const float fX = xPoint.x - xProbe.m_fX;
    const float fY = xPoint.y - xProbe.m_fY;
    const float fZ = xPoint.z - xProbe.m_fZ;
    return fX * fX + fY * fY + fZ * fZ;
}

void Clear(SH& xOut) {
    for (float& fTerm : xOut.m_afCoefficients) {
        fTerm = 0.0f;
    }
}

// Carries the output and the query point through the photon callback's untyped context pointer.
struct DynamicSum {
    SH* m_pxOut;
    const Tavik_Vector_3* m_pxPoint;
};

// Adds one photon's light to the sum, unscaled; GetDynamicIrradiance applies the fixed scales once
// after the last photon. Photons that are off or have no positive range are skipped, which also
// keeps the division by the range valid.
void AddDynamicPhoton(Tavik_Photon& xPhoton, void* pContext) {
    const DynamicSum& xSum = *static_cast<const DynamicSum*>(pContext);
    if ((xPhoton.m_uFlags & Tavik_Photon::FLAG_ON) == 0 || !(xPhoton.m_fRange > 0.0f)) {
        return;
    }
    Tavik_Vector_3 xDirection(xPhoton.m_xPosition.x - xSum.m_pxPoint->x, xPhoton.m_xPosition.y - xSum.m_pxPoint->y,
                              xPhoton.m_xPosition.z - xSum.m_pxPoint->z);
    const float fDistance = std::sqrt(xDirection.x * xDirection.x + xDirection.y * xDirection.y +
                                      xDirection.z * xDirection.z);
    if (!(fDistance < xPhoton.m_fRange)) {
        return;
    }
    // A photon exactly at the point has no direction. Its vector stays zero, so it adds to the
    // constant term alone and nothing is divided by zero.
    if (fDistance != 0.0f) {
        xDirection.x /= fDistance;
        xDirection.y /= fDistance;
        xDirection.z /= fDistance;
    }
    // Linear fall-off: at distance 3 with range 4 a photon gives 0.25 of its colour, and it
    // reaches zero at the range itself.
    const float fFallOff = 1.0f - fDistance / xPhoton.m_fRange;
    const float afColour[3] = {xPhoton.m_fRed, xPhoton.m_fGreen, xPhoton.m_fBlue};
    for (int iChannel = 0; iChannel < 3; ++iChannel) {
        const float fAmount = fFallOff * afColour[iChannel];
        float* const pfTerms = &xSum.m_pxOut->m_afCoefficients[iChannel * kTermsPerChannel];
        pfTerms[0] += fAmount;
        pfTerms[1] += fAmount * xDirection.x;
        pfTerms[2] += fAmount * xDirection.y;
        pfTerms[3] += fAmount * xDirection.z;
    }
}

}  // namespace

// The axis is packed into the lowest mantissa bits of y, so code that changes or recomputes m_fY
// also changes how the tree is searched.
uint32_t Tavik_GI_Probe::GetSplitAxis() const { return std::bit_cast<uint32_t>(m_fY) & 3u; }

// ---- Tavik_GI_Solution_Handler ---------------------------------------------------------------------------

void Tavik_GI_Solution_Handler::Reset() {
    delete[] m_pxProbes;
    m_pxProbes = nullptr;
    m_uNumProbes = 0;
    m_uNumNearest = 0;
}

// The array must not be the one already held, because Reset deletes that before the new pointer is
// stored. A null array gives a count of 0 whatever uCount says, while the offsets and scales are
// still copied.
void Tavik_GI_Solution_Handler::SetSolution(Tavik_GI_Probe* pxProbes, uint32_t uCount,
                                            const float (&afOffsets)[NUM_TERMS], const float (&afScales)[NUM_TERMS]) {
    Reset();
    m_pxProbes = pxProbes;
    m_uNumProbes = pxProbes != nullptr ? uCount : 0;
    for (uint32_t u = 0; u < NUM_TERMS; ++u) {
        m_afOffsets[u] = afOffsets[u];
        m_afScales[u] = afScales[u];
    }
}

void Tavik_GI_Solution_Handler::GetProbeTerms(const Tavik_GI_Probe& xProbe, SH& xOut) const {
    for (uint32_t u = 0; u < NUM_TERMS; ++u) {
        // With scale 0.01 and offset -1, a byte of 200 becomes 200 x 0.01 - 1 = 1.
        xOut.m_afCoefficients[u] = static_cast<float>(xProbe.m_aucTerms[u]) * m_afScales[u] + m_afOffsets[u];
    }
}

// Slots fill in the order the probes are visited and are never sorted; only the index of the
// farthest one is tracked, which is all that replacement and pruning need.
void Tavik_GI_Solution_Handler::ConsiderProbe(uint32_t uIndex, const Tavik_Vector_3& xPoint) {
    const Tavik_GI_Probe& xProbe = m_pxProbes[uIndex];
    const float fDistance = SquaredDistance(xProbe, xPoint);
    if (m_uNumNearest < NUM_NEAREST) {
        m_apxNearest[m_uNumNearest] = &xProbe;
        m_afNearestDistanceSquared[m_uNumNearest] = fDistance;
        // The first probe sets m_uFarthest without a comparison, since the distance in that slot
        // is left from an earlier query.
        if (m_uNumNearest == 0 || fDistance > m_afNearestDistanceSquared[m_uFarthest]) {
            m_uFarthest = m_uNumNearest;
        }
        ++m_uNumNearest;
        return;
    }
    if (!(fDistance < m_afNearestDistanceSquared[m_uFarthest])) {
        return;
    }
    m_apxNearest[m_uFarthest] = &xProbe;
    m_afNearestDistanceSquared[m_uFarthest] = fDistance;
    // The replaced slot may no longer be the farthest, so all six are compared again.
    uint32_t uFarthest = 0;
    for (uint32_t u = 1; u < NUM_NEAREST; ++u) {
        if (m_afNearestDistanceSquared[u] > m_afNearestDistanceSquared[uFarthest]) {
            uFarthest = u;
        }
    }
    m_uFarthest = uFarthest;
}

void Tavik_GI_Solution_Handler::GetStaticIrradiance(SH& xOut, const Tavik_Vector_3& xPoint) {
    Clear(xOut);
    if (!HasProbes()) {
        // The default light from above: a surface facing up (n.y = -1 in this y-down world) is white.
        for (int iChannel = 0; iChannel < 3; ++iChannel) {
            xOut.m_afCoefficients[iChannel * kTermsPerChannel + 2] = -1.0f;
        }
        return;
    }

    // Depth-first six-nearest search over the implicit tree. Only far children wait on the stack (the
    // near child is taken at once), so the stack holds at most one entry per level; 0 marks its bottom.
    // Child indices are worked out in 64 bits: 2b must not wrap for the large counts a file can claim.
    m_uNumNearest = 0;
    m_uFarthest = 0;
    uint32_t* const puStack = Tavik_GI_Solution::s_auStack;
    uint32_t uDepth = 0;
    puStack[uDepth++] = 0;
    // HasProbes has ensured a count of at least 2, so this cannot wrap below zero.
    const uint64_t uLastIndex = static_cast<uint64_t>(m_uNumProbes) - 1;
    uint32_t uProbe = 1;
    while (uProbe != 0) {
        const Tavik_GI_Probe& xProbe = m_pxProbes[uProbe];
        const uint64_t uLowChild = 2 * static_cast<uint64_t>(uProbe);
        uint32_t uNext = 0;
        // Passes only when the high child 2b + 1 is in the array too. With 6 probes the last index
        // is 5: node 2 has children 4 and 5 and passes, node 3 would need 6 and 7 and does not.
        if (uLowChild < uLastIndex) {
            const uint32_t uAxis = xProbe.GetSplitAxis();
            // An axis of 3 names no coordinate: such a node cannot prune, so both children are searched.
            const bool bKnownAxis = uAxis < 3;
            const float fDelta = bKnownAxis ? Coordinate(xPoint, uAxis) - xProbe.GetCoordinate(uAxis) : 0.0f;
            const uint32_t uNear = static_cast<uint32_t>(fDelta > 0.0f ? uLowChild + 1 : uLowChild);
            const uint32_t uFar = static_cast<uint32_t>(fDelta > 0.0f ? uLowChild : uLowChild + 1);
            // Every probe beyond the split plane is at least |fDelta| away. With fDelta 3 and a
            // farthest held squared distance of 8, 9 is not below 8 and the far side is skipped.
            // Until six probes are held nothing may be pruned. The test runs before this node
            // itself is considered, which can only let through more than needed.
            const bool bFarMayHold = !bKnownAxis || m_uNumNearest < NUM_NEAREST ||
                                     fDelta * fDelta < m_afNearestDistanceSquared[m_uFarthest];
            // A tree deeper than the stack loses the far branch that does not fit.
            if (bFarMayHold && uDepth < Tavik_GI_Solution::STACK_SIZE) {
                puStack[uDepth++] = uFar;
            }
            uNext = uNear;
        }
        ConsiderProbe(uProbe, xPoint);
        if (uNext == 0) {
            // At a leaf the search resumes with the latest waiting far child; popping the 0 at the
            // bottom ends the loop.
            uNext = puStack[--uDepth];
        }
        uProbe = uNext;
    }

    if (m_uNumNearest == 0) {
        return;
    }
    float fWeightSum = 0.0f;
    SH xTerms;
    for (uint32_t u = 0; u < m_uNumNearest; ++u) {
        // The added 0.001 keeps the weight finite, at most about 1000, when the point lies on a
        // probe. Two probes at squared distances 0.999 and 3.999 weigh 1 and 0.25, so after the
        // division by the sum 1.25 they count for 0.8 and 0.2.
        const float fWeight = 1.0f / (m_afNearestDistanceSquared[u] + 0.001f);
        fWeightSum += fWeight;
        GetProbeTerms(*m_apxNearest[u], xTerms);
        for (uint32_t uTerm = 0; uTerm < NUM_TERMS; ++uTerm) {
            xOut.m_afCoefficients[uTerm] += fWeight * xTerms.m_afCoefficients[uTerm];
        }
    }
    const float fScale = 1.0f / fWeightSum;
    for (float& fTerm : xOut.m_afCoefficients) {
        fTerm *= fScale;
    }
}

void Tavik_GI_Solution_Handler::GetDynamicIrradiance(SH& xOut, const Tavik_Vector_3& xPoint) {
    Clear(xOut);
    DynamicSum xSum{&xOut, &xPoint};
    Tavik_Photon_System::ForEachDynamicPhoton(&AddDynamicPhoton, &xSum);
    for (int iChannel = 0; iChannel < 3; ++iChannel) {
        float* const pfTerms = &xOut.m_afCoefficients[iChannel * kTermsPerChannel];
        pfTerms[0] *= kDynamicConstantScale;
        pfTerms[1] *= kDynamicDirectionScale;
        pfTerms[2] *= kDynamicDirectionScale;
        pfTerms[3] *= kDynamicDirectionScale;
    }
}

// Evaluates constant + x, y, z terms times the normal for each channel, clamping only after static
// and dynamic light are added. With the default light a normal of y = -1 gives -1 x -1 = 1, a
// sideways normal 0, and y = +1 gives -1, clamped to 0.
void Tavik_GI_Solution_Handler::CalculateDiffuseAtPoint(Tavik_RGBA& xColour, const Tavik_Vector_3& xPoint,
                                                        const Tavik_Vector_3& xNormal, bool bIncludeDynamic) {
    SH xLight;
    GetStaticIrradiance(xLight, xPoint);
    if (bIncludeDynamic) {
        SH xDynamic;
        GetDynamicIrradiance(xDynamic, xPoint);
        for (uint32_t u = 0; u < NUM_TERMS; ++u) {
            xLight.m_afCoefficients[u] += xDynamic.m_afCoefficients[u];
        }
    }
    float afChannels[3];
    for (int iChannel = 0; iChannel < 3; ++iChannel) {
        const float* const pfTerms = &xLight.m_afCoefficients[iChannel * kTermsPerChannel];
        afChannels[iChannel] = pfTerms[0] + pfTerms[1] * xNormal.x + pfTerms[2] * xNormal.y + pfTerms[3] * xNormal.z;
    }
    const auto Clamp = [](float fValue) { return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue); };
    xColour.r = Clamp(afChannels[0]);
    xColour.g = Clamp(afChannels[1]);
    xColour.b = Clamp(afChannels[2]);
    xColour.a = Clamp(xColour.a);
}

// ---- Tavik_GI_Solution -----------------------------------------------------------------------------------

void Tavik_GI_Solution::Initialise() {
    s_xHandler.Reset();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("GISN"), &Tavik_RunChunkReader<Tavik_Chunk_GI_Solution>);
}

void Tavik_GI_Solution::Shutdown() { s_xHandler.Reset(); }

void Tavik_GI_Solution::Reset() { s_xHandler.Reset(); }
