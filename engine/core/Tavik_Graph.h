// A curve of values (float, Tavik_Vector_2, Tavik_Vector_3 or Tavik_RGBA) over a float key: an ordered chain of key points
// evaluated with Catmull-Rom segments (straight at the ends), and the curve sampled at evenly spaced
// keys, which answers when there are no key points. The clamping helpers raise a value, or each
// component of a Tavik_Vector_2 against the same limit, to a lower limit or lower it to an upper one.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Vector_2.h"

namespace Tavik_GraphClamp {
inline void ToMinimum(float& fValue, float fLimit) {
    if (fValue < fLimit) {
        fValue = fLimit;
    }
}
inline void ToMaximum(float& fValue, float fLimit) {
    if (fValue > fLimit) {
        fValue = fLimit;
    }
}
inline void ToMinimum(Tavik_Vector_2& xValue, float fLimit) {
    ToMinimum(xValue.x, fLimit);
    ToMinimum(xValue.y, fLimit);
}
inline void ToMaximum(Tavik_Vector_2& xValue, float fLimit) {
    ToMaximum(xValue.x, fLimit);
    ToMaximum(xValue.y, fLimit);
}
}  // namespace Tavik_GraphClamp

// One key point; the chain owns the points behind it.
template <typename T>
struct Tavik_Graph_Point {
    T m_xValue{};
    float m_fKey = 0.0f;
    Tavik_Graph_Point* m_pxNext = nullptr;
    Tavik_Graph_Point* m_pxPrev = nullptr;

    // Frees every point behind this one (not this one), walking the chain rather than recursing so
    // that a long chain cannot exhaust the stack.
    void DeleteRecursive() {
        Tavik_Graph_Point* pxPoint = m_pxNext;
        m_pxNext = nullptr;
        while (pxPoint != nullptr) {
            Tavik_Graph_Point* pxNext = pxPoint->m_pxNext;
            delete pxPoint;
            pxPoint = pxNext;
        }
    }
};

// The key points of a graph with the limits its values may be clamped to.
template <typename T>
struct Tavik_Graph_PointList {
    // Top bit of the flag word: clamp every value to the minimum and maximum.
    static constexpr uint32_t kClampFlag = 0x80000000u;

    Tavik_Graph_Point<T>* m_pxFirst = nullptr;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
    uint32_t m_uFlags = 0;

    Tavik_Graph_PointList() = default;
    Tavik_Graph_PointList(const Tavik_Graph_PointList&) = delete;
    Tavik_Graph_PointList& operator=(const Tavik_Graph_PointList&) = delete;
    ~Tavik_Graph_PointList() {
        if (m_pxFirst != nullptr) {
            m_pxFirst->DeleteRecursive();
            delete m_pxFirst;
        }
    }
};

template <typename T>
class Tavik_Graph {
public:
    static void ClampToMinimum(T& xValue, float fLimit) { Tavik_GraphClamp::ToMinimum(xValue, fLimit); }
    static void ClampToMaximum(T& xValue, float fLimit) { Tavik_GraphClamp::ToMaximum(xValue, fLimit); }

    // A graph of sampleCount samples (all zero) and no point list. When the samples cannot be had the
    // sample count is 0 (IsValid answers false).
    explicit Tavik_Graph(uint32_t uSampleCount = 0) { SetSampleCount(uSampleCount); }
    Tavik_Graph(const Tavik_Graph&) = delete;
    Tavik_Graph& operator=(const Tavik_Graph&) = delete;
    ~Tavik_Graph() {
        delete[] m_paxSamples;
        delete m_pxPointList;
    }

    bool IsValid() const { return m_uSampleCount > 0; }

