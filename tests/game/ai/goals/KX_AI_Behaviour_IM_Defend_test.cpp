// An infantryman holding his ground, set to defend by his goal and run frame by frame on a waypoint grid:
// the opening grenade he throws only without a gun of his own, the half-second before his first burst;
// what a threat's distance makes him do (stand and fight, back off, hold, never advance); blind fire in his
// open states only; his decisions (a gun at any range, cover, a pause); his fixed round of cover; the
// decision after a spell out of cover; the gun manned and left; and his giving up to turn suspicious.
// What the defence shares with the attack is tested for both in KX_AI_Behaviour_IM_CoverFighter_test.cpp.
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

// ---- Blind fire --------------------------------------------------------------------------------------------

// A player blind-fires at the defender once he is in the state the case brings about. A cover 5 m to the
// side hides from him when the case wants one.
struct BlindFireCase {
    const char* name;
    float distance;
    bool cover;
    bool markerLive;  // a team-mate went into cover lately
    int32_t stateBefore;
    int32_t stateUnderFire;
};

class DefendUnderBlindFire : public DefendFight, public ::testing::WithParamInterface<BlindFireCase> {};

// Deciding or backing away, he runs to cover (with no check of the way there) or crouches where he is, and
// says so unless a team-mate did lately; in his other states he carries on.
TEST_P(DefendUnderBlindFire, RunsToCoverOrCrouchesWhenDecidingOrBackingAwayOnly) {
    const BlindFireCase& row = GetParam();
    RoomForCover(1, 0);
    const Tavik_Vector_3 threat{0, 0, row.distance};
    behaviour_test::PlaceCover(0, {5, 0, 0}, threat).m_ucEnabled = row.cover ? 1 : 0;
    Player(threat);
    if (row.markerLive) {
        m_pxTeam->AddGICEntry();
    }
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(row.stateBefore, 3.0f)) << "got to " << defend->GetState();
    const uint32_t speech = SpeechCount();
    BlindFire(true);
    Frame();
    EXPECT_EQ(defend->GetState(), row.stateUnderFire);
    const bool reacted = row.stateBefore == Defend::STATE_DECIDING || row.stateBefore == Defend::STATE_BACKING_AWAY;
    if (reacted) {
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC));
        EXPECT_EQ(SpeechCount(), row.markerLive ? speech : speech + 1);
        if (!row.markerLive) {
            EXPECT_EQ(LastLine(), Defend::kLineTakingCover);
        }
        EXPECT_FALSE(DirectionalMoves());
    }
    if (row.stateUnderFire == Defend::STATE_CROUCHED_UNDER_FIRE) {
        EXPECT_TRUE(Crouched());
        EXPECT_EQ(Velocity(), Tavik_Vector_3());
        EXPECT_EQ(Action(), nullptr);
        EXPECT_TRUE(defend->GetMayShoot());
        BlindFire(false);
        const float stay = Stay(5.0f);
        EXPECT_GT(stay, 1.5f);
        EXPECT_LT(stay, 3.5f);
        // Up again, he decides at once, or backs away from a close threat at once.
        EXPECT_EQ(defend->GetState(), row.stateBefore);
        if (row.stateBefore == Defend::STATE_DECIDING) {
            EXPECT_EQ(defend->GetStateTimer(), 0.0f);
        }
    } else if (row.stateUnderFire == Defend::STATE_RUNNING_TO_COVER && reacted) {
        EXPECT_EQ(defend->GetCoverpointIndex(), 0);
        EXPECT_TRUE(Cover(0).IsOccupied());
        ASSERT_NE(Action(), nullptr);
        EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
        EXPECT_FALSE(defend->GetMayShoot()) << "no firing on the run";
    }
}

