// The order "take cover" run the way a level runs it: the order delivered to an infantryman, carried out
// by his goal, and his AI run frame by frame on a grid of waypoints. The cover he picks with and without
// an enemy known (and the better one when an enemy turns up on the way), handing him back to his goal on
// combat within the order's range, the fight from a cover (emerging, firing, throwing, going back), a
// cover that goes during the fight, and an order restored from a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToCover.h"
#include "game/ai/goals/KX_AI_LTG_Soldier.h"
#include "tests/game/ai/goals/ScriptedRunSupport.h"

namespace {
namespace KX_AI_Behaviour_Scr_GetToCover_test_scope {

using Cover = KX_AI_Behaviour_Scr_GetToCover;
using behaviour_test::PlaceCover;
using behaviour_test::States;
using behaviour_test::TraceStates;

constexpr uint16_t kCoverOrder = 0x800B;
constexpr uint32_t kEnemyGuid = 1000;

class TakingCover : public scripted_run::ScriptedRun {
protected:
    Cover* TakeCover(const tools::AIGetToCoverOrder& order) {
        Order(kCoverOrder, tools::AIOrderWriter::GetToCover(order));
        return Current<Cover>();
    }
    KX_AI_LTG_Soldier& Goal() const { return *static_cast<KX_AI_LTG_Soldier*>(m_pxAI->GetActiveGoal()); }
    bool WalkEnded() const {
        bool in = false;
        bool finished = false;
        m_pxAI->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        return in && finished;
    }
    // The states the order goes through until it has been in the given number, with the time each came.
    std::vector<behaviour_test::StateChange> Trace(const Cover& cover, size_t states, float limit = 60.0f,
                                                   const std::function<void(int32_t)>& onChange = nullptr) {
        return TraceStates([&] { return cover.GetState(); }, [&] { return cover.IsFinished(); }, [this] { Frame(); },
                           states, limit, onChange);
    }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
};

TEST_F(TakingCover, WithNoEnemyKnownTheNearestCoverIsTakenAndHeld) {
    MakeRoomForCover(2, 0);
    PlaceCover(0, {0, 0, -15}, {0, 0, -30});
    PlaceCover(1, {0, 0, 10}, {0, 0, 30});
    Cover* cover = TakeCover({.coverpointIndex = -1, .speed = 1});
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(Goal().GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
    EXPECT_EQ(cover->GetState(), Cover::STATE_GOING_TO_NEAREST);
    EXPECT_EQ(cover->GetCoverpointIndex(), 1) << "10 m rather than 15 m";
    EXPECT_EQ(Mode(), KX_AI_MOVE_CROUCH_WALK) << "speed 1 to a low cover";
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_Behaviour_Scripted::kSpeechTakingCover);

    ASSERT_TRUE(RunUntil([&] { return cover->GetState() != Cover::STATE_GOING_TO_NEAREST; }));
    EXPECT_EQ(cover->GetState(), Cover::STATE_HOLDING) << "fight mode 0 holds the cover";
    EXPECT_LT(DistanceTo({0, 0, 10}), 1.0f);
    EXPECT_FALSE(Coverpoint(1).IsOccupied()) << "the order never claims its cover";
    RunFor(10.0f);
    EXPECT_EQ(cover->GetState(), Cover::STATE_HOLDING);
    EXPECT_FALSE(cover->IsFinished());
    EXPECT_EQ(Goal().GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
}

class AnEnemyTurningUp : public TakingCover, public ::testing::WithParamInterface<bool> {};

// An enemy that turns up while the soldier makes for the nearest cover sends him on to the cover from that
// enemy: on the way, and also in the update that would have seen him arrive at the first one.
TEST_P(AnEnemyTurningUp, SendsTheSoldierOnToTheCoverFromTheEnemy) {
    const bool asTheWalkEnds = GetParam();
    MakeRoomForCover(2, 0);
    PlaceCover(0, {0, 0, 8}, {0, 0, 30});
    PlaceCover(1, {-12, 0, 0}, {-30, 0, 0});
    Cover* cover = TakeCover({.coverpointIndex = -1, .speed = 1});
    ASSERT_EQ(cover->GetState(), Cover::STATE_GOING_TO_NEAREST);
    ASSERT_EQ(cover->GetCoverpointIndex(), 0);
    if (asTheWalkEnds) {
        ASSERT_TRUE(RunUntil([&] { return WalkEnded(); }));
        ASSERT_EQ(cover->GetState(), Cover::STATE_GOING_TO_NEAREST) << "not yet seen by the order";
    } else {
        RunFor(0.5f);
    }
    See(kEnemyGuid, {-30, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return cover->GetState() != Cover::STATE_GOING_TO_NEAREST; }));
    EXPECT_EQ(cover->GetState(), Cover::STATE_GOING);
    EXPECT_EQ(cover->GetCoverpointIndex(), 1) << "the first cover faces away from the enemy";
    EXPECT_EQ(Mode(), KX_AI_MOVE_CROUCH_WALK) << "speed 1 to the new, low, cover";
    ASSERT_TRUE(RunUntil([&] { return cover->GetState() != Cover::STATE_GOING; }));
    EXPECT_EQ(cover->GetState(), Cover::STATE_HOLDING);
    EXPECT_LT(DistanceTo({-12, 0, 0}), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Moments, AnEnemyTurningUp, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "AsTheWalkEnds" : "OnTheWay");
});

TEST_F(TakingCover, AnEnemyAlreadyKnownChoosesTheCoverFromHim) {
    MakeRoomForCover(2, 0);
    PlaceCover(0, {0, 0, 6}, {0, 0, 30});
    PlaceCover(1, {-12, 0, 0}, {-30, 0, 0});
    See(kEnemyGuid, {-30, 0, 0});
    Cover* cover = TakeCover({.coverpointIndex = -1, .speed = 2});
    EXPECT_EQ(cover->GetState(), Cover::STATE_GOING);
    EXPECT_EQ(cover->GetCoverpointIndex(), 1);
    EXPECT_EQ(Mode(), KX_AI_MOVE_CROUCH_RUN) << "speed 2 to a low cover";
}

// The cover found when an order comes without its payload is still walked to, though the order itself is
// over; an order whose NPC has no goal to carry it does nothing.
TEST_F(TakingCover, AnOrderWithoutItsPayloadStillWalksToTheNearestCover) {
    MakeRoomForCover(1, 0);
    PlaceCover(0, {0, 0, 10}, {0, 0, 30});
    Cover* cover = TakeCover({});
    ASSERT_NE(cover, nullptr);
    Order(kCoverOrder, {0, 0, 0, 0});
    cover = Current<Cover>();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->IsFinished());
    EXPECT_EQ(cover->GetState(), Cover::STATE_GOING_TO_NEAREST);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_TRUE(RunUntil([&] { return DistanceTo({0, 0, 10}) < 1.0f; })) << "the walk runs on its own";
    RunFor(1.0f);
    EXPECT_EQ(cover->GetState(), Cover::STATE_GOING_TO_NEAREST) << "the finished order is not updated";

