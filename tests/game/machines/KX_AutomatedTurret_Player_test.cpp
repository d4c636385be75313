// The automated turret against a server player: the level's message set that fires when the turret
// starts on a player (or loses him to a scrambler, but not when a search drops him), and the player
// hidden by his hologram decoy, whom no search takes.
#include <gtest/gtest.h>

#include "engine/entity/Tavik_StaticMessage_System.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/machines/KX_ServerEntity_AutomatedTurret.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "tests/game/actors/NPCStaticMessageSupport.h"
#include "tests/game/machines/TurretTestSupport.h"

namespace {
namespace KX_AutomatedTurret_Player_test_scope {

using turret_test::TestTurret;

constexpr uint32_t kTurret = 7000;
constexpr uint32_t kPlayer = 1000;
constexpr uint32_t kWitness = 7100;
// What the level's block 0 sends when the turret names it.
constexpr uint16_t kSignal = 0x7123;
// Character type 4 stands in allegiance group 0, which the turret of group 4 takes as an enemy.
constexpr int32_t kGroup0CharType = 4;
constexpr uint32_t kTurretGroup = 4;

class TurretAndPlayer : public turret_test::TurretWorld {
protected:
    void SetUp() override {
        turret_test::TurretWorld::SetUp();
        npc_test::LoadStaticMessageBlocks(kWitness, {kSignal});
    }
    void TearDown() override {
        Tavik_StaticMessage_System::s_xHandler.Shutdown();
        turret_test::TurretWorld::TearDown();
    }
    // Active, searching this frame, straight ahead along +z; block 0 is its target message set.
    static TestTurret* MakeTurret() {
        auto* const turret = new TestTurret(kTurret);
        turret->SetAllegianceGroup(kTurretGroup);
        turret->SetFlags(KX_ServerEntity_AutomatedTurret::FLAG_ACTIVE);
        turret->SetTargetingTimer(0.0f);
        turret->SetTargetMessageSet(0);
        return turret;
    }
    static KX_ServerActor_Player* MakePlayer(const Tavik_Vector_3& place) {
        KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kPlayer, place, Tavik_Matrix_3x3(), false);
        EXPECT_NE(player, nullptr);
        return player;
    }
    static int Signals() { return drone_test::CountSent(kSignal, kTurret); }
    static void SearchAgain(TestTurret& turret) {
        turret.SetTargetingTimer(0.0f);
        turret.Update();
    }
};

TEST_F(TurretAndPlayer, TheMessageSetFiresOnANewPlayerTargetAndOnScramblingButNotWhenASearchDropsHim) {
    TestTurret* const turret = MakeTurret();
    KX_ServerActor_Player* const player = MakePlayer(Tavik_Vector_3(0.0f, 0.0f, 10.0f));
    ASSERT_NE(player, nullptr);
    turret->Update();
    ASSERT_EQ(turret->GetTarget(), kPlayer);
    EXPECT_EQ(Signals(), 1);
    // Still tracking him: nothing new.
    SearchAgain(*turret);
    EXPECT_EQ(Signals(), 1);

    // Out of range the next search drops him: the flag changes, but the target is none by then.
    player->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 60.0f));
    SearchAgain(*turret);
    EXPECT_FALSE(turret->HasTarget());
    EXPECT_EQ(turret->GetTarget(), 999u);
    EXPECT_EQ(Signals(), 1);

    // Back in range he is a new target again.
    player->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 10.0f));
    SearchAgain(*turret);
    ASSERT_EQ(turret->GetTarget(), kPlayer);
    EXPECT_EQ(Signals(), 2);

    // A scrambler going off beside the turret clears the flag but keeps him named: the set fires.
    auto* const grenade = new KX_ServerEntity_ScramblerGrenade(200);
    grenade->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 2.0f));
    grenade->SetGoneOff();
    turret->Update();
    EXPECT_FALSE(turret->HasTarget());
    EXPECT_EQ(turret->GetTarget(), kPlayer);
    EXPECT_EQ(Signals(), 3);
    // While it stays scrambled the flag stays clear: once is all.
    turret->Update();
    EXPECT_EQ(Signals(), 3);
}

TEST_F(TurretAndPlayer, ANewTargetThatIsNoPlayerFiresNothing) {
    TestTurret* const turret = MakeTurret();
    drone_test::DroneWorld::Stand(100, Tavik_Vector_3(0.0f, 0.0f, 10.0f), kGroup0CharType);
    turret->Update();
    ASSERT_EQ(turret->GetTarget(), 100u);
    EXPECT_EQ(Signals(), 0);
}

TEST_F(TurretAndPlayer, APlayerHiddenByHisDecoyIsPassedOverButNotOneWhoseDecoyShowsHim) {
    TestTurret* const turret = MakeTurret();
    KX_ServerActor_Player* const player = MakePlayer(Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(player, nullptr);
    KX_ServerActor_DummyTolvo* const decoy = player->GetDummyTolvo();
    ASSERT_NE(decoy, nullptr);
    // The double holds his body while he is projected: hidden, so the farther soldier is taken.
    decoy->ApplyState(DECOY_MODE_BODY, Tavik_Vector_3(0.0f, 0.0f, 20.0f), Tavik_Vector_3());
    ASSERT_TRUE(player->IsHoloDecoy());
    ASSERT_NE(player->GetStatus() & KX_ServerActor_Player::STATUS_HIDDEN_AS_HOLOGRAM, 0u);
    drone_test::DroneWorld::Stand(100, Tavik_Vector_3(0.0f, 0.0f, 12.0f), kGroup0CharType);
    turret->UpdateTargeting();
    EXPECT_EQ(turret->GetTarget(), 100u);
    EXPECT_EQ(Signals(), 0);

    // Once the decoy shows him, the nearer player is the target.
    Tavik_Message visible;
    visible.m_usID = KX_ServerActor_Player::kMessageDecoyVisible;
    EXPECT_TRUE(player->HandleMessage(&visible));
    turret->UpdateTargeting();
    EXPECT_EQ(turret->GetTarget(), kPlayer);
}

}  // namespace KX_AutomatedTurret_Player_test_scope
}  // namespace