using B = BlindFireCase;
INSTANTIATE_TEST_SUITE_P(
    Table, DefendUnderBlindFire,
    ::testing::Values(B{"DecidingInTheOpen", 20.0f, false, false, D::STATE_DECIDING, D::STATE_CROUCHED_UNDER_FIRE},
                      B{"DecidingInTheOpenAMateSaidSoLately", 20.0f, false, true, D::STATE_DECIDING,
                        D::STATE_CROUCHED_UNDER_FIRE},
                      B{"BackingAwayWithCoverNear", 4.0f, true, false, D::STATE_BACKING_AWAY,
                        D::STATE_RUNNING_TO_COVER},
                      B{"BackingAwayInTheOpen", 4.0f, false, false, D::STATE_BACKING_AWAY,
                        D::STATE_CROUCHED_UNDER_FIRE},
                      B{"StandingAndFighting", 2.5f, false, false, D::STATE_STAND_AND_FIGHT, D::STATE_STAND_AND_FIGHT},
                      B{"RunningToCover", 20.0f, true, false, D::STATE_RUNNING_TO_COVER, D::STATE_RUNNING_TO_COVER}),
    [](const ::testing::TestParamInfo<BlindFireCase>& info) { return std::string(info.param.name); });

// Under fire, a cover whose way passes the threat is still run to: the defender does not check the way.
TEST_F(DefendFight, UnderBlindFireHeRunsToCoverWhateverTheWayThere) {
    LoadWayPastTheThreat(10.0f);
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {0, 0, 18}, {0, 0, 10});
    Player({0, 0, 10});
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    Frame();
    ASSERT_EQ(defend->GetState(), Defend::STATE_DECIDING) << "deciding, the way to the cover passes the threat";
    EXPECT_EQ(defend->GetCoverpointIndex(), -1);
    BlindFire(true);
    Frame();
    EXPECT_EQ(defend->GetState(), Defend::STATE_RUNNING_TO_COVER);
    EXPECT_EQ(defend->GetCoverpointIndex(), 0);
}

// ---- Decisions ----------------------------------------------------------------------------------------------

struct DecisionCase {
    const char* name;
    float distance;
    bool cover;
    bool presetGun;
    int32_t state;
};

class DefendDecisions : public DefendFight, public ::testing::WithParamInterface<DecisionCase> {};

// His own gun at any range, else cover, else a pause of five seconds before he tries again.
TEST_P(DefendDecisions, AGunAtAnyRangeThenCoverThenAPause) {
    const DecisionCase& row = GetParam();
    const Tavik_Vector_3 threat{0, 0, row.distance};
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, threat).m_ucEnabled = row.cover ? 1 : 0;
    KX_ServerEntity_GunEmplacement* const gun = row.presetGun ? Gun({0, 0, 3}, {0, 0, 1}) : nullptr;
    if (gun != nullptr) {
        m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
    }
    Enemy(threat);
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    Frame();
    ASSERT_EQ(defend->GetState(), row.state);
    if (row.state == Defend::STATE_DECIDING) {
        // Nothing to do: he decides again five seconds later.
        EXPECT_NEAR(defend->GetStateTimer(), 5.0f, 1e-4f);
        float time = 0.0f;
        float timer = defend->GetStateTimer();
        while (time < 8.0f && defend->GetStateTimer() <= timer) {
            timer = defend->GetStateTimer();
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        EXPECT_NEAR(time, 5.0f, 2.0f * Slice());
        EXPECT_EQ(Action(), nullptr);
        return;
    }
    Frame();
    ASSERT_EQ(defend->GetState(), row.state);
    switch (row.state) {
        case Defend::STATE_GOING_TO_EMPLACEMENT:
            EXPECT_EQ(defend->GetEmplacementGuid(), kGunGuid);
            EXPECT_EQ(gun->GetPendingUserGuid(), kFighterGuid);
            ASSERT_NE(Action(), nullptr);
            EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT_ORIENT);
            EXPECT_LT(Movement().GetFinalPoint().SqdDistanceTo({0, 0, 1.5f}), 1.0f) << "behind the gun";
            EXPECT_FALSE(defend->GetMayShoot());
            EXPECT_TRUE(FacesTravel());
            break;
        case Defend::STATE_RUNNING_TO_COVER:
            EXPECT_EQ(defend->GetCoverpointIndex(), 0);
            EXPECT_TRUE(Cover(0).IsOccupied());
            ASSERT_NE(Action(), nullptr);
            EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
            EXPECT_FALSE(defend->GetMayShoot()) << "no firing on the run";
            EXPECT_TRUE(FacesTravel());
            break;
        default: break;
    }
}

