// The corona pool: handles, copies, stale handles and a full pool; a corona linked to level modules finds
// the modules it stands in again when it moves.
#include "engine/fx/Tavik_Corona_System.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/fx/Tavik_StaticCorona_System.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {

class CoronaPoolTest : public testing::Test {
protected:
    void SetUp() override { Pool().Reset(); }
    void TearDown() override { Pool().Reset(); }
    static Tavik_Corona_Handler& Pool() { return Tavik_Corona_System::s_xHandler; }
};

TEST_F(CoronaPoolTest, HandlesAreReusedCopiedAndNeverResolvedOnceFreed) {
    int first = Pool().CreateCorona();
    const int second = Pool().CreateCorona();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    Pool().GetCorona(first)->m_fSize = 3.0f;

    const int copy = Pool().CopyCorona(first);
    ASSERT_NE(Pool().GetCorona(copy), nullptr);
    EXPECT_EQ(Pool().GetCorona(copy)->m_fSize, 3.0f);

    const int freed = first;
    Pool().DestroyCorona(first);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(Pool().GetCorona(freed), nullptr);
    EXPECT_EQ(Pool().CopyCorona(freed), -1);
    // Destroying a stale or absent handle changes nothing but the handle.
    int stale = freed;
    Pool().DestroyCorona(stale);
    EXPECT_EQ(stale, -1);
    EXPECT_EQ(Pool().GetNumLive(), 2);
    for (const int bad : {-1, -7, Tavik_Corona_Handler::kMaxCoronas, 100000}) {
        EXPECT_EQ(Pool().GetCorona(bad), nullptr) << bad;
    }
    // A new corona starts from the defaults, whatever its slot held before.
    const int reused = Pool().CreateCorona();
    EXPECT_EQ(Pool().GetCorona(reused)->m_fSize, 1.0f);
}

TEST_F(CoronaPoolTest, AFullPoolAnswersMinusOneAndTheLevelResetEmptiesIt) {
    for (int corona = 0; corona < Tavik_Corona_Handler::kMaxCoronas; ++corona) {
        ASSERT_GE(Pool().CreateCorona(), 0) << corona;
    }
    EXPECT_EQ(Pool().CreateCorona(), -1);
    EXPECT_EQ(Pool().CopyCorona(0), -1);
    Tavik_StaticCorona_System::Reset();
    EXPECT_EQ(Pool().GetNumLive(), 0);
}

class CoronaModulesTest : public level_test::LevelWorldTest {};

// The three-module world: the hall over x -5..5 is module 0, the corridor over x 15..25 module 1.
TEST_F(CoronaModulesTest, ALinkedCoronaRecomputesItsModulesWhenItMoves) {
    const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()));
    for (const bool result : results) {
        ASSERT_TRUE(result);
    }
    Tavik_Corona corona;
    corona.m_fSize = 0.5f;
    corona.m_uFlags |= Tavik_Corona::FLAG_LINKED_TO_MODULES;
    corona.SetPosition(Tavik_Vector_3(0.0f, -2.0f, 0.0f));
    EXPECT_EQ(corona.m_ausModules[0], 0);
    EXPECT_EQ(corona.m_ausModules[1], 0xFFFF);
    corona.SetPosition(Tavik_Vector_3(20.0f, -2.0f, 0.0f));
    EXPECT_EQ(corona.m_ausModules[0], 1);

    // One that keeps no module list just moves.
    Tavik_Corona unlinked;
    unlinked.SetPosition(Tavik_Vector_3(20.0f, -2.0f, 0.0f));
    EXPECT_EQ(unlinked.m_ausModules[0], 0xFFFF);
    EXPECT_EQ(unlinked.m_xPosition, Tavik_Vector_3(20.0f, -2.0f, 0.0f));
}

}  // namespace
