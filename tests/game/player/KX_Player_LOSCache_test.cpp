// The local player's per-frame line-of-sight cache over a counting engine double: which repeats it
// answers itself (and with what), which go back to the engine, and how it fills up within a frame.
#include "game/player/KX_Player_LOSCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"

namespace {
namespace KX_Player_LOSCache_test_scope {

using Kind = KX_Player_LOSCache::Kind;
constexpr Kind kEverything = KX_Player_LOSCache::KIND_EVERYTHING;
constexpr Kind kLevel = KX_Player_LOSCache::KIND_ENVIRONMENT;

// Has to be nonzero, because the checks below read a GUID of 0 as no entity struck.
constexpr uint32_t kBlocker = 4321;

// What the engine double answers: nothing, the level, or an entity, at a distance.
enum class Struck { Nothing, Level, Entity };
struct Reply {
    Struck struck;
    float distance;  // for Nothing: ignored, the ray's own maximum is reported
};

// The engine double: counts its calls and answers with the reply set for the next call.
struct EngineDouble {
    // The state is static because Test is handed to the cache as a plain function pointer, which
    // carries no object. It therefore outlives a test: the fixture zeroes the count, while the
    // reply must be set before each ask that depends on it.
    static int s_iCalls;
    static Reply s_xReply;
    // One output shared by all calls, so a pointer returned earlier shows the newest reply. The
    // copy test below relies on this.
    static Tavik_LOS_OutputData s_xOutput;