using Dc = DecisionCase;
INSTANTIATE_TEST_SUITE_P(Table, DefendDecisions,
                         ::testing::Values(Dc{"PresetGun", 20.0f, true, true, D::STATE_GOING_TO_EMPLACEMENT},
                                           Dc{"PresetGunThreatWithin15Metres", 12.0f, true, true,
                                              D::STATE_GOING_TO_EMPLACEMENT},
                                           Dc{"Cover", 20.0f, true, false, D::STATE_RUNNING_TO_COVER},
                                           Dc{"Nothing", 20.0f, false, false, D::STATE_DECIDING}),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The round of cover -----------------------------------------------------------------------------------

class DefendCover : public DefendFight {
protected:
    inline static const Tavik_Vector_3 kThreat{0, 0, 20};
    inline static const Tavik_Vector_3 kCover{5, 0, 0};
    inline static const Tavik_Vector_3 kEmerge{10, 0, 0};

    Defend* TakeCover(bool high) {
        RoomForCover(2, 1);
        KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = kEmerge;
        behaviour_test::PlaceCover(0, kCover, kThreat, high ? 0 : -1);
        Cover(1).m_ucEnabled = 0;
        Enemy(kThreat);
        return Start();
    }
};

struct RoundCase {
    const char* name;
    bool high;
    bool grenade;
    std::vector<int32_t> states;
};

class DefendCoverRound : public DefendCover, public ::testing::WithParamInterface<RoundCase> {};

// Four seconds in cover and five out of it, to the dot; out at the emerge point of a high cover or up
// behind a low one, to shoot or to throw, and back.
TEST_P(DefendCoverRound, FourSecondsInFiveOutThenBack) {
    const RoundCase& row = GetParam();
    Defend* const defend = TakeCover(row.high);
    ASSERT_NE(defend, nullptr);
    const auto check = [&](int32_t state) {
        SCOPED_TRACE(testing::Message() << "entering " << state);
        switch (state) {
            case Defend::STATE_IN_COVER:
                EXPECT_LT(Position().SqdDistanceTo(kCover), 1.0f);
                EXPECT_FALSE(defend->GetMayShoot());
                EXPECT_FALSE(defend->GetExposed());
                EXPECT_EQ(Action(), nullptr);
                if (row.grenade) {
                    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
                }
                break;
            case Defend::STATE_STEPPING_OUT_TO_SHOOT:
            case Defend::STATE_STEPPING_OUT_TO_THROW:
                EXPECT_TRUE(DirectionalMoves());
                EXPECT_FALSE(FacesTravel()) << "facing the threat";
                break;
            case Defend::STATE_RETURNING_TO_COVER:
                EXPECT_TRUE(DirectionalMoves());
                EXPECT_FALSE(defend->GetMayShoot());
                break;
            case Defend::STATE_SHOOTING_OUT:
                EXPECT_TRUE(defend->GetMayShoot());
                EXPECT_EQ(defend->GetExposed(), row.high);
                EXPECT_FALSE(Crouched());
                break;
            case Defend::STATE_THROWING_OUT:
                EXPECT_TRUE(WeaponCommandRunning());
                EXPECT_FALSE(defend->GetMayShoot());
                EXPECT_EQ(defend->GetExposed(), row.high);
                break;
            default: break;
        }
    };
    // After the update that set him off, he faces the threat stepping out and where he goes stepping back.
    int32_t last = -1;
    int updates = 0;
    m_fnAfterFrame = [&] {
        const int32_t state = defend->GetState();
        updates = state == last ? updates + 1 : 0;
        last = state;
        const bool steppingOut =
            state == Defend::STATE_STEPPING_OUT_TO_SHOOT || state == Defend::STATE_STEPPING_OUT_TO_THROW;
        if (updates > 0 && steppingOut) {
            EXPECT_FALSE(FacesTravel()) << state;
        }
        if (updates > 0 && state == Defend::STATE_RETURNING_TO_COVER) {
            EXPECT_TRUE(FacesTravel());
            EXPECT_EQ(Movement().GetMovementMode(), KX_AI_MOVE_RUN) << "upright to a high cover";
        }
    };
    const std::vector<behaviour_test::StateChange> trace = Trace(StateOf(), row.states.size(), 40.0f, check);
    m_fnAfterFrame = nullptr;
    ASSERT_EQ(behaviour_test::States(trace), row.states);
    const float slice = Slice();
    for (size_t index = 1; index + 1 < trace.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "stay in " << trace[index].state);
        const float stay = trace[index + 1].time;
        switch (trace[index].state) {
            case Defend::STATE_IN_COVER: EXPECT_NEAR(stay, 4.0f, 2.0f * slice); break;
            case Defend::STATE_SHOOTING_OUT: EXPECT_NEAR(stay, 5.0f, 2.0f * slice); break;
            case Defend::STATE_DECIDING_AFTER_COVER: EXPECT_LE(stay, slice + 1e-4f); break;
            default: break;
        }
    }
    EXPECT_EQ(Crouched(), !row.high);
    EXPECT_EQ(defend->GetCoverpointIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefendCoverRound,
    ::testing::Values(RoundCase{"HighCoverStepOutToShoot", true, false,
                                {D::STATE_DECIDING, D::STATE_RUNNING_TO_COVER, D::STATE_IN_COVER,
                                 D::STATE_STEPPING_OUT_TO_SHOOT, D::STATE_SHOOTING_OUT, D::STATE_DECIDING_AFTER_COVER,
                                 D::STATE_RETURNING_TO_COVER, D::STATE_IN_COVER}},
                      RoundCase{"LowCoverStandUpToShoot", false, false,
                                {D::STATE_DECIDING, D::STATE_RUNNING_TO_COVER, D::STATE_IN_COVER, D::STATE_SHOOTING_OUT,
                                 D::STATE_DECIDING_AFTER_COVER, D::STATE_IN_COVER}},
                      RoundCase{"HighCoverStepOutToThrow", true, true,
                                {D::STATE_DECIDING, D::STATE_RUNNING_TO_COVER, D::STATE_IN_COVER,
                                 D::STATE_STEPPING_OUT_TO_THROW, D::STATE_THROWING_OUT, D::STATE_DECIDING_AFTER_COVER,
                                 D::STATE_RETURNING_TO_COVER, D::STATE_IN_COVER}},
                      RoundCase{"LowCoverStandUpToThrow", false, true,
                                {D::STATE_DECIDING, D::STATE_RUNNING_TO_COVER, D::STATE_IN_COVER, D::STATE_THROWING_OUT,
                                 D::STATE_DECIDING_AFTER_COVER, D::STATE_IN_COVER}}),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

// Stepping out to throw, blind fire sends him back into cover with the grenade unthrown.
TEST_F(DefendCover, BlindFireSendsHimBackFromAStepOutToThrow) {
    RoomForCover(1, 1);
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = kEmerge;
    behaviour_test::PlaceCover(0, kCover, kThreat, 0);
    Player(kThreat);
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(Defend::STATE_IN_COVER));
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    ASSERT_TRUE(Reach(Defend::STATE_STEPPING_OUT_TO_THROW, 6.0f));
    BlindFire(true);
    Frame();
    EXPECT_EQ(defend->GetState(), Defend::STATE_RETURNING_TO_COVER);
    EXPECT_FALSE(WeaponCommandRunning());
}

// Stepping out, blind fire sends him back into cover.
TEST_F(DefendCover, BlindFireSendsHimBackFromAStepOut) {
    RoomForCover(1, 1);
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = kEmerge;
    behaviour_test::PlaceCover(0, kCover, kThreat, 0);
    Player(kThreat);
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(Defend::STATE_STEPPING_OUT_TO_SHOOT));
    Frame();
    BlindFire(true);
    Frame();
    EXPECT_EQ(defend->GetState(), Defend::STATE_RETURNING_TO_COVER);
    EXPECT_FALSE(defend->GetMayShoot());
    ASSERT_TRUE(Reach(Defend::STATE_IN_COVER, 5.0f));
    EXPECT_LT(Position().SqdDistanceTo(kCover), 1.0f);
    // In cover, blind fire does not move him.
    EXPECT_NEAR(Stay(6.0f), 4.0f, 2.0f * Slice());
}

