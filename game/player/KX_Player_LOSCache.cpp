#include "game/player/KX_Player_LOSCache.h"

#include "engine/core/Tavik_Timers.h"

bool g_bUsePlayerLOSCaching = true;
bool g_bPlayerLOSCachingAbsoluteInputMatch = false;
bool g_bValidateLOSCaching = false;

namespace {

constexpr uint32_t kBoxOnlyOption = Tavik_LOS_InputData::OPTION_COARSE;

int64_t CurrentFrame() { return static_cast<int64_t>(Tavik_Timers::s_uFrameNumber); }

bool SameBoxOption(const Tavik_LOS_InputData& stored, const Tavik_LOS_InputData& query) {
    return (stored.m_uOptions & kBoxOnlyOption) == (query.m_uOptions & kBoxOnlyOption);
}

}  // namespace

const Tavik_LOS_OutputData* KX_Player_LOSCache::GetFakeNegative(float maxDistance) {
    static Tavik_LOS_OutputData s_xFakeNegativeLOSOutput = [] {
        Tavik_LOS_OutputData result;
        result.Reset(0.0f);
        result.m_iModule = -1;
        result.m_iPoly = -1;
        return result;
    }();
    s_xFakeNegativeLOSOutput.m_fDistance = maxDistance;
    return &s_xFakeNegativeLOSOutput;
}

bool KX_Player_LOSCache::SameRay(const Tavik_LOS_InputData& stored, const Tavik_LOS_InputData& query) {
    return stored.m_xOrigin == query.m_xOrigin && stored.m_xDirection == query.m_xDirection &&
           stored.m_uIgnoreGUID == query.m_uIgnoreGUID && stored.m_uPolyFlagsToIgnore == query.m_uPolyFlagsToIgnore &&
           stored.m_uPolyFlagsToTestFor == query.m_uPolyFlagsToTestFor;
}

const Tavik_LOS_OutputData* KX_Player_LOSCache::RelaxedAnswer(const Record& record, const Tavik_LOS_InputData& query,
                                                              Kind kind) {
    const Tavik_LOS_OutputData& result = record.m_xResult;
    const float storedMax = record.m_xQuery.m_fMaxDistance;
    const float askedMax = query.m_fMaxDistance;

    if (record.m_uKind != kind) {
        // A level-only record knows nothing of the entities in the way.
        if (record.m_uKind == KIND_ENVIRONMENT) {
            return nullptr;
        }
        // A test against everything settles a level-only question when the level was what it hit
        // within the asked range, or when nothing at all lay in a range at least as long.
        const bool levelHitInRange = result.m_bHitEnvironment && result.m_fDistance <= askedMax;
        const bool clearOverRange = !Hit(result) && storedMax >= askedMax;
        if (!levelHitInRange && !clearOverRange) {
            return nullptr;
        }
    }
    if (record.m_uKind == KIND_EVERYTHING && !SameBoxOption(record.m_xQuery, query)) {
        return nullptr;
    }
    if (storedMax >= askedMax) {
        // Anything recorded beyond the asked range (a hit, or the far end of a longer clear ray) is
        // "nothing up to the asked maximum", as the engine would have answered.
        if (result.m_fDistance > askedMax) {
            return GetFakeNegative(askedMax);
        }
        return &result;
    }
    // A shorter test only settles a longer one by what it hit.
    if (Hit(result) && result.m_fDistance <= askedMax) {
        return &result;
    }
    return nullptr;
}

const Tavik_LOS_OutputData* KX_Player_LOSCache::Find(const Tavik_LOS_InputData* query, Kind kind) {
    if (query == nullptr) {
        return nullptr;
    }
    const int64_t frame = CurrentFrame();
    for (const Record& record : m_axRecords) {
        if (record.m_iFrame != frame || !SameRay(record.m_xQuery, *query)) {
            continue;
        }
        if (g_bPlayerLOSCachingAbsoluteInputMatch) {
            if (record.m_uKind == kind && record.m_xQuery.m_fMaxDistance == query->m_fMaxDistance &&
                SameBoxOption(record.m_xQuery, *query)) {
                return &record.m_xResult;
            }
            continue;
        }
        if (const Tavik_LOS_OutputData* answer = RelaxedAnswer(record, *query, kind)) {
            return answer;
        }
    }
    return nullptr;
}

void KX_Player_LOSCache::Add(const Tavik_LOS_InputData* query, const Tavik_LOS_OutputData* result, Kind kind) {
    if (query == nullptr || result == nullptr) {
        return;
    }
    const int64_t frame = CurrentFrame();
    for (Record& record : m_axRecords) {
        if (record.m_iFrame == frame) {
            continue;
        }
        record.m_xQuery = *query;
        record.m_xResult = *result;
        record.m_iFrame = frame;
        record.m_uKind = kind;
        return;
    }
}

void KX_Player_LOSCache::Invalidate() {
    for (Record& record : m_axRecords) {
        record.m_iFrame = -1;
        record.m_uKind = KIND_EVERYTHING;
    }
}

const Tavik_LOS_OutputData* KX_Player_LOSCache::Test(const Tavik_LOS_InputData* query, Kind kind,
                                                     EngineTest engineTest) {
    if (query == nullptr || engineTest == nullptr) {
        return nullptr;
    }
    if (!g_bUsePlayerLOSCaching) {
        return engineTest(*query);
    }
    if (const Tavik_LOS_OutputData* cached = Find(query, kind)) {
        if (g_bValidateLOSCaching) {
            // Only a check for a debugger to compare against; the cached answer stands.
            (void)engineTest(*query);
        }
        return cached;
    }
    const Tavik_LOS_OutputData* const result = engineTest(*query);
    Add(query, result, kind);
    return result;
}