    static Tavik_LOS_OutputData* Test(const Tavik_LOS_InputData& input) {
        ++s_iCalls;
        // Comes first, since the branches below fill in just the fields of their own kind of hit
        // and would otherwise leave those of the previous call in place. For Nothing, this is the
        // whole reply: no hit, at the ray's maximum.
        s_xOutput.Reset(input.m_fMaxDistance);
        if (s_xReply.struck == Struck::Level) {
            s_xOutput.m_fDistance = s_xReply.distance;
            s_xOutput.m_bHitEnvironment = true;
            s_xOutput.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
        } else if (s_xReply.struck == Struck::Entity) {
            s_xOutput.m_fDistance = s_xReply.distance;
            s_xOutput.m_uEntityGUID = kBlocker;
        }
        return &s_xOutput;
    }
};
int EngineDouble::s_iCalls = 0;
Reply EngineDouble::s_xReply{Struck::Nothing, 0.0f};
Tavik_LOS_OutputData EngineDouble::s_xOutput;

// Rays differ only in maximum distance, the coarse option and the x of their origin; everything
// else is fixed, so a failed match can be put down to one of these three.
Tavik_LOS_InputData Ray(float maxDistance, bool coarse = false, float originX = 0.0f) {
    Tavik_LOS_InputData input;
    input.Initialise(Tavik_Vector_3(originX, -1.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 77u, maxDistance, coarse);
    return input;
}

// One question of a case: in which frame, what kind, how far, and what the engine would say if asked.
struct Ask {
    uint32_t frame;
    Kind kind;
    float maxDistance;
    // Set even for asks that the cache should answer itself, so that a needless engine call gets a
    // reply instead of a stale one.
    Reply engine;
    bool coarse = false;
    float originX = 0.0f;
};

struct Expected {
    Struck struck;
    float distance;
};

struct CacheCase {
    const char* name;
    std::vector<Ask> asks;
    // Total over all asks of the row, not just the last one.
    int engineCalls;
    Expected lastAnswer;
};

const Reply kMiss{Struck::Nothing, 0.0f};

// In each row the first ask fills the cache and the second probes it. With a level hit at 3 on a
// full ray of 10, a level-only ask to 5 is answered at 3 with one engine call; with the hit at 6
// the same ask goes to the engine, making two. In HitBeyondTheAskedMaximumIsNoHitAtThatMaximum the
// engine would also report nothing at 5, so there the call count alone shows who answered.
const CacheCase kCases[] = {
    {"RepeatInAFrameRunsTheEngineOnce",
     {{1, kEverything, 10.0f, {Struck::Entity, 4.0f}}, {1, kEverything, 10.0f, kMiss}},
     1,
     {Struck::Entity, 4.0f}},
    {"TheSameTestNextFrameRunsItAgain",
     {{1, kEverything, 10.0f, {Struck::Entity, 4.0f}}, {2, kEverything, 10.0f, kMiss}},
     2,
     {Struck::Nothing, 10.0f}},
    {"LevelHitOfAFullTestAnswersALevelOnlyTest",
     {{1, kEverything, 10.0f, {Struck::Level, 3.0f}}, {1, kLevel, 5.0f, kMiss}},
     1,
     {Struck::Level, 3.0f}},
    {"LevelHitBeyondTheLevelOnlyMaximumGoesToTheEngine",
     {{1, kEverything, 10.0f, {Struck::Level, 6.0f}}, {1, kLevel, 5.0f, kMiss}},
     2,
     {Struck::Nothing, 5.0f}},
    {"EntityHitSaysNothingAboutTheLevelBehindIt",
     {{1, kEverything, 10.0f, {Struck::Entity, 2.0f}}, {1, kLevel, 10.0f, {Struck::Level, 7.0f}}},
     2,
     {Struck::Level, 7.0f}},
    {"ClearFullTestAnswersAShorterLevelOnlyTest",
     {{1, kEverything, 10.0f, kMiss}, {1, kLevel, 6.0f, {Struck::Level, 1.0f}}},
     1,
     {Struck::Nothing, 6.0f}},
    {"LevelOnlyRecordNeverAnswersAFullTest",
     {{1, kLevel, 10.0f, {Struck::Level, 3.0f}}, {1, kEverything, 10.0f, {Struck::Entity, 2.0f}}},
     2,
     {Struck::Entity, 2.0f}},
    {"HitBeyondTheAskedMaximumIsNoHitAtThatMaximum",
     {{1, kEverything, 10.0f, {Struck::Entity, 8.0f}}, {1, kEverything, 5.0f, kMiss}},
     1,
     {Struck::Nothing, 5.0f}},
    {"LongerClearRayAnswersAShorterOneAtItsOwnMaximum",
     {{1, kEverything, 10.0f, kMiss}, {1, kEverything, 4.0f, {Struck::Entity, 1.0f}}},
     1,
     {Struck::Nothing, 4.0f}},
    {"ShorterMissDoesNotAnswerALongerTest",
     {{1, kEverything, 5.0f, kMiss}, {1, kEverything, 10.0f, {Struck::Entity, 8.0f}}},
     2,
     {Struck::Entity, 8.0f}},
    {"ShorterHitAnswersALongerTest",
     {{1, kEverything, 5.0f, {Struck::Level, 2.0f}}, {1, kEverything, 10.0f, kMiss}},
     1,
     {Struck::Level, 2.0f}},
    {"BoxOnlyOptionMustMatchForAFullTest",
     {{1, kEverything, 10.0f, {Struck::Entity, 4.0f}}, {1, kEverything, 10.0f, kMiss, true}},
     2,
     {Struck::Nothing, 10.0f}},
    {"AnotherOriginIsAnotherQuestion",
     {{1, kEverything, 10.0f, {Struck::Entity, 4.0f}}, {1, kEverything, 10.0f, kMiss, false, 0.5f}},
     2,
     {Struck::Nothing, 10.0f}},
};

class LOSCacheMatching : public ::testing::TestWithParam<CacheCase> {
protected:
    void SetUp() override {
        // The frame number is global to the program, so it is saved here and put back in TearDown
        // to keep one test's frames out of the next.
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        EngineDouble::s_iCalls = 0;
    }
    void TearDown() override { Tavik_Timers::s_uFrameNumber = m_uSavedFrame; }

    // Frame and reply must be in place before the cache is asked. The input dies on return, so a
    // record can't rely on its address for later matches. The result may point into the cache,
    // which therefore has to outlive it.
    static const Tavik_LOS_OutputData* Run(KX_Player_LOSCache& cache, const Ask& ask) {
        Tavik_Timers::s_uFrameNumber = ask.frame;
        EngineDouble::s_xReply = ask.engine;
        const Tavik_LOS_InputData input = Ray(ask.maxDistance, ask.coarse, ask.originX);
        return cache.Test(&input, ask.kind, &EngineDouble::Test);
    }

    uint32_t m_uSavedFrame = 0;
};

TEST_P(LOSCacheMatching, AnswersFromTheCacheOrTheEngine) {
    const CacheCase& row = GetParam();
    // Fresh for each row, since the rows reuse frame 1 and the same rays and would otherwise
    // answer one another.
    KX_Player_LOSCache cache;
    const Tavik_LOS_OutputData* answer = nullptr;
    for (const Ask& ask : row.asks) {
        answer = Run(cache, ask);
    }
    EXPECT_EQ(EngineDouble::s_iCalls, row.engineCalls);
    // Fatal, because the lines below dereference the answer.
    ASSERT_NE(answer, nullptr);
    EXPECT_FLOAT_EQ(answer->m_fDistance, row.lastAnswer.distance);
    EXPECT_EQ(answer->m_bHitEnvironment, row.lastAnswer.struck == Struck::Level);
    EXPECT_EQ(answer->m_uEntityGUID, row.lastAnswer.struck == Struck::Entity ? kBlocker : 0u);
}

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, LOSCacheMatching, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CacheCase>& info) { return std::string(info.param.name); });

// Reuses the set-up and tear-down for tests without a table row; GetParam must not be called in
// them.
class LOSCache : public LOSCacheMatching {};

TEST_F(LOSCache, ThirteenthResultOfAFrameIsNotKeptUntilTheNextFrame) {
    KX_Player_LOSCache cache;
    Tavik_Timers::s_uFrameNumber = 5;
    EngineDouble::s_xReply = {Struck::Entity, 1.0f};
    for (int ray = 0; ray < 13; ++ray) {
        // Origins 0 to 12 make thirteen different questions, so none can be answered from
        // another's record.
        const Tavik_LOS_InputData input = Ray(10.0f, false, static_cast<float>(ray));
        cache.Test(&input, kEverything, &EngineDouble::Test);
    }
    ASSERT_EQ(EngineDouble::s_iCalls, 13);

    // Origins count from 0, so the twelfth ray starts at x = 11 and the thirteenth at 12.
    const Tavik_LOS_InputData twelfth = Ray(10.0f, false, 11.0f);
    const Tavik_LOS_InputData thirteenth = Ray(10.0f, false, 12.0f);
    EXPECT_NE(cache.Find(&twelfth, kEverything), nullptr);
    EXPECT_EQ(cache.Find(&thirteenth, kEverything), nullptr) << "all twelve records belong to this frame";

    // Next frame the first record is free again, and the old ones no longer answer.
    Tavik_Timers::s_uFrameNumber = 6;
    EXPECT_EQ(cache.Find(&twelfth, kEverything), nullptr);
    cache.Test(&thirteenth, kEverything, &EngineDouble::Test);
    // 13 calls from the loop plus this one: the Find calls in between did not run the engine.
    EXPECT_EQ(EngineDouble::s_iCalls, 14);
    EXPECT_NE(cache.Find(&thirteenth, kEverything), nullptr);
    // The new result went into the first record, replacing the one from frame 5.
    EXPECT_EQ(cache.GetRecord(0).m_iFrame, 6);
}

TEST_F(LOSCache, CachedAnswerIsACopyTheNextEngineTestDoesNotOverwrite) {
    KX_Player_LOSCache cache;
    Tavik_Timers::s_uFrameNumber = 9;
    EngineDouble::s_xReply = {Struck::Entity, 3.0f};
    const Tavik_LOS_InputData first = Ray(10.0f);
    cache.Test(&first, kEverything, &EngineDouble::Test);
    // Overwrites the double's shared output with a level hit at 1. The repeat of the first ray
    // must still give the entity at 3, whether the risk is a kept pointer or a second engine run.
    EngineDouble::s_xReply = {Struck::Level, 1.0f};
    const Tavik_LOS_InputData other = Ray(10.0f, false, 2.0f);
    cache.Test(&other, kEverything, &EngineDouble::Test);

    const Tavik_LOS_OutputData* const again = cache.Test(&first, kEverything, &EngineDouble::Test);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, &EngineDouble::s_xOutput);
    EXPECT_EQ(again->m_uEntityGUID, kBlocker);
    EXPECT_FLOAT_EQ(again->m_fDistance, 3.0f);
}

