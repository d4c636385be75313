/*
 * Loads, holds and saves a lift's data on top of a spline's path. The constructor gives the object
 * a constant speed curve, which ReadSpeedCurve replaces with the sample table from the record,
 * whatever form the curve was stored in. ReadFromChunkStream then takes a value and the pairs, and
 * WriteToChunkStream puts everything back in the same order, with the curve in its samples-only
 * form. The object owns the curve and the pair array and frees both.
 */
#include "engine/entities/Tavik_ServerNode_LiftSpline.h"

#include <initializer_list>
#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerNode_LiftSpline> Tavik_ServerNode_LiftSpline::s_xLiftSplineList(4);

namespace {

// A graph of constant speed: four points at keys -1, 0, 1 and 2 and the sample table taken from them.
Tavik_Graph<float>* MakeDefaultSpeedCurve() {
    Tavik_Graph<float>* const curve = new (std::nothrow) Tavik_Graph<float>(Tavik_ServerNode_LiftSpline::kDefaultSamples);
    if (curve == nullptr) {
        return nullptr;
    }
    // The keys reach one step beyond 0 to 1 on both sides, and all four points have the same
    // value, so the curve is flat.
    for (const float key : {-1.0f, 0.0f, 1.0f, 2.0f}) {
        curve->AddPointInternal(Tavik_ServerNode_LiftSpline::kDefaultSpeed, key);
    }
    curve->ReCalculateDiscreteSamples();
    return curve;
}

bool IsConstant(const Tavik_Graph<float>& curve) {
    // The comparison is exact. A single sample counts as constant, and the caller must rule out an
    // empty table first.
    for (uint32_t index = 1; index < curve.GetSampleCount(); ++index) {
        if (curve.GetSample(index) != curve.GetSample(0)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A constructor cannot report that the curve could not be allocated, so the pointer may be null
// after it. CreateFromChunkBuffer and WriteToChunkStream test for that.
Tavik_ServerNode_LiftSpline::Tavik_ServerNode_LiftSpline(uint32_t guid)
    : Tavik_ServerNode_Spline(guid, kClassification), m_pxSpeedCurve(MakeDefaultSpeedCurve()) {
    s_xLiftSplineList.AddToList(this);
}

Tavik_ServerNode_LiftSpline::~Tavik_ServerNode_LiftSpline() {
    s_xLiftSplineList.Remove(this);
    delete m_pxSpeedCurve;
    delete[] m_pxPairs;
}

Tavik_ServerNode_LiftSpline* Tavik_ServerNode_LiftSpline::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    Tavik_ServerNode_LiftSpline* const spline = Create<Tavik_ServerNode_LiftSpline>(guid, data);
    // Without its curve a lift spline is of no use to anybody.
    if (spline != nullptr && spline->m_pxSpeedCurve == nullptr) {
        data.SetError();
    }
    return spline;
}

bool Tavik_ServerNode_LiftSpline::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    int32_t version = 0;
    if (stream.IsInError() || !stream.ReadS32(version) || !Tavik_ServerNode_Spline::ReadFromChunkStream(stream)) {
        return false;
    }
    // The spline's record has been read by now whatever the lift version is. With another version
    // the path is loaded and the lift data stays as it was.
    if (version != kRecordVersion) {
        return true;
    }
    uint32_t word = 0;
    if (!stream.ReadU32(word) || !ReadSpeedCurve(stream)) {
        return false;
    }
    float value = 0.0f;
    uint32_t pairCount = 0;
    // A pair is two floats, 8 bytes. Checking the count against the stream first keeps a bad count
    // from causing a huge allocation.
    if (!stream.ReadFloat(value) || !stream.ReadU32(pairCount) ||
        !Tavik_LevelDataCursor::HasRoomFor(stream, pairCount, 8)) {
        return false;
    }
    Pair* pairs = nullptr;
    if (pairCount > 0) {
        Tavik_ResourceAllocator::PushResource(kResourceType);
        pairs = new (std::nothrow) Pair[pairCount];
        // Popped before the null check, so the push is undone on the failing path too.
        Tavik_ResourceAllocator::PopResource();
        if (pairs == nullptr) {
            stream.SetError();
            return false;
        }
        for (uint32_t index = 0; index < pairCount; ++index) {
            if (!stream.ReadFloat(pairs[index].m_fFirst) || !stream.ReadFloat(pairs[index].m_fSecond)) {
                delete[] pairs;
                return false;
            }
        }
    }
    // The word, value and pairs wait in locals until the last pair is read, so a failure before
    // this point leaves the old ones in place and the old array still owned.
    m_uWord = word;
    m_fLiftValue = value;
    delete[] m_pxPairs;
    m_pxPairs = pairs;
    m_uPairCount = pairCount;
    return true;
}

bool Tavik_ServerNode_LiftSpline::ReadSpeedCurve(Tavik_Chunk_Stream& stream) {
    uint32_t form = 0;
    if (!stream.ReadU32(form)) {
        return false;
    }
    // The key points of the older forms are passed over: the sample table after them is the curve.
    uint32_t pointCount = 0;
    uint32_t extraBytes = 0;
    // In the oldest form the first word is itself the point count: 4 means four points, 32 bytes,
    // to pass over. The two list forms keep the count in a second word, and 10001 has 12 more
    // bytes after the points.
    if (form < kCurvePointList) {
        pointCount = form;
    } else if (form == kCurvePointList || form == kCurvePointListWithLimits) {
        if (!stream.ReadU32(pointCount)) {
            return false;
        }
        extraBytes = form == kCurvePointListWithLimits ? 12u : 0u;
    } else {
        // From 10002 upwards there are no points, just one word to skip before the sample count.
        extraBytes = 4;
    }
    // The room check must come before the multiplication: a count of 0x20000000 times 8 wraps to 0
    // in 32 bits, and nothing would be skipped.
    if (!Tavik_LevelDataCursor::HasRoomFor(stream, pointCount, 8) || !Tavik_LevelDataCursor::Skip(stream, pointCount * 8u) ||
        !Tavik_LevelDataCursor::Skip(stream, extraBytes)) {
        return false;
    }
    uint32_t sampleCount = 0;
    if (!stream.ReadU32(sampleCount) || !Tavik_LevelDataCursor::HasRoomFor(stream, sampleCount, 4)) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(kResourceType);
    Tavik_Graph<float>* const curve = new (std::nothrow) Tavik_Graph<float>(sampleCount);
    Tavik_ResourceAllocator::PopResource();
    // A graph with a different number of samples is refused like a failed allocation, because the
    // loop below sets every index up to sampleCount.
    if (curve == nullptr || curve->GetSampleCount() != sampleCount) {
        delete curve;
        stream.SetError();
        return false;
    }
    for (uint32_t index = 0; index < sampleCount; ++index) {
        float sample = 0.0f;
        if (!stream.ReadFloat(sample)) {
            delete curve;
            return false;
        }
        curve->SetSample(index, sample);
    }
    // The old curve is freed only once the new one is complete, so a failed read keeps a usable
    // curve.
    delete m_pxSpeedCurve;
    m_pxSpeedCurve = curve;
    return true;
}

bool Tavik_ServerNode_LiftSpline::WriteSpeedCurve(Tavik_Chunk_Stream& stream) const {
    // The second word is the one that ReadSpeedCurve skips for this form.
    if (!stream.WriteU32(kCurveSamplesOnly) || !stream.WriteU32(1)) {
        return false;
    }
    const Tavik_Graph<float>& curve = *m_pxSpeedCurve;
    // A flat curve shrinks to one sample: the default of 16 samples at 1.75 is stored as the count
    // 1 and 1.75.
    if (curve.GetSampleCount() > 0 && IsConstant(curve)) {
        return stream.WriteU32(1) && stream.WriteFloat(curve.GetSample(0));
    }
    // A curve with four key points is stored as two samples, its values at keys 0 and 1.
    if (curve.GetNumPoints() == 4) {
        return stream.WriteU32(2) && stream.WriteFloat(curve.GetValue(0.0f)) && stream.WriteFloat(curve.GetValue(1.0f));
    }
    if (!stream.WriteU32(curve.GetSampleCount())) {
        return false;
    }
    for (uint32_t index = 0; index < curve.GetSampleCount(); ++index) {
        if (!stream.WriteFloat(curve.GetSample(index))) {
            return false;
        }
    }
    return true;
}

bool Tavik_ServerNode_LiftSpline::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // The null test must come first, since WriteSpeedCurve dereferences the curve.
    if (m_pxSpeedCurve == nullptr || !stream.WriteS32(kRecordVersion) ||
        !Tavik_ServerNode_Spline::WriteToChunkStream(stream) || !stream.WriteU32(m_uWord) || !WriteSpeedCurve(stream) ||
        !stream.WriteFloat(m_fLiftValue) || !stream.WriteU32(m_uPairCount)) {
        return false;
    }
    for (uint32_t index = 0; index < m_uPairCount; ++index) {
        if (!stream.WriteFloat(m_pxPairs[index].m_fFirst) || !stream.WriteFloat(m_pxPairs[index].m_fSecond)) {
            return false;
        }
    }
    return true;
}