struct AfterCoverCase {
    const char* name;
    bool movedBehind;  // the threat walks round behind his cover
    bool otherCover;   // another cover hides him from it there
    bool coverGone;    // his cover is no longer valid
    int32_t state;
};

class DefendAfterCover : public DefendCover, public ::testing::WithParamInterface<AfterCoverCase> {};

// Done shooting from a low cover: back down behind it, to another cover, or to a fresh decision a second
// later. He never advances.
TEST_P(DefendAfterCover, BackDownAnotherCoverOrDecideAgain) {
    const AfterCoverCase& row = GetParam();
    Defend* const defend = TakeCover(false);
    ASSERT_NE(defend, nullptr);
    if (row.otherCover) {
        behaviour_test::PlaceCover(1, {-3, 0, 3}, {5, 0, -12}).m_ucEnabled = 1;
    }
    ASSERT_TRUE(Reach(Defend::STATE_SHOOTING_OUT));
    if (row.movedBehind) {
        PutThreat({5, 0, -12});
    }
    Cover(0).m_ucEnabled = row.coverGone ? 0 : 1;
    ASSERT_TRUE(Reach(Defend::STATE_DECIDING_AFTER_COVER, 6.0f));
    Frame();
    ASSERT_EQ(defend->GetState(), row.state);
    switch (row.state) {
        case Defend::STATE_IN_COVER:
            EXPECT_TRUE(Crouched());
            EXPECT_NEAR(defend->GetStateTimer(), 4.0f, 1e-4f);
            break;
        case Defend::STATE_RUNNING_TO_COVER:
            EXPECT_EQ(defend->GetCoverpointIndex(), 1);
            EXPECT_FALSE(Cover(0).IsOccupied());
            EXPECT_FALSE(defend->GetMayShoot());
            break;
        default:
            EXPECT_EQ(defend->GetCoverpointIndex(), -1);
            EXPECT_FALSE(defend->GetExposed());
            EXPECT_NEAR(defend->GetStateTimer(), 1.0f, 1e-4f);
            break;
    }
}

