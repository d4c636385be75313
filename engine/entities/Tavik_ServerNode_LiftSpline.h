// Level entity type 64: a spline carrying the data of a lift: a word, a speed curve over the path, a
// value and a list of pairs. Nothing here moves a lift along it; the game's lifts read these.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Graph.h"
#include "engine/entities/Tavik_ServerNode_Spline.h"

class Tavik_ServerNode_LiftSpline : public Tavik_ServerNode_Spline {
public:
    static constexpr uint16_t kClassification = 64;
    static constexpr int32_t kRecordVersion = 0;
    // The speed curve's first word: below 10000 a point count; 10000 and 10001 a point list of two
    // layouts; 10002 and above only the sample table follows (after one word).
    static constexpr uint32_t kCurvePointList = 10000;
    static constexpr uint32_t kCurvePointListWithLimits = 10001;
    static constexpr uint32_t kCurveSamplesOnly = 10002;
    static constexpr float kDefaultSpeed = 1.75f;
    static constexpr uint32_t kDefaultSamples = 16;

    struct Pair {
        float m_fFirst = 0.0f;
        float m_fSecond = 0.0f;
    };

    // A constant speed curve of 1.75 (four points at keys -1 to 2 and 16 samples), no pairs.
    explicit Tavik_ServerNode_LiftSpline(uint32_t guid);
    ~Tavik_ServerNode_LiftSpline() override;

    static Tavik_ServerNode_LiftSpline* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // Its own version word, the spline's record, then (version 0) the lift's data. Counts that do not fit
    // in the record fail the read.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    uint32_t GetWord() const { return m_uWord; }
    const Tavik_Graph<float>& GetSpeedCurve() const { return *m_pxSpeedCurve; }
    float GetLiftValue() const { return m_fLiftValue; }
    uint32_t GetPairCount() const { return m_uPairCount; }
    const Pair* GetPairs() const { return m_pxPairs; }

    static Tavik_Hashed_List<Tavik_ServerNode_LiftSpline> s_xLiftSplineList;

private:
    bool ReadSpeedCurve(Tavik_Chunk_Stream& stream);
    bool WriteSpeedCurve(Tavik_Chunk_Stream& stream) const;

    uint32_t m_uWord = 0;
    Tavik_Graph<float>* m_pxSpeedCurve = nullptr;
    float m_fLiftValue = 0.0f;
    uint32_t m_uPairCount = 0;
    Pair* m_pxPairs = nullptr;
};
