// The sampled curves of the particle templates as they are stored in the template chunks. A curve opens
// with a word A: 10002 or more is the current form (one ignored word, then the samples); below 10000 it
// is the count of key points of an old form; 10000 and 10001 mark old forms whose key-point count
// follows (10001 with 12 further bytes). Key points are skipped (only the samples are kept), and every
// count is checked against the bytes the chunk has left before anything is skipped or allocated.
#pragma once

#include <cmath>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Graph.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"

namespace Tavik_PFX_Curve {

constexpr uint32_t kMarker = 10000;
constexpr uint32_t kMarkerWithExtra = 10001;
constexpr uint32_t kCurrentForm = 10002;
constexpr uint32_t kMarkerExtraBytes = 12;

// Bytes of one stored sample and of one stored key point (its time and its value).
template <typename T>
struct Traits;
template <>
struct Traits<float> {
    static constexpr uint32_t kSampleBytes = 4;
    static constexpr uint32_t kKeyPointBytes = 8;
    static bool Read(Tavik_Chunk_Stream& xStream, float& fValue) {
        return Tavik_ReadChunkFloat(xStream, fValue) && std::isfinite(fValue);
    }
};
template <>
struct Traits<Tavik_Vector_3> {
    static constexpr uint32_t kSampleBytes = 12;
    static constexpr uint32_t kKeyPointBytes = 16;
    static bool Read(Tavik_Chunk_Stream& xStream, Tavik_Vector_3& xValue) {
        return Tavik_ReadChunkVector3(xStream, xValue) && std::isfinite(xValue.x) && std::isfinite(xValue.y) &&
               std::isfinite(xValue.z);
    }
};
template <>
struct Traits<Tavik_RGBA> {
    static constexpr uint32_t kSampleBytes = 16;
    static constexpr uint32_t kKeyPointBytes = 20;
    static bool Read(Tavik_Chunk_Stream& xStream, Tavik_RGBA& xValue) {
        return Tavik_ReadChunkFloat(xStream, xValue.r) && Tavik_ReadChunkFloat(xStream, xValue.g) &&
               Tavik_ReadChunkFloat(xStream, xValue.b) && Tavik_ReadChunkFloat(xStream, xValue.a) &&
               std::isfinite(xValue.r) && std::isfinite(xValue.g) && std::isfinite(xValue.b) && std::isfinite(xValue.a);
    }
};

// Reads one stored curve into the graph's samples. False on a short chunk, a count the chunk cannot
// hold, a sample that is not a finite number, or no memory for the samples.
template <typename T>
bool Read(Tavik_Chunk_Stream& xStream, Tavik_Graph<T>& xGraph) {
    uint32_t uForm = 0;
    if (!Tavik_ReadChunkU32(xStream, uForm)) {
        return false;
    }
    if (uForm >= kCurrentForm) {
        uint32_t uIgnored = 0;
        if (!Tavik_ReadChunkU32(xStream, uIgnored)) {
            return false;
        }
    } else {
        uint32_t uKeyPoints = uForm;
        if (uForm >= kMarker && !Tavik_ReadChunkU32(xStream, uKeyPoints)) {
            return false;
        }
        if (!Tavik_ChunkCanHold(xStream, uKeyPoints, Traits<T>::kKeyPointBytes) ||
            !xStream.SkipData(uKeyPoints * Traits<T>::kKeyPointBytes)) {
            return false;
        }
        if (uForm == kMarkerWithExtra &&
            (!Tavik_ChunkHasBytes(xStream, kMarkerExtraBytes) || !xStream.SkipData(kMarkerExtraBytes))) {
            return false;
        }
    }
    uint32_t uSamples = 0;
    if (!Tavik_ReadChunkU32(xStream, uSamples) || !Tavik_ChunkCanHold(xStream, uSamples, Traits<T>::kSampleBytes) ||
        !xGraph.SetSampleCount(uSamples)) {
        return false;
    }
    for (uint32_t u = 0; u < uSamples; ++u) {
        T xValue{};
        if (!Traits<T>::Read(xStream, xValue)) {
            return false;
        }
        xGraph.SetSample(u, xValue);
    }
    return true;
}

// The largest and smallest sample (0 for a curve without samples).
inline float MaxSample(const Tavik_Graph<float>& xGraph) {
    float fMax = xGraph.GetSampleCount() > 0 ? xGraph.GetSample(0) : 0.0f;
    for (uint32_t u = 1; u < xGraph.GetSampleCount(); ++u) {
        fMax = std::fmax(fMax, xGraph.GetSample(u));
    }
    return fMax;
}
inline float MinSample(const Tavik_Graph<float>& xGraph) {
    float fMin = xGraph.GetSampleCount() > 0 ? xGraph.GetSample(0) : 0.0f;
    for (uint32_t u = 1; u < xGraph.GetSampleCount(); ++u) {
        fMin = std::fmin(fMin, xGraph.GetSample(u));
    }
    return fMin;
}

}  // namespace Tavik_PFX_Curve