    // Replaces the samples by sampleCount zero samples; false (and no samples) when they cannot be had.
    bool SetSampleCount(uint32_t uSampleCount) {
        delete[] m_paxSamples;
        m_paxSamples = nullptr;
        m_uSampleCount = 0;
        if (uSampleCount > 0) {
            m_paxSamples = new (std::nothrow) T[uSampleCount]{};
            m_uSampleCount = m_paxSamples != nullptr ? uSampleCount : 0;
        }
        return m_uSampleCount == uSampleCount;
    }
    void SetSample(uint32_t uIndex, const T& xValue) {
        if (uIndex < m_uSampleCount) {
            m_paxSamples[uIndex] = xValue;
        }
    }

    // Creates the point list (no points, no clamping) when missing; false when it cannot be had.
    bool CreatePointList() {
        if (m_pxPointList == nullptr) {
            m_pxPointList = new (std::nothrow) Tavik_Graph_PointList<T>();
        }
        return m_pxPointList != nullptr;
    }

    // Links a new point into the chain in key order: after the last point whose key is below the new
    // key, so before points of an equal key, but never before the first point. Null when the point
    // (or the point list) cannot be had.
    Tavik_Graph_Point<T>* AddPointInternal(const T& xValue, float fKey) {
        if (!CreatePointList()) {
            return nullptr;
        }
        Tavik_Graph_Point<T>* pxNew = new (std::nothrow) Tavik_Graph_Point<T>();
        if (pxNew == nullptr) {
            return nullptr;
        }
        pxNew->m_xValue = xValue;
        pxNew->m_fKey = fKey;
        Tavik_Graph_Point<T>* pxAt = m_pxPointList->m_pxFirst;
        if (pxAt == nullptr) {
            m_pxPointList->m_pxFirst = pxNew;
            return pxNew;
        }
        while (pxAt->m_pxNext != nullptr && pxAt->m_pxNext->m_fKey < fKey) {
            pxAt = pxAt->m_pxNext;
        }
        pxNew->m_pxPrev = pxAt;
        pxNew->m_pxNext = pxAt->m_pxNext;
        if (pxAt->m_pxNext != nullptr) {
            pxAt->m_pxNext->m_pxPrev = pxNew;
        }
        pxAt->m_pxNext = pxNew;
        return pxNew;
    }

    // Extrapolates the first and last points from their two inner neighbours (2 × near − far), so the
    // curve leaves its inner points in a straight line. Keys stay. A chain of fewer than three points
    // is left as it is: it has no two inner neighbours to extrapolate from.
    void ReCalcalculateEndPoints() {
        Tavik_Graph_Point<T>* pxFirst = GetFirstPoint();
        if (pxFirst == nullptr || pxFirst->m_pxNext == nullptr || pxFirst->m_pxNext->m_pxNext == nullptr) {
            return;
        }
        pxFirst->m_xValue = pxFirst->m_pxNext->m_xValue * 2.0f - pxFirst->m_pxNext->m_pxNext->m_xValue;
        Tavik_Graph_Point<T>* pxLast = pxFirst;
        while (pxLast->m_pxNext != nullptr) {
            pxLast = pxLast->m_pxNext;
        }
        pxLast->m_xValue = pxLast->m_pxPrev->m_xValue * 2.0f - pxLast->m_pxPrev->m_pxPrev->m_xValue;
    }

    // Samples the curve at evenly spaced keys from 0 to 1 (a single sample at key 0).
    void ReCalculateDiscreteSamples() {
        if (m_uSampleCount == 1) {
            m_paxSamples[0] = GetValue(0.0f);
            return;
        }
        for (uint32_t i = 0; i < m_uSampleCount; ++i) {
            m_paxSamples[i] = GetValue(static_cast<float>(i) / static_cast<float>(m_uSampleCount - 1));
        }
    }

