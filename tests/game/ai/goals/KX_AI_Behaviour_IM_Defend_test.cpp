// An infantryman holding his ground, set to defend by his goal and run frame by frame on a waypoint grid:
// the opening grenade he throws only without a gun of his own, the half-second before his first burst;
// what a threat's distance makes him do (stand and fight, back off, hold, never advance); blind fire in his
// open states only; his decisions (a gun at any range, cover, a pause); his fixed round of cover; the
// decision after a spell out of cover; the gun walked to, lost, manned and left; and his giving up to
// turn suspicious.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/KX_AI_Action.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Defend.h"
#include "tests/game/ai/goals/InfantryFightSupport.h"

namespace {
namespace KX_AI_Behaviour_IM_Defend_test_scope {

using Defend = KX_AI_Behaviour_IM_Defend;
using D = Defend;
using infantry_fight::kEnemyGuid;
using infantry_fight::kFighterGuid;
using infantry_fight::kGunGuid;
constexpr uint32_t kMateGuid = 6603;

class DefendFight : public infantry_fight::InfantryFight {
protected:
    Defend* Start() { return SetOn<Defend>(KX_AI_STATE_DEFENDING); }
    std::function<int32_t()> StateOf() const {
        return [this] {
            const auto* const defend = dynamic_cast<const Defend*>(m_pxAI->GetBehaviour(0));
            return defend != nullptr ? defend->GetState() : -1;
        };
    }
    bool Reach(int32_t state, float limit = 30.0f) { return InfantryFight::Reach(StateOf(), state, limit); }
    float Stay(float limit = 30.0f) { return InfantryFight::Stay(StateOf(), limit); }
};

// ---- The start ---------------------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    bool presetGun;
    float distance;
    int32_t state;
};

class DefendStart : public DefendFight, public ::testing::WithParamInterface<StartCase> {};

// He opens with a grenade only when he has no gun of his own to go to; he raises no attack request.
TEST_P(DefendStart, AnOpeningGrenadeOnlyWithoutAGunOfHisOwn) {
    const StartCase& row = GetParam();
    if (row.presetGun) {
        Gun({0, 0, 5}, {0, 0, 1});
        m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
    }
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    Enemy({0, 0, row.distance});
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    EXPECT_EQ(defend->GetState(), row.state);
    EXPECT_FALSE(m_pxAI->GetCurrentAnimRequests().CheckFlag(55));
    EXPECT_EQ(WeaponCommandRunning(), row.state == Defend::STATE_THROWING);
    EXPECT_EQ(defend->GetMayShoot(), row.state != Defend::STATE_THROWING);
    if (row.state == Defend::STATE_THROWING) {
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GT));
        ASSERT_TRUE(Reach(Defend::STATE_DECIDING, 5.0f)) << "once the throw has run its course";
        EXPECT_TRUE(defend->GetMayShoot());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DefendStart,
                         ::testing::Values(StartCase{"NoGun", false, 20.0f, D::STATE_THROWING},
                                           StartCase{"PresetGun", true, 20.0f, D::STATE_DECIDING},
                                           StartCase{"NoGunAt15Metres", false, 15.0f, D::STATE_DECIDING}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// His first burst waits half a second.
TEST_F(DefendFight, TheFirstBurstWaitsHalfASecond) {
    Enemy({0, 0, 12});
    ASSERT_NE(Start(), nullptr);
    float time = 0.0f;
    while (time < 2.0f && !WeaponCommandRunning()) {
        Frame();
        time += Tavik_Timers::s_fGameTime;
    }
    EXPECT_NEAR(time, 0.5f, 2.0f * Slice());
}

// ---- Distance, sight and movement ---------------------------------------------------------------------------

struct NeedCase {
    const char* name;
    float distance;
    float threatSpeed;  // along z: negative comes on, positive draws away
    bool seen;
    int32_t state;
};

class DefendNeeds : public DefendFight, public ::testing::WithParamInterface<NeedCase> {};

// With no cover near he holds in the open, deciding again every five seconds.
TEST_P(DefendNeeds, MakeHimFightBackOffOrHoldButNeverAdvance) {
    const NeedCase& row = GetParam();
    Enemy({0, 0, row.distance})->SetLinVelocity({0, 0, row.threatSpeed});
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    m_bThreatSeen = row.seen;
    for (float time = 0.0f; time < 0.25f; time += Tavik_Timers::s_fGameTime) {
        PutThreat({0, 0, row.distance});
        m_pxNPC->SetPosition({0, 0, 0});
        Frame();
    }
    EXPECT_EQ(defend->GetState(), row.state);
    EXPECT_EQ(Action(), nullptr);
    EXPECT_FALSE(FacesTravel()) << "he faces the threat";
    switch (row.state) {
        case Defend::STATE_BACKING_AWAY:
            EXPECT_EQ(Movement().GetMovementMode(), KX_AI_MOVE_SPRINT);
            EXPECT_TRUE(defend->GetKeepFiring());
            EXPECT_LT(Closing(), -0.5f) << "away from the threat";
            break;
        case Defend::STATE_STAND_AND_FIGHT:
            EXPECT_EQ(Velocity(), Tavik_Vector_3());
            EXPECT_TRUE(defend->GetMayShoot());
            break;
        default:
            EXPECT_EQ(Velocity(), Tavik_Vector_3());
            EXPECT_GT(defend->GetStateTimer(), 4.5f) << "the pause when he finds no cover";
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefendNeeds,
    ::testing::Values(NeedCase{"Within3MetresFights", 2.5f, 0.0f, true, D::STATE_STAND_AND_FIGHT},
                      NeedCase{"UnseenWithin3MetresFights", 2.5f, 0.0f, false, D::STATE_STAND_AND_FIGHT},
                      NeedCase{"SeenCloseBacksOff", 4.0f, 0.0f, true, D::STATE_BACKING_AWAY},
                      NeedCase{"UnseenCloseHolds", 4.0f, 0.0f, false, D::STATE_DECIDING},
                      NeedCase{"SeenNearComingOnBacksOff", 6.5f, -3.0f, true, D::STATE_BACKING_AWAY},
                      NeedCase{"SeenNearStandingHolds", 6.5f, 0.0f, true, D::STATE_DECIDING},
                      NeedCase{"SeenFarDrawingAwayHolds", 24.0f, 3.0f, true, D::STATE_DECIDING},
                      NeedCase{"SeenBeyondFarHolds", 30.0f, 0.0f, true, D::STATE_DECIDING}),
    [](const ::testing::TestParamInfo<NeedCase>& info) { return std::string(info.param.name); });

// Backing away he runs until the threat is out of the two nearest bands, then stands and decides after a
// second; standing and fighting he decides afresh as soon as the threat is beyond 3 m.
TEST_F(DefendFight, BackingAwayAndStandingToFightEndInADecision) {
    KX_ServerActor_NPC* const enemy = Enemy({0, 0, 4});
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(Defend::STATE_BACKING_AWAY, 0.5f));
    float farthest = Position().DistanceTo({0, 0, 4});
    while (defend->GetState() == Defend::STATE_BACKING_AWAY && farthest < 12.0f) {
        Frame();
        const float distance = Position().DistanceTo({0, 0, 4});
        EXPECT_GT(distance, farthest - 0.05f) << "never back towards the threat";
        farthest = distance > farthest ? distance : farthest;
    }
    ASSERT_EQ(defend->GetState(), Defend::STATE_DECIDING);
    EXPECT_GE(Position().DistanceTo({0, 0, 4}), 8.125f);
    EXPECT_EQ(Velocity(), Tavik_Vector_3());
    EXPECT_FALSE(defend->GetKeepFiring());
    EXPECT_NEAR(defend->GetStateTimer(), 1.0f, 2.0f * Slice());

    enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 2.0f));
    Frame();
    ASSERT_EQ(defend->GetState(), Defend::STATE_STAND_AND_FIGHT);
    enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 12.0f));
    Frame();
    EXPECT_EQ(defend->GetState(), Defend::STATE_DECIDING);
    EXPECT_EQ(defend->GetStateTimer(), 0.0f);
}