    KX_ServerActor_NPC* const loner = MakeSoldier(11, {5, 0, 0});
    loner->GetAISystem()->GetGoalList().RemoveAll();
    const std::vector<uint8_t> order = tools::AIOrderWriter::GetToCover({.coverpointIndex = 0});
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(kCoverOrder, static_cast<uint32_t>(order.size()), 0, order.data());
    loner->GetAISystem()->CreateBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_COVER, KX_AI_SLOT_0, message);
    Tavik_Network::DestroyMessage(message);
    auto* const idle = dynamic_cast<Cover*>(loner->GetAISystem()->GetBehaviour(0));
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->IsFinished()) << "no goal";
    EXPECT_EQ(idle->GetState(), Cover::STATE_NONE);
    EXPECT_EQ(loner->GetAISystem()->GetAction(0), nullptr);
}

struct CombatCase {
    const char* name;
    uint32_t flags;
    float range;
    float enemyDistance;
    bool stops;
};

class StoppingOnCombat : public TakingCover, public ::testing::WithParamInterface<CombatCase> {};

TEST_P(StoppingOnCombat, TheOrderEndsOnlyForAnEnemyWithinItsRange) {
    const CombatCase& c = GetParam();
    MakeRoomForCover(1, 0);
    PlaceCover(0, {0, 0, 10}, {0, 0, 30});
    Cover* cover = TakeCover({.coverpointIndex = 0, .flags = c.flags, .combatRange = c.range});
    EXPECT_EQ(Goal().GetStopScriptingOnCombat(), c.flags != 0);
    RunFor(0.5f);
    ASSERT_EQ(Current<Cover>(), cover) << "nothing known yet";
    const Tavik_Vector_3 enemy = Position() + Tavik_Vector_3(c.enemyDistance, 0, 0);
    MakeOutsider(kEnemyGuid, enemy);
    See(kEnemyGuid, enemy);
    RunFor(0.5f);
    if (c.stops) {
        EXPECT_FALSE(Goal().GetIsBeingScripted());
        EXPECT_EQ(Goal().GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
        EXPECT_EQ(Current<Cover>(), nullptr) << "the goal replaced the order";
    } else {
        EXPECT_TRUE(Goal().GetIsBeingScripted());
        EXPECT_EQ(Goal().GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
        ASSERT_EQ(Current<Cover>(), cover);
        EXPECT_FALSE(cover->IsFinished());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, StoppingOnCombat,
                         ::testing::Values(CombatCase{"AnyCombatFarAway", 0x1, 0.0f, 150.0f, true},
                                           CombatCase{"AnyCombatWinsOverARange", 0x3, 10.0f, 50.0f, true},
                                           CombatCase{"WithinTheRange", 0x2, 10.0f, 8.0f, true},
                                           CombatCase{"BeyondTheRange", 0x2, 10.0f, 12.0f, false},
                                           CombatCase{"NoFlag", 0x0, 10.0f, 3.0f, false}),
                         [](const ::testing::TestParamInfo<CombatCase>& info) { return std::string(info.param.name); });

// A high cover with an emerge point to its side, an enemy 20 m beyond it, no grenades.
class FightingFromCover : public TakingCover {
protected:
    void SetUp() override {
        TakingCover::SetUp();
        MakeRoomForCover(1, 1);
        PlaceEmergePoint(0, {3, 0, 10});
        PlaceCover(0, {0, 0, 10}, {0, 0, 30}, 0);
        m_pxEnemy = MakeOutsider(kEnemyGuid, {0, 0, 30});
        See(kEnemyGuid, {0, 0, 30});
        m_pxAI->GetTacticalSystem().SetGrenadeProbability(0.0f);
    }
    KX_ServerActor_NPC* m_pxEnemy = nullptr;
};

TEST_F(FightingFromCover, TheSoldierWaitsFourSecondsStepsOutFiresFiveAndGoesBack) {
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    struct Seen {
        int32_t state;
        float fromEmerge;
        float fromCover;
        bool firing;
        bool facesTravel;
        KX_AI_Movement_Mode mode;
    };
    std::vector<Seen> seen;
    const auto trace = Trace(*cover, 8, 60.0f, [&](int32_t state) {
        seen.push_back({state, DistanceTo({3, 0, 10}), DistanceTo({0, 0, 10}), cover->IsFiringNow(), FacesTravel(), Mode()});
    });
    ASSERT_EQ(States(trace), (std::vector<int32_t>{Cover::STATE_GOING, Cover::STATE_WAITING, Cover::STATE_EMERGING_TO_FIRE,
                                                   Cover::STATE_FIRING, Cover::STATE_DECIDING, Cover::STATE_RETURNING,
                                                   Cover::STATE_WAITING, Cover::STATE_EMERGING_TO_FIRE}));
    EXPECT_NEAR(trace[2].time, 4.0f, Slice() + 1e-3f) << "waiting";
    EXPECT_NEAR(trace[4].time, 5.0f, Slice() + 1e-3f) << "firing";
    EXPECT_NEAR(trace[7].time, 4.0f, Slice() + 1e-3f) << "waiting again";

    // seen[i] is the moment the (i+1)th state began, just after the update that chose it.
    EXPECT_LT(seen[0].fromCover, 1.0f) << "arrived";
    EXPECT_FALSE(seen[0].firing);
    EXPECT_FALSE(seen[1].facesTravel) << "faced the enemy while waiting";
    EXPECT_LT(seen[2].fromEmerge, 0.6f) << "fires from the emerge point";
    EXPECT_TRUE(seen[2].firing);
    EXPECT_FALSE(seen[2].facesTravel);
    EXPECT_FALSE(seen[4].firing);
    EXPECT_EQ(seen[4].mode, KX_AI_MOVE_RUN) << "back behind a high cover at a run";
    EXPECT_TRUE(seen[4].facesTravel);
    EXPECT_LT(seen[5].fromCover, 0.6f) << "back at the cover";
    EXPECT_FALSE(seen[5].firing);
}

struct GrenadeCase {
    const char* name;
    bool low;
    std::vector<int32_t> states;
};

class ThrowingFromCover : public FightingFromCover, public ::testing::WithParamInterface<GrenadeCase> {};

// With the grenade test passing the soldier throws instead of firing; the team's grenade marker then keeps
// the next round to firing.
TEST_P(ThrowingFromCover, TheSoldierThrowsOnceThenFiresWhileTheTeamsMarkerLasts) {
    const GrenadeCase& c = GetParam();
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    if (c.low) {
        PlaceCover(0, {0, 0, 10}, {0, 0, 30});
    }
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    int throws = 0;
    bool crouchedToThrow = true;
    int32_t previous = cover->GetState();
    const auto trace = Trace(*cover, c.states.size(), 60.0f, [&](int32_t state) {
        if (state == Cover::STATE_WAITING && previous == Cover::STATE_DECIDING) {
            EXPECT_TRUE(Crouched()) << "crouched again behind the low cover";
        }
        previous = state;
        if (state == Cover::STATE_THROWING) {
            ++throws;
            crouchedToThrow = Crouched();
            EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_Behaviour_Scripted::kSpeechGrenade);
            EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GT));
            EXPECT_EQ(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_GRENADE);
            EXPECT_FALSE(cover->IsFiringNow());
        }
        if (state == Cover::STATE_DECIDING) {
            EXPECT_TRUE(cover->IsFiringNow()) << "firing again once the throw is over";
        }
    });
    EXPECT_EQ(States(trace), c.states);
    EXPECT_EQ(throws, 1);
    EXPECT_FALSE(crouchedToThrow) << "stands up to throw";
    for (size_t index = 1; index < trace.size(); ++index) {
        if (trace[index].state == Cover::STATE_DECIDING) {
            EXPECT_GT(trace[index].time, 0.5f) << "the order waits for the throw to end";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Covers, ThrowingFromCover,
    ::testing::Values(GrenadeCase{"HighCoverFromTheEmergePoint", false,
                                  {Cover::STATE_GOING, Cover::STATE_WAITING, Cover::STATE_EMERGING_TO_THROW,
                                   Cover::STATE_THROWING, Cover::STATE_DECIDING, Cover::STATE_RETURNING,
                                   Cover::STATE_WAITING, Cover::STATE_EMERGING_TO_FIRE}},
                      GrenadeCase{"LowCoverStandingUp", true,
                                  {Cover::STATE_GOING, Cover::STATE_WAITING, Cover::STATE_THROWING,
                                   Cover::STATE_DECIDING, Cover::STATE_WAITING, Cover::STATE_FIRING}}),
    [](const ::testing::TestParamInfo<GrenadeCase>& info) { return std::string(info.param.name); });

class LosingTheCover : public FightingFromCover, public ::testing::WithParamInterface<int32_t> {};

TEST_P(LosingTheCover, EndsTheOrderWhereTheSoldierStands) {
    // A low cover without emerge points: the soldier fires where he waits.
    PlaceCover(0, {0, 0, 10}, {0, 0, 30});
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    ASSERT_TRUE(RunUntil([&] { return cover->GetState() == GetParam(); }));
    Coverpoint(0).SetInUse(false);
    const Tavik_Vector_3 where = Position();
    const auto trace = Trace(*cover, 3, 10.0f);
    ASSERT_TRUE(cover->IsFinished());
    // Noticed at the end of the wait, or at the decision after firing.
    EXPECT_EQ(States(trace), GetParam() == Cover::STATE_WAITING
                                 ? (std::vector<int32_t>{Cover::STATE_WAITING, Cover::STATE_COVER_GONE})
                                 : (std::vector<int32_t>{Cover::STATE_FIRING, Cover::STATE_DECIDING,
                                                         Cover::STATE_COVER_GONE}));
    EXPECT_EQ(Current<Cover>(), cover) << "the order lasts until the goal replaces it";
    EXPECT_EQ(Goal().GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
    RunFor(1.0f);
    EXPECT_LT(DistanceTo(where), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(States, LosingTheCover, ::testing::Values(Cover::STATE_WAITING, Cover::STATE_FIRING),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param == Cover::STATE_WAITING ? "WhileWaiting" : "WhileFiring");
                         });

// The way out to an emerge point beyond the waypoints cannot be followed to its end: the soldier steps out
// as far as they let him and fires from there.
TEST_F(FightingFromCover, AnEmergePointOffTheWaypointsIsReachedAsFarAsTheyGo) {
    ai_test::LoadGrid(-5.0f, 5.0f, -5.0f, 15.0f, 5.0f, 4.0f);
    PlaceEmergePoint(0, {12, 0, 10});
    PlaceCover(0, {3, 0, 10}, {3, 0, 30}, 0);
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    ASSERT_TRUE(RunUntil([&] { return cover->GetState() == Cover::STATE_EMERGING_TO_FIRE; }));
    ASSERT_TRUE(RunUntil([&] { return cover->GetState() != Cover::STATE_EMERGING_TO_FIRE; }, 10.0f));
    EXPECT_EQ(cover->GetState(), Cover::STATE_FIRING);
    EXPECT_GT(Position().x, 6.0f) << "stepped out";
    EXPECT_LT(Position().x, 9.5f) << "no further than the waypoints";
    EXPECT_TRUE(cover->IsFiringNow());
}

// A low cover with an emerge point: the soldier steps out to it about one time in two and otherwise stands
// up where he is; back from the emerge point he goes at a crouching run.
TEST_F(FightingFromCover, BehindALowCoverWithAnEmergePointTheSoldierStepsOutOnlySometimes) {
    Coverpoint(0).m_ucLowCover = 1;
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    int steppedOut = 0;
    int stoodUp = 0;
    TraceStates([&] { return cover->GetState(); }, [&] { return steppedOut + stoodUp >= 12; }, [this] { Frame(); },
                1000, 200.0f, [&](int32_t state) {
                    if (state == Cover::STATE_EMERGING_TO_FIRE) {
                        ++steppedOut;
                    } else if (state == Cover::STATE_FIRING && !cover->IsFiringNow()) {
                        ADD_FAILURE() << "fires without firing";
                    } else if (state == Cover::STATE_RETURNING) {
                        EXPECT_EQ(Mode(), KX_AI_MOVE_CROUCH_RUN);
                    } else if (state == Cover::STATE_DECIDING && DistanceTo({0, 0, 10}) < 0.6f) {
                        ++stoodUp;
                    }
                });
    EXPECT_GE(steppedOut, 2);
    EXPECT_GE(stoodUp, 2);
}

struct MeleeCase {
    const char* name;
    uint32_t fightMode;
    uint32_t flags;
    bool strikes;
};

class AnEnemyWithinReach : public FightingFromCover, public ::testing::WithParamInterface<MeleeCase> {};

// An enemy at arm's length of the cover is struck only where the order lets the soldier fight. Stopping on
// combat within half a metre keeps the enemy in mind without ending the order.
TEST_P(AnEnemyWithinReach, IsStruckOnlyWhenTheOrderAllowsFighting) {
    PlaceCover(0, {0, 0, 10}, {0, 0, 30});
    Cover* cover =
        TakeCover({.coverpointIndex = 0, .flags = GetParam().flags, .combatRange = 0.5f, .fightMode = GetParam().fightMode});
    ASSERT_TRUE(RunUntil([&] { return cover->GetState() != Cover::STATE_GOING; }));
    m_pxEnemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 1.2f));
    See(kEnemyGuid, Position() + Tavik_Vector_3(0, 0, 1.2f));
    int strikes = 0;
    for (float time = 0.0f; time < 3.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        strikes += m_pxAI->GetCurrentAnimRequests().CheckFlag(KX_AI_Weapon_Manager::ANIM_REQUEST_MELEE) ? 1 : 0;
    }
    EXPECT_EQ(strikes > 0, GetParam().strikes) << strikes;
    EXPECT_EQ(Current<Cover>(), cover) << "the order goes on";
}

INSTANTIATE_TEST_SUITE_P(Orders, AnEnemyWithinReach,
                         ::testing::Values(MeleeCase{"HoldingTheCover", 0, 0x2, false},
                                           MeleeCase{"FightingFromIt", 1, 0x0, true}),
                         [](const ::testing::TestParamInfo<MeleeCase>& info) { return std::string(info.param.name); });

struct BarkCase {
    const char* name;
    int32_t enemyCharType;
    bool barks;
};

class BarkingAfterABurst : public FightingFromCover, public ::testing::WithParamInterface<BarkCase> {};

// Now and then, when a burst ends, the soldier barks at his enemy, but never at a creature. His weapon's
// bursts are fired out at once (no weapon updates here); every one ends in the weapon manager.
TEST_P(BarkingAfterABurst, OneBurstInTenUnlessTheEnemyIsACreature) {
    m_pxEnemy->SetCharType(GetParam().enemyCharType);
    ArmSoldier();
    PlaceCover(0, {0, 0, 10}, {0, 0, 30});
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    Tavik_Random::Initialise();
    const Bursts bursts = FireBursts(200, 600.0f, [&] {
        // Bursts start only while firing (or in the update that ends it).
        EXPECT_TRUE(cover->GetState() == Cover::STATE_FIRING || cover->GetState() == Cover::STATE_DECIDING)
            << cover->GetState();
    });
    ASSERT_EQ(bursts.fired, 200);
    if (GetParam().barks) {
        EXPECT_GE(bursts.barks, 8);
        EXPECT_LE(bursts.barks, 36);
    } else {
        EXPECT_EQ(bursts.barks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Enemies, BarkingAfterABurst,
                         ::testing::Values(BarkCase{"ASoldier", 4, true}, BarkCase{"ACreature", 19, false}),
                         [](const ::testing::TestParamInfo<BarkCase>& info) { return std::string(info.param.name); });

// The end of the order (its AI emptying the slot) leaves the soldier walking, facing his way, with no move
// and no throw running: on the way to the cover, and in the middle of a throw.
TEST_F(FightingFromCover, TheEndOfTheOrderLeavesTheSoldierAsItFoundHim) {
    Cover* cover = TakeCover({.coverpointIndex = 0, .speed = 2, .fightMode = 1});
    ASSERT_EQ(cover->GetState(), Cover::STATE_GOING);
    ASSERT_EQ(Mode(), KX_AI_MOVE_SPRINT);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(Mode(), KX_AI_MOVE_WALK);
    EXPECT_TRUE(FacesTravel());
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);

    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    ASSERT_TRUE(RunUntil([&] { return cover->GetState() == Cover::STATE_THROWING; }));
    ASSERT_FALSE(FacesTravel());
    ASSERT_EQ(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_GRENADE);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_TRUE(FacesTravel());
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_NONE);
}

TEST_F(TakingCover, ARestoredOrderStartsAgainFromItsSavedWords) {
    MakeRoomForCover(1, 0);
    PlaceCover(0, {0, 0, 10}, {0, 0, 30});
    TakeCover({.coverpointIndex = 0, .flags = 0x2, .combatRange = 7.5f, .speed = 2, .fightMode = 1});
    const std::vector<uint8_t> saved = Save(*m_pxAI);

    KX_ServerActor_NPC* const restored = MakeSoldier(11, {5, 0, 0});
    KX_AI_System& ai = *restored->GetAISystem();
    ASSERT_TRUE(Load(ai, saved));
    auto* const cover = dynamic_cast<Cover*>(ai.GetBehaviour(0));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->GetState(), Cover::STATE_RESTORED);
    EXPECT_EQ(cover->GetCoverpointIndex(), 0);
    EXPECT_EQ(cover->GetSpeed(), 2u);
    EXPECT_EQ(cover->GetFightMode(), 1u);
    EXPECT_TRUE(cover->GetStopOnCombat());
    EXPECT_EQ(cover->GetCombatRange(), 7.5f);

    ai_test::ThinkFrame(ai);
    EXPECT_EQ(cover->GetState(), Cover::STATE_GOING) << "the first update starts the order again";
    EXPECT_EQ(ai.GetMovementSystem().GetMovementMode(), KX_AI_MOVE_CROUCH_RUN);
    ASSERT_NE(ai.GetAction(0), nullptr);
    EXPECT_EQ(ai.GetAction(0)->GetId(), KX_AI_ACTION_GET_TO_POINT);
    EXPECT_TRUE(ai.GetActiveGoal()->GetStopScriptingOnCombat());
}