using Ac = AfterCoverCase;
INSTANTIATE_TEST_SUITE_P(Table, DefendAfterCover,
                         ::testing::Values(Ac{"StillCovered", false, false, false, D::STATE_IN_COVER},
                                           Ac{"ThreatBehindAnotherCover", true, true, false, D::STATE_RUNNING_TO_COVER},
                                           Ac{"ThreatBehindNoOtherCover", true, false, false, D::STATE_DECIDING},
                                           Ac{"CoverGone", false, false, true, D::STATE_DECIDING}),
                         [](const ::testing::TestParamInfo<AfterCoverCase>& info) {
                             return std::string(info.param.name);
                         });

// A far threat never draws him out: round after round he stays with his cover.
TEST_F(DefendCover, AFarThreatNeverDrawsHimOut) {
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, kCover, {0, 0, 32});
    Enemy({0, 0, 32});
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(Defend::STATE_IN_COVER));
    for (float time = 0.0f; time < 30.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        ASSERT_TRUE(defend->GetState() == Defend::STATE_IN_COVER || defend->GetState() == Defend::STATE_SHOOTING_OUT ||
                    defend->GetState() == Defend::STATE_DECIDING_AFTER_COVER)
            << defend->GetState();
    }
    EXPECT_LT(Position().SqdDistanceTo(kCover), 1.0f);
}