TEST_F(LOSCache, FakeNegativeCarriesNoHitDetails) {
    KX_Player_LOSCache cache;
    Tavik_Timers::s_uFrameNumber = 3;
    // The hit at 8 lies beyond the 5 asked for later, so the cache has to turn its recorded hit
    // into a miss at 5 without carrying over the level flag or the normal.
    EngineDouble::s_xReply = {Struck::Level, 8.0f};
    const Tavik_LOS_InputData far = Ray(10.0f);
    cache.Test(&far, kEverything, &EngineDouble::Test);
    const Tavik_LOS_InputData near = Ray(5.0f);
    const Tavik_LOS_OutputData* const answer = cache.Find(&near, kEverything);
    ASSERT_NE(answer, nullptr);
    EXPECT_FLOAT_EQ(answer->m_fDistance, 5.0f);
    EXPECT_FALSE(answer->m_bHitEnvironment);
    EXPECT_EQ(answer->m_uEntityGUID, 0u);
    EXPECT_EQ(answer->m_sMaterial, -1);
    EXPECT_EQ(answer->m_iPart, -1);
    EXPECT_EQ(answer->m_xNormal, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
}

// The steps build on one another within frame 4. The switches are globals that the fixture does
// not restore, so each is put back before the next fatal check could leave the test early.
TEST_F(LOSCache, SwitchesAndNullQueries) {
    KX_Player_LOSCache cache;
    Tavik_Timers::s_uFrameNumber = 4;
    EngineDouble::s_xReply = {Struck::Entity, 3.0f};
    const Tavik_LOS_InputData ray = Ray(10.0f);

    g_bUsePlayerLOSCaching = false;
    cache.Test(&ray, kEverything, &EngineDouble::Test);
    cache.Test(&ray, kEverything, &EngineDouble::Test);
    // Switched on again before the Find below, so that its null means nothing was stored and not
    // that lookups were off.
    g_bUsePlayerLOSCaching = true;
    EXPECT_EQ(EngineDouble::s_iCalls, 2) << "without caching every test goes to the engine";
    EXPECT_EQ(cache.Find(&ray, kEverything), nullptr) << "and nothing is kept";

    cache.Test(&ray, kEverything, &EngineDouble::Test);
    const Tavik_LOS_InputData shorter = Ray(5.0f);
    g_bPlayerLOSCachingAbsoluteInputMatch = true;
    EXPECT_EQ(cache.Find(&shorter, kEverything), nullptr) << "absolute matching wants the same maximum";
    EXPECT_NE(cache.Find(&ray, kEverything), nullptr);
    EXPECT_EQ(cache.Find(&ray, kLevel), nullptr) << "and the same kind";
    g_bPlayerLOSCachingAbsoluteInputMatch = false;
    // The same query as under absolute matching: the recorded hit at 3 lies within 5, so normal
    // matching accepts it.
    EXPECT_NE(cache.Find(&shorter, kEverything), nullptr);

    g_bValidateLOSCaching = true;
    const int before = EngineDouble::s_iCalls;
    const Tavik_LOS_OutputData* const checked = cache.Test(&ray, kEverything, &EngineDouble::Test);
    g_bValidateLOSCaching = false;
    EXPECT_EQ(EngineDouble::s_iCalls, before + 1) << "a validated answer is recomputed";
    ASSERT_NE(checked, nullptr);
    EXPECT_NE(checked, &EngineDouble::s_xOutput) << "but the cached one is returned";

    EXPECT_EQ(cache.Test(nullptr, kEverything, &EngineDouble::Test), nullptr);
    // No expectation follows these two calls; they have to return without touching the null
    // argument.
    cache.Add(nullptr, &EngineDouble::s_xOutput, kEverything);
    cache.Add(&ray, nullptr, kEverything);

    // The frame is still 4, so the null below comes from the invalidation and not from a record
    // growing old.
    cache.Invalidate();
    EXPECT_EQ(cache.Find(&ray, kEverything), nullptr);
}

}  // namespace KX_Player_LOSCache_test_scope
}  // namespace
