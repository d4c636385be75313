// The local player's per-frame line-of-sight cache: the wall, edge and cliff probes, the target searches
// and the weapon's aim ask many questions per frame, most of them repeats with the same origin and
// direction. Up to twelve results of the current frame are kept and a repeat, or a question that an
// earlier broader or longer test already settles, is answered from them. Records are compared field by
// field (never as bytes: the query has padding and floats where -0 equals 0).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

// Use the cache at all (true), compare the whole query (false: the relaxed matching), and recompute
// every cached answer for checking (false; the recomputed result is thrown away).
extern bool g_bUsePlayerLOSCaching;
extern bool g_bPlayerLOSCachingAbsoluteInputMatch;
extern bool g_bValidateLOSCaching;

class KX_Player_LOSCache {
public:
    static constexpr uint32_t kNumRecords = 12;

    // What a record was asked: a test against the level and every entity, or the level alone.
    enum Kind : uint8_t {
        KIND_EVERYTHING = 0,
        KIND_ENVIRONMENT = 1,
    };

    // The engine test a miss falls back on.
    using EngineTest = Tavik_LOS_OutputData* (*)(const Tavik_LOS_InputData&);

    struct Record {
        Tavik_LOS_InputData m_xQuery;
        Tavik_LOS_OutputData m_xResult;
        // The frame the record was stored in; -1 for none (wider than the frame counter, so that no
        // frame number can make a cleared record count).
        int64_t m_iFrame = -1;
        uint8_t m_uKind = KIND_EVERYTHING;
    };

    // Answers from the cache, or runs `engineTest` and stores its result. Without caching the engine is
    // asked every time. Null for a null query or when the engine gives no result. The answer stays
    // valid until the next test (a record is only overwritten in a later frame).
    const Tavik_LOS_OutputData* Test(const Tavik_LOS_InputData* query, Kind kind, EngineTest engineTest);

    // The record of this frame that answers the query, or null.
    const Tavik_LOS_OutputData* Find(const Tavik_LOS_InputData* query, Kind kind);
    // Stores a result of this frame in the first record not of this frame; nothing when every record
    // belongs to this frame or either pointer is null.
    void Add(const Tavik_LOS_InputData* query, const Tavik_LOS_OutputData* result, Kind kind);
    // Forgets every record.
    void Invalidate();

    const Record& GetRecord(uint32_t index) const { return m_axRecords[index]; }

    // "No hit up to the asked maximum", for a cached hit that lies beyond it. Shared; its distance is
    // rewritten for every query it answers.
    static const Tavik_LOS_OutputData* GetFakeNegative(float maxDistance);

private:
    // The fields every match needs: origin, direction, ignored entity and both polygon masks.
    static bool SameRay(const Tavik_LOS_InputData& stored, const Tavik_LOS_InputData& query);
    static bool Hit(const Tavik_LOS_OutputData& result) {
        return result.m_uEntityGUID != 0 || result.m_bHitEnvironment;
    }
    // The relaxed answer of one record, or null when it does not fit.
    static const Tavik_LOS_OutputData* RelaxedAnswer(const Record& record, const Tavik_LOS_InputData& query,
                                                     Kind kind);

    Record m_axRecords[kNumRecords];
};