// A cover that goes while he waits in it: after his four seconds he decides again a second later.
TEST_F(DefendCover, ACoverThatWentWhileHeWaitedLeavesHimDecidingASecondLater) {
    Defend* const defend = TakeCover(true);
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(Defend::STATE_IN_COVER));
    Cover(0).m_ucEnabled = 0;
    EXPECT_NEAR(Stay(6.0f), 4.0f, 2.0f * Slice());
    EXPECT_EQ(defend->GetState(), Defend::STATE_DECIDING);
    EXPECT_EQ(defend->GetCoverpointIndex(), -1);
    EXPECT_NEAR(defend->GetStateTimer(), 1.0f, Slice() + 1e-4f);
}

// ---- Gun emplacements ---------------------------------------------------------------------------------------

// His own gun 3 m ahead faces a threat 20 m further on.
class DefendGun : public DefendFight {
protected:
    void SetUp() override {
        DefendFight::SetUp();
        m_pxGun = GunOfHisOwn({0, 0, 3});
        m_pxEnemy = Enemy({0, 0, 23});
    }
    Defend* ManTheGun() {
        Defend* const defend = Start();
        EXPECT_NE(defend, nullptr);
        EXPECT_TRUE(defend != nullptr && InfantryFight::ManTheGun<Defend>(StateOf()));
        return defend;
    }
    KX_ServerEntity_GunEmplacement* m_pxGun = nullptr;
    KX_ServerActor_NPC* m_pxEnemy = nullptr;
};

TEST_F(DefendGun, HeTakesOverHisGunAndStaysOnItWhileItBears) {
    Defend* const defend = ManTheGun();
    ASSERT_NE(defend, nullptr);
    EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), kFighterGuid);
    EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 999u);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetWeapon(), m_pxGun->GetWeapon());
    EXPECT_TRUE(defend->GetMayShoot());
    EXPECT_FALSE(Flag(KX_AI_Movement_System::FLAG_AVOIDANCE));
    m_pxEnemy->SetPosition({6, 0, 23});
    Run(25.0f);
    EXPECT_EQ(defend->GetState(), Defend::STATE_ON_EMPLACEMENT);
    EXPECT_EQ(defend->GetNoShotCount(), 0.0f);
    const Tavik_Vector_3 facing = Movement().GetOrientation().GetColumn(2);
    EXPECT_GT(facing.Dot((m_pxEnemy->GetPosition() - Position()).Normalised()), 0.99f) << "he turns with the threat";
}

struct LeaveCase {
    const char* name;
    void (*change)(KX_ServerEntity_GunEmplacement*& gun, KX_ServerActor_NPC& enemy);
    int frames;  // the updates he stays on it after the change
};

class DefendLeavesTheGun : public DefendGun, public ::testing::WithParamInterface<LeaveCase> {};