struct RetreatCallCase {
    const char* name;
    int32_t charType;
    bool cornered;  // at the edge of the waypoints: he cannot get away
};

class DefendRetreatCall : public DefendFight, public ::testing::WithParamInterface<RetreatCallCase> {};

// Unlike an attacker, any defender backing away for over a second calls his retreat, once in ten
// seconds, whether he gets away or not.
TEST_P(DefendRetreatCall, AnyDefenderBackingAwayCallsHisRetreat) {
    const RetreatCallCase& row = GetParam();
    m_pxNPC->SetCharType(row.charType);
    const Tavik_Vector_3 start = row.cornered ? Tavik_Vector_3(0, 0, -23.95f) : Tavik_Vector_3();
    m_pxNPC->SetPosition(start);
    KX_ServerActor_NPC* const enemy = Enemy(start + Tavik_Vector_3(0, 0, 3.5f));
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(Defend::STATE_BACKING_AWAY, 0.5f));
    float firstCall = 0.0f;
    for (float time = 0.0f; time < 12.0f; time += Tavik_Timers::s_fGameTime) {
        enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 3.5f));
        Frame();
        ASSERT_EQ(defend->GetState(), Defend::STATE_BACKING_AWAY);
        if (firstCall == 0.0f && !m_auLines.empty()) {
            firstCall = time;
        }
    }
    EXPECT_EQ(Said(Defend::kLineRetreatA) + Said(Defend::kLineRetreatB), 2u);
    EXPECT_NEAR(firstCall, 1.0f, 2.0f * Slice()) << "after a second";
}

INSTANTIATE_TEST_SUITE_P(Table, DefendRetreatCall,
                         ::testing::Values(RetreatCallCase{"Norther", 4, false},
                                           RetreatCallCase{"NortherCornered", 4, true},
                                           RetreatCallCase{"NotANorther", 21, false}),
                         [](const ::testing::TestParamInfo<RetreatCallCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace KX_AI_Behaviour_IM_Defend_test_scope
}  // namespace