// The order's own block: version 0 only, the stop flag read as any non-zero byte and written back as 1.
TEST_F(TakingCover, TheSavedBlockIsReadOnlyAtVersionZero) {
    auto block = [](uint32_t version, uint8_t stop) {
        std::vector<uint8_t> bytes(Cover::kChunkBytes, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        writer << version << int32_t{3} << uint32_t{1} << uint32_t{1} << stop;
        writer.WriteZeros(3);
        writer << 12.0f;
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
    };
    std::vector<uint8_t> shortBlock = block(0, 1);
    shortBlock.resize(20);
    const Case cases[] = {{"version 0", block(0, 2), true},
                          {"version 0 without the stop flag", block(0, 0), true},
                          {"version 1", block(1, 1), false},
                          {"short", shortBlock, false},
                          {"empty", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cover* const cover = Restore<Cover>(KX_AI_BEHAVIOUR_SCR_GET_TO_COVER, c.bytes);
        ASSERT_EQ(cover != nullptr, c.read);
        if (!c.read) {
            continue;
        }
        const bool stop = c.bytes[16] != 0;
        EXPECT_EQ(cover->GetCoverpointIndex(), 3);
        EXPECT_EQ(cover->GetStopOnCombat(), stop);
        EXPECT_EQ(cover->GetCombatRange(), 12.0f);
        EXPECT_EQ(BlockOf(*cover), block(0, stop ? 1 : 0)) << "the flag written back as 0 or 1, padding zero";
    }
}

}  // namespace KX_AI_Behaviour_Scr_GetToCover_test_scope
}  // namespace