    // The curve's value at a key: from the key points when there are any, else from the samples.
    T GetValue(float fKey) const {
        const Tavik_Graph_Point<T>* pxPoint = GetFirstPoint();
        if (pxPoint == nullptr) {
            return GetSampledValue(fKey);
        }
        while (pxPoint->m_pxNext != nullptr && pxPoint->m_pxNext->m_fKey < fKey) {
            pxPoint = pxPoint->m_pxNext;
        }
        const Tavik_Graph_Point<T>* pxNext = pxPoint->m_pxNext;
        if (pxNext == nullptr) {
            return Clamped(pxPoint->m_xValue);
        }
        const float fSpan = pxNext->m_fKey - pxPoint->m_fKey;
        // Two points of one key: the segment has no length, and the later point is where it ends.
        const float fU = fSpan != 0.0f ? (fKey - pxPoint->m_fKey) / fSpan : 1.0f;
        if (pxPoint->m_pxPrev == nullptr || pxNext->m_pxNext == nullptr) {
            return Clamped(pxPoint->m_xValue * (1.0f - fU) + pxNext->m_xValue * fU);
        }
        const T& xA = pxPoint->m_pxPrev->m_xValue;
        const T& xB = pxPoint->m_xValue;
        const T& xC = pxNext->m_xValue;
        const T& xD = pxNext->m_pxNext->m_xValue;
        const float fU2 = fU * fU;
        const float fU3 = fU2 * fU;
        const T xValue = xB + ((xC - xA) * fU + (xA * 2.0f - xB * 5.0f + xC * 4.0f - xD) * fU2 +
                               (xB * 3.0f - xA - xC * 3.0f + xD) * fU3) *
                                  0.5f;
        return Clamped(xValue);
    }

    Tavik_Graph_Point<T>* GetFirstPoint() const {
        return m_pxPointList != nullptr ? m_pxPointList->m_pxFirst : nullptr;
    }
    uint32_t GetNumPoints() const {
        uint32_t uCount = 0;
        for (const Tavik_Graph_Point<T>* pxPoint = GetFirstPoint(); pxPoint != nullptr; pxPoint = pxPoint->m_pxNext) {
            ++uCount;
        }
        return uCount;
    }
    Tavik_Graph_PointList<T>* GetPointList() const { return m_pxPointList; }
    uint32_t GetSampleCount() const { return m_uSampleCount; }
    const T& GetSample(uint32_t uIndex) const { return m_paxSamples[uIndex]; }

    // The curve from its samples alone, evenly spaced over keys 0 to 1. The key is clamped to [0, 1]:
    // a key before 0 gives the first sample, one at or past 1 the last; no samples give zero.
    T GetSampledValue(float fKey) const {
        if (m_uSampleCount == 0) {
            return T{};
        }
        const float fX = fKey * static_cast<float>(m_uSampleCount - 1);
        // Compared as floats first, because t is clamped to [0, 1]: the table holds the curve only
        // between its end samples, and outside them it keeps the end values. So a key between
        // -1/(n-1) and 0, whose whole part truncates to the first segment, gives the first sample and
        // never extrapolates that segment backwards, and a huge key (or no number at all) never
        // reaches the integer conversion. The last index is a whole number, so the key reaches it
        // exactly when its whole part does, and below it the conversion truncates without a call to
        // the library's trunc.
        if (!(fX >= 0.0f)) {
            return m_paxSamples[0];
        }
        if (fX >= static_cast<float>(m_uSampleCount - 1)) {
            return m_paxSamples[m_uSampleCount - 1];
        }
        const uint32_t uIndex = static_cast<uint32_t>(fX);
        const float fFraction = fX - static_cast<float>(uIndex);
        return m_paxSamples[uIndex] * (1.0f - fFraction) + m_paxSamples[uIndex + 1] * fFraction;
    }

private:
    T Clamped(T xValue) const {
        if (m_pxPointList != nullptr && (m_pxPointList->m_uFlags & Tavik_Graph_PointList<T>::kClampFlag) != 0) {
            ClampToMinimum(xValue, m_pxPointList->m_fMinimum);
            ClampToMaximum(xValue, m_pxPointList->m_fMaximum);
        }
        return xValue;
    }

    Tavik_Graph_PointList<T>* m_pxPointList = nullptr;
    uint32_t m_uSampleCount = 0;
    T* m_paxSamples = nullptr;
};
