// Where a server player starts, and the players' module bit that the game's hook keeps.
#include <gtest/gtest.h>

#include <vector>

#include "console/os.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace KX_PlayerActors_StartPosition_test_scope {

// Drops the report it is given. SetUp installs it as the report sink for the length of a test, and
// TearDown puts null back.
void QuietReport(const char*) {}

class PlayerStartTest : public level_test::LevelWorldTest {
protected:
    // The base fixture's set-up runs first and the node pools come last. TearDown gives the pools
    // back as its final step, after the entities and the level world are gone.
    void SetUp() override {
        LevelWorldTest::SetUp();
        console::os::SetReportSink(QuietReport);
        Tavik_ClassifiedList_System::Initialise();
    }
    void TearDown() override {
        Tavik_Entity_System::Reset();
        console::os::SetReportSink(nullptr);
        LevelWorldTest::TearDown();
        // The node pools go back to none, as this test found them: a player made by a later test gets
        // another weapon with them.
        Tavik_ClassifiedList_System::Shutdown();
    }
};

// Runs three rows through CreateServerPlayer: no environment, an environment whose start positions
// are cleared, and one that has them. The first two must give the origin and a default-made
// orientation. The third expects a position and a turned matrix that differ from those defaults,
// so it cannot pass unless start position 0 was really read.
TEST_F(PlayerStartTest, PlayersStartAtStartPositionZeroElseAtTheOrigin) {
    struct Case {
        const char* name;
        bool environment;
        bool startPositions;
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
    };
    const Case cases[] = {
        {"NoEnvironment", false, false, {0, 0, 0}, Tavik_Matrix_3x3()},
        {"EnvironmentWithoutStartPositions", true, false, {0, 0, 0}, Tavik_Matrix_3x3()},
        {"StartPositionZero", true, true, {1.0f, -0.5f, 2.0f}, Tavik_Matrix_3x3(0, 0, 1, 0, 1, 0, -1, 0, 0)},
    };
    uint32_t guid = 1000;
    for (const Case& row : cases) {
        // The rows share one test, so what an earlier row read in must go before the next one
        // starts. The GUID also moves on with each row, from 1000 to 1002.
        ResetStores();
        if (row.environment) {
            tools::LevelWorld world = level_test::ThreeModuleWorld();
            if (!row.startPositions) {
                world.startPositions.clear();
            }
            level_test::ReadChunks(level_test::WorldChunks(world));
        }
        const KX_ServerActor_Player* const player = KX_PlayerActors::CreateServerPlayer(guid++);
        ASSERT_NE(player, nullptr) << row.name;
        EXPECT_EQ(player->GetPosition(), row.position) << row.name;
        EXPECT_EQ(player->GetOrientation(), row.orientation) << row.name;
    }
}

TEST_F(PlayerStartTest, ThePlayersHookMarksTheModulesAroundEveryServerPlayer) {
    level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()));
    // The stale bit of a module no player is near goes; the hall's player marks the hall and its link.
    Tavik_Module_System::BuildLinkedInListCallback(2);
    ASSERT_NE(KX_PlayerActors::CreateServerPlayer(1000), nullptr);  // at start position 0, in the hall
    Tavik_Module_Handler::Project_UpdateLinkedInListForPlayers();
    std::vector<uint8_t> bits;
    // Masked to the players' bit, so other bits in the byte cannot disturb the comparison. Module
    // 2 must end at 0 although the callback marked it above, while modules 0 and 1 must end at
    // 0x80.
    for (int32_t module = 0; module < 3; ++module) {
        bits.push_back(Handler().GetLinkedInByte(module) & Tavik_Module_Handler::kPlayersBit);
    }
    EXPECT_EQ(bits, (std::vector<uint8_t>{0x80, 0x80, 0}));
}

// Two players stand in the score table, but only 1001 has an actor. RecreateServerPlayers must
// make the actor for 1000 and leave the one for 1001 alone.
TEST_F(PlayerStartTest, AnEntityFileReloadBringsTheScoreTablesPlayersBackDead) {
    KX_Settings::s_eGameType = 1;
    KX_MP_Scoring::Shutdown();
    KX_PlayerInfo* const joined = KX_MP_Scoring::Client_CreatePlayer(1000);
    ASSERT_NE(joined, nullptr);
    joined->m_eCharacter = 3;  // the character the join chose
    ASSERT_NE(KX_MP_Scoring::Client_CreatePlayer(1001), nullptr);
    KX_ServerActor_Player* const kept = KX_PlayerActors::CreateServerPlayer(1001);
    ASSERT_NE(kept, nullptr);
    // 60 is neither the 0 nor the 125 of a player made anew, so it shows at the end that this
    // actor was not replaced or reset.
    kept->SetHealth(60.0f);

    KX_PlayerActors::RecreateServerPlayers();
    KX_ServerActor_Player* const made = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(made, nullptr) << "the reload held no player; the score table's is made again";
    EXPECT_FLOAT_EQ(made->GetHealth(), 0.0f) << "to enter play through the respawn";
    EXPECT_FLOAT_EQ(made->GetRespawnHealth(), 125.0f);
    EXPECT_EQ(made->GetSkin(), KX_GameRules::GetCharacterSkin(3)) << "in the skin the join gave him";
    // Guards the comparison above, which two skins of 0 would also pass.
    EXPECT_NE(made->GetSkin(), 0u);
    EXPECT_EQ(KX_ServerActor_Player::FindLive(1001), kept) << "a player still there is left as he is";
    EXPECT_FLOAT_EQ(kept->GetHealth(), 60.0f);

    // The fixture's TearDown touches neither the score table nor the game type, so the test puts
    // both back itself.
    KX_MP_Scoring::Shutdown();
    KX_Settings::s_eGameType = 0;
}

}  // namespace KX_PlayerActors_StartPosition_test_scope
}  // namespace