// He leaves the gun at once when it goes or is taken from him, or the threat comes close in front; after
// eight updates when it cannot bear. Leaving, he is free to shoot, walks round others again and decides a
// second later.
TEST_P(DefendLeavesTheGun, AtOnceOrAfterEightUpdatesWhenItCannotBear) {
    const LeaveCase& row = GetParam();
    // Someone who may take the gun from him: not of his team.
    MakeNPC(kMateGuid, 4, {-15, 0, -15}, false);
    Defend* const defend = ManTheGun();
    ASSERT_NE(defend, nullptr);
    row.change(m_pxGun, *m_pxEnemy);
    int stayed = 0;
    for (; stayed < 100 && defend->GetState() == Defend::STATE_ON_EMPLACEMENT; ++stayed) {
        const float before = defend->GetNoShotCount();
        Frame();
        if (defend->GetState() == Defend::STATE_ON_EMPLACEMENT && defend->GetNoShotCount() != before) {
            EXPECT_FALSE(defend->GetMayShoot());
            EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u);
        }
    }
    // The behaviour runs on its own timescale: count its updates, not frames.
    EXPECT_NEAR(static_cast<float>(stayed) * Tavik_Timers::s_fGameTime, static_cast<float>(row.frames) * Slice(),
                Slice() + 1e-4f);
    EXPECT_EQ(defend->GetState(), Defend::STATE_DECIDING);
    EXPECT_NEAR(defend->GetStateTimer(), 1.0f, Slice() + 1e-4f);
    EXPECT_TRUE(defend->GetMayShoot());
    EXPECT_EQ(defend->GetEmplacementGuid(), 999u);
    EXPECT_TRUE(Flag(KX_AI_Movement_System::FLAG_AVOIDANCE));
    EXPECT_EQ(defend->GetNoShotCount(), 0.0f);
    if (m_pxGun != nullptr && m_pxGun->GetTakeFocusGuid() != kMateGuid) {
        EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), 999u) << "he gave it back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefendLeavesTheGun,
    ::testing::Values(
        LeaveCase{"Destroyed",
                  [](KX_ServerEntity_GunEmplacement*& gun, KX_ServerActor_NPC&) {
                      delete gun;
                      gun = nullptr;
                  },
                  1},
        LeaveCase{"TakenFromHim",
                  [](KX_ServerEntity_GunEmplacement*& gun, KX_ServerActor_NPC&) {
                      gun->ReturnFocus(kFighterGuid);
                      ASSERT_TRUE(gun->TakeFocus(kMateGuid));
                  },
                  1},
        LeaveCase{"ThreatCloseInFront",
                  [](KX_ServerEntity_GunEmplacement*&, KX_ServerActor_NPC& enemy) { enemy.SetPosition({0, 0, 9}); }, 1},
        // Near enough to back off from: not while he holds the gun, only once he has left it.
        LeaveCase{"ThreatWithin5MetresInFront",
                  [](KX_ServerEntity_GunEmplacement*&, KX_ServerActor_NPC& enemy) { enemy.SetPosition({0, 0, 5.5f}); },
                  1},
        LeaveCase{"CannotBear",
                  [](KX_ServerEntity_GunEmplacement*&, KX_ServerActor_NPC& enemy) { enemy.SetPosition({25, 0, 3}); },
                  8}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// ---- Giving up ------------------------------------------------------------------------------------------

enum class Loss { kHidden, kHiddenAndMoved, kKilled, kDeleted };

struct LossCase {
    const char* name;
    Loss loss;
    float givesUpAfter;
};

class DefendLosesTheThreat : public DefendFight, public ::testing::WithParamInterface<LossCase> {};

// Lost near where he last saw it he waits twenty seconds, lost after it moved 5 m away only one; a threat
// killed or gone ends the defence at once, with nothing said. His goal then makes him suspicious.
TEST_P(DefendLosesTheThreat, HeGivesUpToTurnSuspicious) {
    const LossCase& row = GetParam();
    KX_ServerActor_NPC* enemy = Enemy({0, 0, 20});
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    Run(0.5f);
    m_bThreatSeen = false;
    switch (row.loss) {
        case Loss::kKilled: enemy->SetHealth(0.0f); break;
        case Loss::kDeleted:
            delete enemy;
            enemy = nullptr;
            break;
        default: break;
    }
    ClearLines();
    const uint32_t speech = SpeechCount();
    float gaveUp = 0.0f;
    for (float time = 0.0f; time < 25.0f && gaveUp == 0.0f; time += Tavik_Timers::s_fGameTime) {
        if (row.loss == Loss::kHiddenAndMoved && time >= 0.2f) {
            enemy->SetPosition({5, 0, 20});
        }
        Frame();
        gaveUp = defend->IsFinished() ? time + Tavik_Timers::s_fGameTime : 0.0f;
    }
    EXPECT_NEAR(gaveUp, row.givesUpAfter, 3.0f * Slice());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(SpeechCount(), speech);
    for (int frame = 0; frame < 300 && m_pxGoal->GetState() == KX_AI_LTG_Soldier::STATE_DEFENDING; ++frame) {
        Frame();
    }
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
}

INSTANTIATE_TEST_SUITE_P(Table, DefendLosesTheThreat,
                         ::testing::Values(LossCase{"Hidden", Loss::kHidden, 20.0f},
                                           LossCase{"HiddenAndMoved5Metres", Loss::kHiddenAndMoved, 1.0f},
                                           LossCase{"Killed", Loss::kKilled, 0.0001f},
                                           LossCase{"Deleted", Loss::kDeleted, 0.0001f}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// ---- More of the same, at the edges ------------------------------------------------------------------------

// Out of a cover that no longer hides him, he runs to a new one whatever the way there: the only way to it
// here turns 2.2 m from where the threat now stands.
TEST_F(DefendFight, AfterCoverAnyWayToANewCoverWillDo) {
    tools::NavigationGraph graph;
    graph.waypoints = {ai_test::At(0, 0, 0, 1.5f), ai_test::At(5, 0, 0, 1.5f), ai_test::At(3, 0, -5, 1.5f),
                       ai_test::At(-1, 0, -7, 1.5f), ai_test::At(-8, 0, -4, 1.5f)};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    tools::NavigationWriter::Connect(graph, 2, 3);
    tools::NavigationWriter::Connect(graph, 3, 4);
    ai_test::LoadGraph(graph);
    const Tavik_Vector_3 moved{0, 0, -9};
    RoomForCover(2, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 20});
    behaviour_test::PlaceCover(1, {-8, 0, -4}, moved);
    KX_ServerActor_NPC* const enemy = Enemy({0, 0, 20});
    Defend* const defend = Start();
    ASSERT_NE(defend, nullptr);
    ASSERT_TRUE(Reach(Defend::STATE_SHOOTING_OUT));
    ASSERT_EQ(defend->GetCoverpointIndex(), 0);
    enemy->SetPosition(moved);
    ASSERT_TRUE(Reach(Defend::STATE_DECIDING_AFTER_COVER, 6.0f));
    Frame();
    EXPECT_EQ(defend->GetState(), Defend::STATE_RUNNING_TO_COVER);
    EXPECT_EQ(defend->GetCoverpointIndex(), 1);
    EXPECT_FALSE(Movement().GetIsRouteGoodQuality(moved, true)) << "a way an attacker would not take";
}

// Only updates in a row on which the gun cannot bear count towards leaving it.
TEST_F(DefendGun, OnlyUpdatesInARowThatTheGunCannotBearCount) {
    Defend* const defend = ManTheGun();
    ASSERT_NE(defend, nullptr);
    for (int round = 0; round < 3; ++round) {
        m_pxEnemy->SetPosition({25, 0, 3});
        for (int update = 0; update < 6; ++update) {
            Frame();
        }
        ASSERT_EQ(defend->GetState(), Defend::STATE_ON_EMPLACEMENT) << "round " << round;
        EXPECT_GT(defend->GetNoShotCount(), 0.0f);
        m_pxEnemy->SetPosition({0, 0, 23});
        Frame();
        EXPECT_EQ(defend->GetNoShotCount(), 0.0f);
    }
    EXPECT_EQ(defend->GetState(), Defend::STATE_ON_EMPLACEMENT);
}

}  // namespace KX_AI_Behaviour_IM_Defend_test_scope
}  // namespace
