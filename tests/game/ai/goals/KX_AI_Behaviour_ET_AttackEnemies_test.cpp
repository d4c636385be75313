// The elite soldier's fight, run by its AI frame by frame on a grid of waypoints round its threat: what a
// lone elite makes of the threat's distance and movement, its back-off and the call it makes while backing,
// the crouch under a player's blind fire, the grenade decision and the gun it mans; and for two elites
// the run to cover, the step out to give covering fire, the walk back, and what blind fire or a threat
// come close does to that round.
#include "game/ai/goals/KX_AI_Behaviour_ET_AttackEnemies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/ai/KX_AI_Action.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "tests/game/ai/ClientTwinSupport.h"
#include "tests/game/ai/goals/BehaviourRunSupport.h"
#include "tests/game/ai/goals/EliteSupport.h"

namespace {
namespace KX_AI_Behaviour_ET_AttackEnemies_test_scope {

using Attack = KX_AI_Behaviour_ET_AttackEnemies;
using A = Attack;
using elite_test::kGuid;
using elite_test::kMateGuid;
constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kGunGuid = 6480;

// Elites on a grid of waypoints 70 m across with the threat at its middle, seen wherever it stands; each
// frame their AIs think, their team's markers age, and their bodies move by the velocity their AIs give
// them unless the test holds them.
class EliteFight : public elite_test::EliteWorld {
protected:
    void SetUp() override {
        EliteWorld::SetUp();
        ai_test::LoadGrid(-35.0f, 35.0f, -35.0f, 35.0f, 5.0f, 4.0f);
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        for (KX_AI_System* ai : Elites()) {
            ai->DeleteAllBehaviours();
            ai->DeleteAllActions();
        }
        m_apxMates.clear();
        m_pxMate = nullptr;
        KX_AI_Location_System::Shutdown();
        EliteWorld::TearDown();
    }

    // Another elite guarding at the position (the first one added is m_pxMate).
    KX_ServerActor_NPC* AddMate(uint32_t guid, const Tavik_Vector_3& position) {
        elite_test::Goal* goal = nullptr;
        KX_ServerActor_NPC* const mate = MakeElite(guid, position, goal);
        m_apxMates.push_back(mate);
        if (m_pxMate == nullptr) {
            m_pxMate = mate;
        }
        return mate;
    }
    std::vector<KX_AI_System*> Elites() const {
        std::vector<KX_AI_System*> elites{m_pxAI};
        for (KX_ServerActor_NPC* mate : m_apxMates) {
            elites.push_back(mate->GetAISystem());
        }
        return elites;
    }
    // The elite switched to attack the threat it sees.
    void Alert(KX_AI_System& ai) {
        KX_AI_TM_SwitchState message = Message();
        See(ai);
        ai.GetActiveGoal()->HandleMessage(&message);
    }
    // Every elite switched to attack the threat; the first one's fight.
    Attack* StartAttack() {
        for (KX_AI_System* ai : Elites()) {
            Alert(*ai);
        }
        return Fight(*m_pxAI);
    }
    static Attack* Fight(KX_AI_System& ai) { return dynamic_cast<Attack*>(ai.GetBehaviour(0)); }
    Attack* MateFight() const { return Fight(*m_pxMate->GetAISystem()); }

    void Frame() {
        const std::vector<KX_AI_System*> elites = Elites();
        if (m_bThreatSeen) {
            for (KX_AI_System* ai : elites) {
                See(*ai);
            }
        }
        const uint32_t spoken = m_pxNPC->GetSpeechCount();
        ai_test::ThinkFrame(elites, m_bBodiesMove);
        m_pxTeam->Update();
        m_fTime += Tavik_Timers::s_fGameTime;
        if (m_xAfterFrame) {
            m_xAfterFrame();
        }
        if (m_pxNPC->GetSpeechCount() != spoken) {
            m_axSpoken.push_back({m_pxNPC->GetLastSpeechCategory(), m_fTime});
        }
    }
    // Frames until the first elite's fight is in the state (at most the given game time).
    bool Reach(int32_t state, float limit) {
        for (float time = 0.0f; time < limit && Fight(*m_pxAI) != nullptr && Fight(*m_pxAI)->GetState() != state;
             time += Tavik_Timers::s_fGameTime) {
            Frame();
        }
        return Fight(*m_pxAI) != nullptr && Fight(*m_pxAI)->GetState() == state;
    }
    // Frames until the first elite's fight decides anew: it leaves its state or its state timer is set again
    // (at most the given game time); the time that took.
    float UntilDecision(float limit) {
        const int32_t start = Fight(*m_pxAI)->GetState();
        float time = 0.0f;
        float timer = Fight(*m_pxAI)->GetStateTimer();
        while (time < limit && Fight(*m_pxAI)->GetState() == start) {
            Frame();
            time += Tavik_Timers::s_fGameTime;
            if (Fight(*m_pxAI)->GetStateTimer() > timer) {
                break;
            }
            timer = Fight(*m_pxAI)->GetStateTimer();
        }
        return time;
    }
    // Frames for the given game time or until the first elite's fight leaves its state; the time it stayed.
    float Hold(float limit) {
        const int32_t start = Fight(*m_pxAI)->GetState();
        float time = 0.0f;
        while (time < limit && Fight(*m_pxAI) != nullptr && Fight(*m_pxAI)->GetState() == start) {
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        return time;
    }
    std::vector<behaviour_test::StateChange> Trace(size_t states, float limit,
                                                   const std::function<void(int32_t)>& onChange = nullptr) {
        return behaviour_test::TraceStates([&] { return Fight(*m_pxAI)->GetState(); },
                                           [&] { return Fight(*m_pxAI) == nullptr || Fight(*m_pxAI)->IsFinished(); },
                                           [&] { Frame(); }, states, limit, onChange);
    }
    // The times at which the first elite said the line.
    std::vector<float> Said(uint32_t category) const {
        std::vector<float> times;
        for (const auto& [spoken, time] : m_axSpoken) {
            if (spoken == category) {
                times.push_back(time);
            }
        }
        return times;
    }

    bool Crouched() const { return m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED); }
    bool MovementFlag(uint32_t flag) const { return m_pxAI->GetMovementSystem().HasFlag(flag); }
    Tavik_Vector_3 Velocity() const { return m_pxNPC->GetDynamicObject()->GetLinVelocity(); }
    const KX_AI_Action* Action() const { return m_pxAI->GetAction(0); }
    // The first elite where it stands, held there, and the threat the distance off along z.
    void Stand(float distance) {
        m_bBodiesMove = false;
        m_pxNPC->SetPosition({0, 0, distance});
        m_pxThreat->SetPosition({0, 0, 0});
    }

    std::vector<KX_ServerActor_NPC*> m_apxMates;
    KX_ServerActor_NPC* m_pxMate = nullptr;
    std::function<void()> m_xAfterFrame;
    bool m_bThreatSeen = true;
    bool m_bBodiesMove = true;
    float m_fTime = 0.0f;
    std::vector<std::pair<uint32_t, float>> m_axSpoken;
};

// ---- A lone elite: what the threat's distance and movement call for -----------------------------------

struct NeedCase {
    const char* name;
    float distance;      // the elite's bands: 5, 8.125, 14.375, 20.625, 23.125 and 25 m
    float threatSpeed;   // along the line to the elite: positive runs at it, negative away
    bool outsideItsZone;
    int32_t state;
    int32_t movementMode;  // a holding elite crouches where it stands
    bool keepFiring;
    bool routeToThreat;  // a run to the threat in slot 0; otherwise the slot is empty
};

class LoneNeeds : public EliteFight, public ::testing::WithParamInterface<NeedCase> {};

TEST_P(LoneNeeds, DecideWhatItDoesFirst) {
    const NeedCase& row = GetParam();
    Stand(row.distance);
    m_pxThreat->SetLinVelocity({0, 0, row.threatSpeed});
    if (row.outsideItsZone) {
        m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, -60.0f};
        m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 20.0f;
    }
    ASSERT_NE(StartAttack(), nullptr);
    for (float time = 0.0f; time < 0.25f; time += Tavik_Timers::s_fGameTime) {
        Frame();
    }
    Attack* const attack = Fight(*m_pxAI);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->GetState(), row.state);
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), row.movementMode);
    EXPECT_EQ(attack->GetKeepFiring(), row.keepFiring);
    EXPECT_TRUE(attack->GetMayShoot());
    if (row.routeToThreat) {
        ASSERT_NE(Action(), nullptr);
        EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
        EXPECT_LT(m_pxAI->GetMovementSystem().GetFinalPoint().SqdDistanceTo(m_pxThreat->GetPosition()), 25.0f);
    } else {
        EXPECT_EQ(Action(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoneNeeds,
    ::testing::Values(
        NeedCase{"WithinThreeMetres", 2.5f, 0.0f, false, A::STATE_STAND_AND_FIGHT, KX_AI_MOVE_RUN, false, false},
        NeedCase{"InsideTheNearRange", 4.0f, 0.0f, false, A::STATE_BACKING_AWAY, KX_AI_MOVE_SPRINT, true, false},
        NeedCase{"NearBandComingOn", 6.0f, 3.0f, false, A::STATE_BACKING_AWAY, KX_AI_MOVE_SPRINT, true, false},
        NeedCase{"NearBandStanding", 6.0f, 0.0f, false, A::STATE_HOLDING, KX_AI_MOVE_CROUCH_RUN, false, false},
        NeedCase{"NearBandGoingAway", 6.0f, -3.0f, false, A::STATE_HOLDING, KX_AI_MOVE_CROUCH_RUN, false, false},
        NeedCase{"FarBandDrawingAway", 24.0f, -3.0f, false, A::STATE_CLOSING_IN, KX_AI_MOVE_SPRINT, false, true},
        NeedCase{"FarBandStanding", 24.0f, 0.0f, false, A::STATE_HOLDING, KX_AI_MOVE_CROUCH_RUN, false, false},
        NeedCase{"BeyondTheFarRange", 30.0f, 0.0f, false, A::STATE_CLOSING_IN, KX_AI_MOVE_SPRINT, false, true},
        NeedCase{"BeyondTheFarRangeOutsideItsZone", 30.0f, 0.0f, true, A::STATE_HOLDING, KX_AI_MOVE_CROUCH_RUN,
                 false, false}),
    [](const ::testing::TestParamInfo<NeedCase>& info) { return std::string(info.param.name); });

// Backing away from a threat that keeps 4 m off it, coming at it from a slowly turning side so that the
// chase circles, the elite moves off from it and calls out once it has been at it for a second, then no
// more than once in ten; once the threat is out of the near bands it stands, stops firing on regardless
// and holds a second.
TEST_F(EliteFight, ABackingEliteCallsOutOnceInTenSecondsThenHoldsWhenTheThreatIsOutOfReach) {
    const auto side = [](float time) { return Tavik_Vector_3(std::sin(0.4f * time), 0.0f, std::cos(0.4f * time)); };
    m_pxNPC->SetPosition({10.0f, 0.0f, 0.0f});
    m_pxThreat->SetPosition(Tavik_Vector_3(10.0f, 0.0f, 0.0f) - side(0.0f) * 4.0f);
    ASSERT_NE(StartAttack(), nullptr);
    ASSERT_TRUE(Reach(A::STATE_BACKING_AWAY, 0.25f));
    const float start = m_fTime;
    while (m_fTime - start < 12.0f) {
        m_pxThreat->SetPosition(m_pxNPC->GetPosition() - side(m_fTime - start) * 4.0f);
        Frame();
        ASSERT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_BACKING_AWAY) << "at " << m_fTime - start;
        if (m_fTime - start > 0.5f) {
            const Tavik_Vector_3 away = (m_pxNPC->GetPosition() - m_pxThreat->GetPosition()).Normalised();
            ASSERT_GT(Velocity().Dot(away), 1.0f) << "running off from the threat at " << m_fTime - start;
        }
    }
    const std::vector<float> calls = Said(Attack::kLineBackingAway);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(calls[0] - start, 1.0f, 2.0f * Tavik_Timers::s_fGameTime);
    EXPECT_NEAR(calls[1] - calls[0], 10.0f, 2.0f * Tavik_Timers::s_fGameTime);

    m_pxThreat->SetPosition(m_pxNPC->GetPosition() - side(12.0f) * 8.5f);
    Frame();
    Attack* const attack = Fight(*m_pxAI);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_EQ(Velocity(), Tavik_Vector_3()) << "it stands";
    EXPECT_FALSE(attack->GetKeepFiring());
    EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * Tavik_Timers::s_fGameTime);
    // It backed away on its feet; deciding a second later, with no grenade to throw, it crouches.
    EXPECT_FALSE(Crouched());
    EXPECT_NEAR(UntilDecision(2.0f), 1.0f, 2.0f * Tavik_Timers::s_fGameTime);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_TRUE(Crouched());
}

// A threat that comes within the near range of an elite closing in on it turns the run into a back-off:
// the run in its slot is dropped.
TEST_F(EliteFight, AThreatComingCloseTurnsARunAtItIntoABackOff) {
    Stand(30.0f);
    ASSERT_NE(StartAttack(), nullptr);
    ASSERT_TRUE(Reach(A::STATE_CLOSING_IN, 0.25f));
    ASSERT_NE(Action(), nullptr);
    m_pxThreat->SetPosition({0, 0, 26.0f});
    Frame();
    EXPECT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_BACKING_AWAY);
    EXPECT_EQ(Action(), nullptr);
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_SPRINT);
}

// Closing in, the elite's run is aimed at the threat again each second while it sees it; it stops to hold
// once the threat is in the middle band, or once it finds itself outside its combat zone.
TEST_F(EliteFight, AnEliteClosingInFollowsTheThreatEverySecondAndStopsInTheMiddleBandOrOutsideItsZone) {
    for (const bool leavesZone : {false, true}) {
        SCOPED_TRACE(leavesZone ? "leaves its zone" : "middle band");
        Stand(30.0f);
        ASSERT_NE(StartAttack(), nullptr);
        ASSERT_TRUE(Reach(A::STATE_CLOSING_IN, 0.25f));
        m_pxThreat->SetPosition({10.0f, 0, 0});
        float time = 0.0f;
        while (time < 1.5f &&
               m_pxAI->GetMovementSystem().GetFinalPoint().SqdDistanceTo(m_pxThreat->GetPosition()) > 4.0f) {
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        EXPECT_LT(time, 1.0f + 2.0f * Tavik_Timers::s_fGameTime) << "re-aimed within the second";
        ASSERT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_CLOSING_IN);
        if (leavesZone) {
            m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, 60.0f};
            m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 20.0f;
        } else {
            m_pxNPC->SetPosition({10.0f, 0, 17.5f});
        }
        EXPECT_LT(Hold(2.0f), 1.0f + 2.0f * Tavik_Timers::s_fGameTime);
        Attack* const attack = Fight(*m_pxAI);
        EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
        EXPECT_EQ(Action(), nullptr);
        TearDown();
        SetUp();
    }
}

// A threat that the elite has no way to reach (in another waypoint zone) is never closed in on: each try
// fails at once and the elite holds a second before it tries again.
TEST_F(EliteFight, AFarThreatWithNoWayToItIsHeldFrom) {
    tools::NavigationGraph graph;
    for (int step = 0; step <= 4; ++step) {
        graph.waypoints.push_back(ai_test::At(0, 0, 20.0f + 5.0f * static_cast<float>(step), 3.0f));
        if (step > 0) {
            tools::NavigationWriter::Connect(graph, static_cast<uint16_t>(step - 1), static_cast<uint16_t>(step));
        }
    }
    graph.waypoints.push_back(ai_test::At(0, 0, -10.0f, 3.0f, 1));
    ai_test::LoadGraph(graph);
    Stand(30.0f);
    m_pxThreat->SetPosition({0, 0, -10.0f});
    ASSERT_NE(StartAttack(), nullptr);
    for (float time = 0.0f; time < 3.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        ASSERT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_HOLDING);
        ASSERT_EQ(Action(), nullptr);
        ASSERT_LE(Fight(*m_pxAI)->GetStateTimer(), 1.0f);
    }
    EXPECT_TRUE(Said(KX_AI_Behaviour_IM_CoverFighter::kLineAdvance).empty());
}

// Starting to close in, the elite calls out one time in two.
TEST_F(EliteFight, StartingToCloseInItCallsOutOneTimeInTwo) {
    int starts = 0;
    for (int round = 0; round < 16; ++round) {
        Stand(30.0f);
        if (round == 0) {
            ASSERT_NE(StartAttack(), nullptr);
        }
        ASSERT_TRUE(Reach(A::STATE_CLOSING_IN, 1.0f));
        ++starts;
        // Into the middle band: it holds, and the next round sends it off again.
        m_pxNPC->SetPosition({0, 0, 17.5f});
        ASSERT_TRUE(Reach(A::STATE_HOLDING, 1.5f));
    }
    const size_t calls = Said(KX_AI_Behaviour_IM_CoverFighter::kLineAdvance).size();
    EXPECT_GE(calls, 2u);
    EXPECT_LE(calls, static_cast<size_t>(starts - 2));
}

// Standing and fighting, the elite goes back to holding as soon as the threat is no longer within 3 m.
TEST_F(EliteFight, StandingAndFightingEndsWhenTheThreatStepsBack) {
    Stand(2.5f);
    ASSERT_NE(StartAttack(), nullptr);
    ASSERT_TRUE(Reach(A::STATE_STAND_AND_FIGHT, 0.25f));
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        ASSERT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_STAND_AND_FIGHT);
    }
    m_pxThreat->SetPosition({0, 0, -10.0f});
    Frame();
    EXPECT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_HOLDING);
}

struct ThrowCase {
    const char* name;
    float threatTo;  // where the threat goes along z while the throw runs (the elite stands at 20 m)
    int32_t then;
};

class ThrowFirst : public EliteFight, public ::testing::WithParamInterface<ThrowCase> {};

// A grenade throw, once begun, is finished before anything the threat calls for: stand and fight, back
// off or close in.
TEST_P(ThrowFirst, AThrowRunsItsCourseBeforeTheThreatsCall) {
    const ThrowCase& row = GetParam();
    Stand(20.0f);
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    ASSERT_NE(StartAttack(), nullptr);
    ASSERT_TRUE(Reach(A::STATE_THROWING, 3.0f));
    m_pxThreat->SetPosition({0, 0, row.threatTo});
    EXPECT_NEAR(Hold(4.0f), KX_AI_Weapon_Manager::kGrenadeFinishTime, 0.1f);
    Frame();
    EXPECT_EQ(Fight(*m_pxAI)->GetState(), row.then);
}

INSTANTIATE_TEST_SUITE_P(Table, ThrowFirst,
                         ::testing::Values(ThrowCase{"StandAndFight", 17.5f, A::STATE_STAND_AND_FIGHT},
                                           ThrowCase{"BackOff", 16.0f, A::STATE_BACKING_AWAY},
                                           ThrowCase{"CloseIn", -15.0f, A::STATE_CLOSING_IN}),
                         [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// A lone elite never runs to cover, however near: it crouches where it stands and holds.
TEST_F(EliteFight, ALoneEliteNeverRunsToCover) {
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    behaviour_test::PlaceCover(0, {2, 0, 18}, {0, 0, 0});
    Stand(20.0f);
    ASSERT_NE(StartAttack(), nullptr);
    Frame();
    Attack* const attack = Fight(*m_pxAI);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_EQ(attack->GetCoverpointIndex(), -1);
    EXPECT_FALSE(KX_AI_Location_System::s_pxCoverpoints[0].IsOccupied());
    EXPECT_TRUE(Crouched());
    EXPECT_EQ(Action(), nullptr);
    EXPECT_GT(attack->GetStateTimer(), 2.0f - 2.0f * Tavik_Timers::s_fGameTime);
}

// ---- A lone elite: grenades ---------------------------------------------------------------------------

struct GrenadeCase {
    const char* name;
    float distance;
    float probability;  // of the tactics' leave to throw
    bool markerLive;    // a team-mate threw one lately
    bool mateNearThreat;
    bool throws;
};

class Grenades : public EliteFight, public ::testing::WithParamInterface<GrenadeCase> {};

// Holding where it stands (its combat zone elsewhere, so it never closes in), a lone elite decides after
// its first wait: a grenade between 15 and 40 m when its tactics allow, no grenade was thrown lately and
// no team-mate is near the threat; otherwise it crouches and looks again a second later.
TEST_P(Grenades, AreThrownOnlyBetweenFifteenAndFortyMetresWithNobodyNearTheThreat) {
    const GrenadeCase& row = GetParam();
    Stand(row.distance);
    m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, 200.0f};
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(row.probability);
    if (row.markerLive) {
        m_pxTeam->AddGTEntry();
    }
    if (row.mateNearThreat) {
        MakeMate(6420, 4, {0, 0, -14.0f});
    }
    ASSERT_NE(StartAttack(), nullptr);
    ASSERT_TRUE(Reach(A::STATE_HOLDING, 0.25f));
    EXPECT_NEAR(UntilDecision(3.0f), 2.0f, 2.0f * Tavik_Timers::s_fGameTime) << "its first wait";
    Attack* const attack = Fight(*m_pxAI);
    if (!row.throws) {
        EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
        EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * Tavik_Timers::s_fGameTime);
        EXPECT_TRUE(Crouched());
        EXPECT_FALSE(MovementFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS));
        EXPECT_TRUE(Said(KX_AI_Behaviour_IM_CoverFighter::kLineGrenade).empty());
        EXPECT_EQ(KX_ServerEntity_Projectile::GetList().GetEntryCount(), 0);
        return;
    }
    ASSERT_EQ(attack->GetState(), A::STATE_THROWING);
    EXPECT_FALSE(attack->GetMayShoot());
    EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GT));
    EXPECT_EQ(Said(KX_AI_Behaviour_IM_CoverFighter::kLineGrenade).size(), 1u);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetStatus(), KX_AI_Weapon_Manager::STATUS_RUNNING);
    // The throw runs its course; then it holds and decides at once, the marker keeping it from a second.
    EXPECT_NEAR(Hold(4.0f), KX_AI_Weapon_Manager::kGrenadeFinishTime, 0.1f);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_TRUE(attack->GetMayShoot());
    bool launched = false;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::GetList(), false); !it.Done();
         it.Next(false)) {
        launched |= it.GetCurrent()->GetFirerGuid() == kGuid;
    }
    EXPECT_TRUE(launched);
    EXPECT_LT(m_pxAI->GetWeaponManager().GetLastGrenadeVelocity().z, 0.0f) << "towards the threat";
    Frame();
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * Tavik_Timers::s_fGameTime);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Grenades,
    ::testing::Values(GrenadeCase{"At20m", 20.0f, 1.0f, false, false, true},
                      GrenadeCase{"AtExactly15m", 15.0f, 1.0f, false, false, false},
                      GrenadeCase{"JustBeyond15m", 15.1f, 1.0f, false, false, true},
                      GrenadeCase{"JustShortOf40m", 39.9f, 1.0f, false, false, true},
                      GrenadeCase{"AtExactly40m", 40.0f, 1.0f, false, false, false},
                      GrenadeCase{"TacticsSayNo", 20.0f, 0.0f, false, false, false},
                      GrenadeCase{"OneThrownLately", 20.0f, 1.0f, true, false, false},
                      GrenadeCase{"ATeamMateNearTheThreat", 20.0f, 1.0f, false, true, false}),
    [](const ::testing::TestParamInfo<GrenadeCase>& info) { return std::string(info.param.name); });

// ---- A lone elite: gun emplacements -------------------------------------------------------------------

// A heavy machine gun beside the elite, turned to bear on the threat at the origin, preset for it.
class EliteAndGun : public EliteFight {
protected:
    void SetUp() override {
        EliteFight::SetUp();
        m_pxAI->GetTacticalSystem().SetGrenadeProbability(0.0f);
    }
    KX_ServerEntity_GunEmplacement* PlaceGun(float distance) {
        auto* const gun = new KX_ServerEntity_GunEmplacement(kGunGuid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
        Tavik_Matrix_3x3 facingThreat;
        facingThreat.SetColumn(0, {-1, 0, 0});
        facingThreat.SetColumn(1, {0, 1, 0});
        facingThreat.SetColumn(2, {0, 0, -1});
        gun->SetRestOrientation(facingThreat);
        gun->SetOrientation(facingThreat);
        gun->SetPosition({2.0f, -1.28f, distance - 2.0f});
        m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
        return gun;
    }
    // The elite 20 m from the threat, set on it, walks to the gun beside it and mans it; the gun.
    KX_ServerEntity_GunEmplacement* OnTheGun() {
        Stand(20.0f);
        m_bBodiesMove = true;
        KX_ServerEntity_GunEmplacement* const gun = PlaceGun(20.0f);
        EXPECT_NE(StartAttack(), nullptr);
        ManTheGun(*gun);
        return gun;
    }
    // The elite mans the gun: the route to the operator's place, then holding it.
    void ManTheGun(const KX_ServerEntity_GunEmplacement& gun) {
        ASSERT_TRUE(Reach(A::STATE_GOING_TO_EMPLACEMENT, 3.0f));
        Attack* const attack = Fight(*m_pxAI);
        EXPECT_FALSE(attack->GetMayShoot());
        EXPECT_EQ(gun.GetPendingUserGuid(), kGuid) << "reserved on the way";
        ASSERT_NE(Action(), nullptr);
        EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT_ORIENT);
        ASSERT_TRUE(Reach(A::STATE_ON_EMPLACEMENT, 10.0f));
    }
};

TEST_F(EliteAndGun, HeMansAPresetGunAndLeavesItAfterTwentySecondsUnableToShoot) {
    KX_ServerEntity_GunEmplacement* const gun = OnTheGun();
    ASSERT_FALSE(HasFatalFailure());
    Attack* const attack = Fight(*m_pxAI);
    EXPECT_LT(m_pxNPC->GetPosition().SqdDistanceTo({2.0f, 0.0f, 19.5f}), 0.25f) << "at the operator's place";
    EXPECT_EQ(gun->GetTakeFocusGuid(), kGuid);
    EXPECT_EQ(gun->GetPendingUserGuid(), 999u);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetEmplacementGuid(), kGunGuid);
    EXPECT_FALSE(MovementFlag(KX_AI_Movement_System::FLAG_AVOIDANCE));
    Frame();
    EXPECT_TRUE(attack->GetMayShoot()) << "the gun bears on the threat";

    // The threat goes round behind the gun, out of its arc.
    m_pxThreat->SetPosition({0, 0, 38.0f});
    EXPECT_NEAR(Hold(25.0f), 20.0f, 0.1f);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u) << "handed back";
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetEmplacementGuid(), 999u);
    EXPECT_TRUE(MovementFlag(KX_AI_Movement_System::FLAG_AVOIDANCE));
}

// On the gun the elite never closes in on a far threat, and the time it cannot shoot adds up over the
// spells the threat spends out of the gun's arc: it leaves once they come to 20 s.
TEST_F(EliteAndGun, OnTheGunHeNeverClosesInAndTheTimeUnableToShootAddsUp) {
    KX_ServerEntity_GunEmplacement* const gun = OnTheGun();
    ASSERT_FALSE(HasFatalFailure());
    m_pxThreat->SetPosition({1.0f, 0, -10.0f});  // 29.5 m off, in the gun's arc
    EXPECT_GE(Hold(2.0f), 2.0f) << "still on the gun";
    EXPECT_TRUE(Fight(*m_pxAI)->GetMayShoot());
    const Tavik_Vector_3 behind(0, 0, 38.0f);
    const Tavik_Vector_3 inFront(1.0f, 0, 0);
    m_pxThreat->SetPosition(behind);
    EXPECT_GE(Hold(12.0f), 12.0f);
    m_pxThreat->SetPosition(inFront);
    EXPECT_GE(Hold(12.0f), 12.0f) << "shooting again, the time stands";
    m_pxThreat->SetPosition(behind);
    EXPECT_NEAR(Hold(12.0f), 8.0f, 0.1f) << "the rest of the 20 s";
    EXPECT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_HOLDING);
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
}

// On the gun (its weapon fired by the gun's own update) he fires burst after burst at the threat, and
// after one burst in ten or so he says a line.
TEST_F(EliteAndGun, OnTheGunHeFiresBurstsAndNowAndThenSpeaksAfterOne) {
    KX_ServerEntity_GunEmplacement* const gun = OnTheGun();
    ASSERT_FALSE(HasFatalFailure());
    int bursts = 0;
    bool firing = false;
    m_xAfterFrame = [&] {
        gun->Update();
        const bool now = m_pxAI->GetWeaponManager().GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING;
        bursts += firing && !now ? 1 : 0;
        firing = now;
    };
    m_axSpoken.clear();
    // Five minutes of play: some fifty bursts, enough for the one-in-ten line to come and not to come.
    for (float time = 0.0f; time < 300.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        ASSERT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_ON_EMPLACEMENT);
    }
    const size_t lines = Said(KX_AI_Behaviour_IM_CoverFighter::kLineAfterBurst).size();
    EXPECT_GE(bursts, 40);
    EXPECT_GE(lines, 1u);
    EXPECT_LT(lines * 2, static_cast<size_t>(bursts)) << "far from after every burst";
}

TEST_F(EliteAndGun, AThreatComingWithinTenMetresInFrontSendsHimOffTheGunAtOnce) {
    KX_ServerEntity_GunEmplacement* const gun = OnTheGun();
    ASSERT_FALSE(HasFatalFailure());
    m_pxThreat->SetPosition({2.0f, 0.0f, 10.5f});
    Frame();
    EXPECT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_HOLDING);
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
}

TEST_F(EliteAndGun, AGunTakenByAnotherOnTheWaySendsHimBackToHoldForAQuarterSecond) {
    Stand(20.0f);
    KX_ServerEntity_GunEmplacement* const gun = PlaceGun(20.0f);
    KX_ServerActor_NPC* const other = MakeNPC(6430, 4, {4, 0, 18});
    ASSERT_NE(StartAttack(), nullptr);
    ASSERT_TRUE(Reach(A::STATE_GOING_TO_EMPLACEMENT, 3.0f));
    ASSERT_TRUE(gun->TakeFocus(other->GetGuid()));
    Frame();
    Attack* const attack = Fight(*m_pxAI);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_GT(attack->GetStateTimer(), 0.25f - 2.0f * Tavik_Timers::s_fGameTime);
    EXPECT_LE(attack->GetStateTimer(), 0.25f);
    EXPECT_EQ(Action(), nullptr);
    EXPECT_EQ(attack->GetEmplacementGuid(), 999u);
    EXPECT_EQ(gun->GetPendingUserGuid(), 999u) << "his reservation is gone";
    EXPECT_EQ(gun->GetTakeFocusGuid(), other->GetGuid());
}

// Within 15 m of the threat not even a preset gun is taken; beyond, the preset one always is.
TEST_F(EliteAndGun, NoGunAgainstAThreatWithinFifteenMetres) {
    for (const auto& [distance, mans] : {std::pair{14.5f, false}, std::pair{15.5f, true}}) {
        SCOPED_TRACE(distance);
        Stand(distance);
        PlaceGun(distance);
        ASSERT_NE(StartAttack(), nullptr);
        ASSERT_TRUE(Reach(A::STATE_HOLDING, 0.25f));
        UntilDecision(3.0f);
        EXPECT_EQ(Fight(*m_pxAI)->GetState() == A::STATE_GOING_TO_EMPLACEMENT, mans);
        TearDown();
        SetUp();
    }
}

// ---- Blind fire ----------------------------------------------------------------------------------------

// The threat is a player at the origin who blind-fires through his commands when the test says; the
// elites' senses run for real (blind and deaf, so that only the blind fire's hold counts down).
class EliteUnderFire : public EliteFight {
protected:
    void SetUp() override {
        EliteFight::SetUp();
        m_xKnowledgeHooks->pfnUpdate = nullptr;
        KX_AI_System::ravid_bBlindAI = true;
        KX_AI_System::ravid_bDeafAI = true;
        m_pxThreat->SetPosition({200, 0, 200});
        m_pxPlayer = KX_ServerActor_Player::Create(kPlayerGuid, {0, 0, 0}, Tavik_Matrix_3x3(), false);
        ASSERT_NE(m_pxPlayer, nullptr);
        m_pxPlayer->SetHealth(100.0f);
        m_pxThreat = m_pxPlayer;
    }
    void TearDown() override {
        KX_AI_System::ravid_bBlindAI = false;
        KX_AI_System::ravid_bDeafAI = false;
        EliteFight::TearDown();
    }
    void BlindFire(bool on) {
        KX_Msg_Player_Commands commands;
        commands.m_xPosition = m_pxPlayer->GetPosition();
        commands.SetCommands(on ? KX_Msg_Player_Commands::COMMAND_BLIND_FIRING : 0);
        m_pxPlayer->ProcessPlayerCommands(commands, Tavik_Timers::s_fLocalScaledTime);
    }
    // Crouched where it stands with nothing in its slot, free to shoot, holding no cover and no team entry.
    void ExpectCrouchedUnderFire(const Attack& attack) const {
        EXPECT_EQ(attack.GetState(), A::STATE_CROUCHED_UNDER_FIRE);
        EXPECT_TRUE(Crouched());
        EXPECT_EQ(Velocity(), Tavik_Vector_3());
        EXPECT_EQ(Action(), nullptr);
        EXPECT_TRUE(attack.GetMayShoot());
        EXPECT_EQ(attack.GetCoverpointIndex(), -1);
        EXPECT_NE(m_pxTeam->GetPCFGuid(), kGuid);
        EXPECT_NE(m_pxTeam->GetUCFGuid(), kGuid);
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC));
    }

    KX_ServerActor_Player* m_pxPlayer = nullptr;
};

struct LoneFireCase {
    const char* name;
    float distance;
    float grenadeProbability;
    int32_t before;
    std::vector<int32_t> after;  // the states from the start of the fire
    int32_t up;                  // what the threat calls for once the fire is over
};

class LoneUnderFire : public EliteUnderFire, public ::testing::WithParamInterface<LoneFireCase> {};

// Blind fire crouches a lone elite wherever it is, except in the middle of a throw, which it finishes
// first. It calls for cover once for the team's marker, stays down while the fire lasts and gets up two
// seconds after it stops, to hold or do at once what the threat calls for.
TEST_P(LoneUnderFire, CrouchesItWhereItIsUntilTwoSecondsAfterTheLastShot) {
    const LoneFireCase& row = GetParam();
    Stand(row.distance);
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(row.grenadeProbability);
    ASSERT_NE(StartAttack(), nullptr);
    ASSERT_TRUE(Reach(row.before, 3.0f));
    BlindFire(true);
    const std::vector<behaviour_test::StateChange> trace = Trace(row.after.size(), 4.0f);
    ASSERT_EQ(behaviour_test::States(trace), row.after);
    for (int frame = 0; frame < 120; ++frame) {
        Frame();
        ASSERT_EQ(Fight(*m_pxAI)->GetState(), A::STATE_CROUCHED_UNDER_FIRE) << "down while the fire lasts";
    }
    ExpectCrouchedUnderFire(*Fight(*m_pxAI));
    EXPECT_EQ(Said(KX_AI_Behaviour_IM_CoverFighter::kLineTakingCover).size(), 1u) << "once for the marker";

    BlindFire(false);
    EXPECT_NEAR(Hold(4.0f), KX_AI_Knowledge_System::kBlindFireTime, 0.3f);
    EXPECT_EQ(Fight(*m_pxAI)->GetState(), row.up);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoneUnderFire,
    ::testing::Values(
        LoneFireCase{"Holding", 12.0f, 0.0f, A::STATE_HOLDING, {A::STATE_HOLDING, A::STATE_CROUCHED_UNDER_FIRE},
                     A::STATE_HOLDING},
        LoneFireCase{"ClosingIn", 30.0f, 0.0f, A::STATE_CLOSING_IN,
                     {A::STATE_CLOSING_IN, A::STATE_CROUCHED_UNDER_FIRE}, A::STATE_CLOSING_IN},
        LoneFireCase{"BackingAway", 4.0f, 0.0f, A::STATE_BACKING_AWAY,
                     {A::STATE_BACKING_AWAY, A::STATE_CROUCHED_UNDER_FIRE}, A::STATE_BACKING_AWAY},
        LoneFireCase{"StandingAndFighting", 2.5f, 0.0f, A::STATE_STAND_AND_FIGHT,
                     {A::STATE_STAND_AND_FIGHT, A::STATE_CROUCHED_UNDER_FIRE}, A::STATE_STAND_AND_FIGHT},
        LoneFireCase{"Throwing", 20.0f, 1.0f, A::STATE_THROWING,
                     {A::STATE_THROWING, A::STATE_HOLDING, A::STATE_CROUCHED_UNDER_FIRE}, A::STATE_HOLDING}),
    [](const ::testing::TestParamInfo<LoneFireCase>& info) { return std::string(info.param.name); });

// ---- Two elites: cover, covering fire and what breaks the round ----------------------------------------

// Two elites at the player: the first on its station with a high cover 2.5 m off it and an emerge point
// beside that; the second 12.5 m short of its own station, with no cover near, so that it is the one to
// move and the first the one to cover it.
class EliteSquad : public EliteUnderFire {
protected:
    void SetUp() override {
        ai_test::StartTwins();
        EliteUnderFire::SetUp();
        // Its client half plays the steps it takes out of cover, which set their speed.
        ai_test::TwinActor* const twin = ai_test::MakeTwin(kGuid);
        ASSERT_TRUE(twin->SetPrimaryAnim(ai_test::MakeMovingClip("elite_step", 2.0f), true, 0.0f, 0.0f, false, false,
                                         true));
        m_pxAI->GetTacticalSystem().SetGrenadeProbability(0.0f);
        AddMate(kMateGuid, {0, 0, -30});
        m_pxMate->GetAISystem()->GetTacticalSystem().SetGrenadeProbability(0.0f);
        ASSERT_NE(StartAttack(), nullptr);
        ASSERT_NE(MateFight(), nullptr);
        const Tavik_Vector_3 compass = Fight(*m_pxAI)->GetCompassVector();
        const Tavik_Vector_3 side(compass.z, 0.0f, -compass.x);
        m_pxNPC->SetPosition(compass * 17.5f);
        m_pxMate->SetPosition(MateFight()->GetCompassVector() * 30.0f);
        m_xCover = compass * 16.0f + side * 2.0f;
        m_xEmerge = compass * 16.0f + side * 4.5f;
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(1, 1));
        KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = m_xEmerge;
        // A second slot for a test that gives the mate a cover too.
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(2, 2));
        behaviour_test::PlaceCover(0, m_xCover, {0, 0, 0}, 0);
    }
    void TearDown() override {
        EliteUnderFire::TearDown();
        ai_test::StopTwins();
    }
    static KX_AI_Coverpoint& Cover() { return KX_AI_Location_System::s_pxCoverpoints[0]; }

    Tavik_Vector_3 m_xCover;
    Tavik_Vector_3 m_xEmerge;
};

// The whole round: it runs to the cover facing the threat, crouches, steps out to the emerge point to give
// covering fire while its mate moves up, fires on until the mate is in place, then walks back into cover.
TEST_F(EliteSquad, TheCovererRunsToCoverStepsOutFiresWhileItsMateMovesAndWalksBack) {
    int framesRunning = 0;
    m_xAfterFrame = [&] {
        if (Fight(*m_pxAI)->GetState() == A::STATE_RUNNING_TO_COVER) {
            ++framesRunning;
            EXPECT_FALSE(MovementFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL)) << "it faces the threat as it runs";
        }
    };
    float fireSpell = 0.0f;
    const std::vector<behaviour_test::StateChange> trace = Trace(7, 20.0f, [&](int32_t state) {
        Attack& attack = *Fight(*m_pxAI);
        switch (state) {
            case A::STATE_RUNNING_TO_COVER:
                EXPECT_EQ(attack.GetCoverpointIndex(), 0);
                EXPECT_TRUE(Cover().IsOccupied());
                EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_RUN) << "a high cover";
                EXPECT_FALSE(MovementFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL)) << "facing the threat";
                break;
            case A::STATE_STEPPING_OUT:
                EXPECT_EQ(m_pxTeam->GetPCFGuid(), kGuid);
                EXPECT_TRUE(MovementFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS));
                break;
            case A::STATE_COVERING_FROM_EMERGE:
                EXPECT_LT(m_pxNPC->GetPosition().SqdDistanceTo(m_xEmerge), 0.5f) << "at the emerge point";
                EXPECT_TRUE(Crouched());
                EXPECT_TRUE(attack.GetKeepFiring());
                EXPECT_TRUE(attack.GetMayShoot());
                fireSpell = attack.GetStateTimer();
                break;
            case A::STATE_WALKING_BACK:
                EXPECT_NE(m_pxTeam->GetPCFGuid(), kGuid);
                EXPECT_EQ(m_pxTeam->GetUCFGuid(), 999u) << "only once its mate is in place";
                EXPECT_FALSE(attack.GetKeepFiring());
                EXPECT_FALSE(Crouched()) << "it stands to walk back";
                break;
            default: break;
        }
    });
    ASSERT_EQ(behaviour_test::States(trace),
              (std::vector<int32_t>{A::STATE_OPENING, A::STATE_RUNNING_TO_COVER, A::STATE_HOLDING, A::STATE_STEPPING_OUT,
                                    A::STATE_COVERING_FROM_EMERGE, A::STATE_WALKING_BACK, A::STATE_HOLDING}));
    EXPECT_GT(framesRunning, 10);
    EXPECT_NEAR(trace[3].time, 1.0f, 0.1f) << "it holds a second in cover before deciding";
    EXPECT_GT(fireSpell, 5.0f - 2.0f * Tavik_Timers::s_fGameTime);
    EXPECT_GE(trace[5].time, 5.0f - Tavik_Timers::s_fGameTime) << "the fire spell";
    Attack* const attack = Fight(*m_pxAI);
    EXPECT_LT(m_pxNPC->GetPosition().SqdDistanceTo(m_xCover), 0.5f) << "back in cover";
    EXPECT_EQ(attack->GetCoverpointIndex(), 0);
    EXPECT_GT(attack->GetStateTimer(), 2.0f - 2.0f * Tavik_Timers::s_fGameTime);
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(kGuid, Attack::kLineCoveringFire)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(kMateGuid, Attack::kLineMovingUp)), lines.end())
        << "its mate moved up under its fire";
}

// With both elites on their stations nobody needs covering fire: the elite in cover lets the cover go at
// its decision and crouches where it is.
TEST_F(EliteSquad, WithNobodyToCoverItLetsItsCoverGoAtEachDecision) {
    m_pxMate->SetPosition(MateFight()->GetCompassVector() * 17.5f);
    ASSERT_TRUE(Reach(A::STATE_HOLDING, 3.0f));
    Attack* const attack = Fight(*m_pxAI);
    ASSERT_EQ(attack->GetCoverpointIndex(), 0);
    EXPECT_NEAR(UntilDecision(2.0f), 1.0f, 2.0f * Tavik_Timers::s_fGameTime);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_EQ(attack->GetCoverpointIndex(), -1);
    EXPECT_FALSE(Cover().IsOccupied());
    EXPECT_TRUE(Crouched());
    EXPECT_EQ(m_pxTeam->GetPCFGuid(), 999u);
}

// A third elite on its station, joining while the first gives covering fire, finds the entry taken and,
// not being the one to move, waits and asks again each second: one elite covers at a time.
TEST_F(EliteSquad, AThirdEliteWaitsWhileAnotherGivesCoveringFire) {
    ASSERT_TRUE(Reach(A::STATE_STEPPING_OUT, 5.0f));
    KX_ServerActor_NPC* const third = AddMate(6403, {0, 0, 0});
    Alert(*third->GetAISystem());
    Attack* const thirdFight = Fight(*third->GetAISystem());
    ASSERT_NE(thirdFight, nullptr);
    third->SetPosition(thirdFight->GetCompassVector() * 17.5f);
    int decisions = 0;
    float timer = thirdFight->GetStateTimer();
    const auto covering = [&] {
        return Fight(*m_pxAI)->GetState() == A::STATE_STEPPING_OUT ||
               Fight(*m_pxAI)->GetState() == A::STATE_COVERING_FROM_EMERGE;
    };
    while (covering()) {
        Frame();
        ASSERT_TRUE(thirdFight->GetState() == A::STATE_OPENING || thirdFight->GetState() == A::STATE_HOLDING)
            << thirdFight->GetState();
        if (thirdFight->GetStateTimer() > timer) {
            ++decisions;
            EXPECT_NEAR(thirdFight->GetStateTimer(), decisions == 1 ? 2.0f : 1.0f, 1e-4f);
        }
        timer = thirdFight->GetStateTimer();
        if (covering()) {
            ASSERT_EQ(m_pxTeam->GetPCFGuid(), kGuid);
        }
        ASSERT_LT(m_fTime, 30.0f);
    }
    EXPECT_GE(decisions, 4) << "its first hold, then a look each second";
}

// The mover lets its own cover go as it moves up under its mate's fire.
TEST_F(EliteSquad, TheMoverLetsItsCoverGoAsItMovesUp) {
    const Tavik_Vector_3 mateCover = MateFight()->GetCompassVector() * 27.0f;
    KX_AI_Coverpoint& cover = behaviour_test::PlaceCover(1, mateCover, {0, 0, 0});
    KX_AI_System& mate = *m_pxMate->GetAISystem();
    for (float time = 0.0f; time < 10.0f && MateFight()->GetState() != A::STATE_MOVING_UNDER_COVER;
         time += Tavik_Timers::s_fGameTime) {
        Frame();
        if (MateFight()->GetState() == A::STATE_HOLDING) {
            ASSERT_EQ(MateFight()->GetCoverpointIndex(), 1) << "it waits in its cover";
        }
    }
    ASSERT_EQ(MateFight()->GetState(), A::STATE_MOVING_UNDER_COVER);
    EXPECT_EQ(MateFight()->GetCoverpointIndex(), -1);
    EXPECT_FALSE(cover.IsOccupied());
    EXPECT_EQ(m_pxTeam->GetUCFGuid(), kMateGuid);
    ASSERT_NE(mate.GetAction(0), nullptr);
    EXPECT_EQ(mate.GetAction(0)->GetId(), KX_AI_ACTION_GET_TO_POINT);
}

enum CoverKind { LOW_COVER, NO_COVER_NEAR, NO_COVER_AFTER_BACKING_OFF, COVER_GONE_AT_THE_START };

struct InPlaceCase {
    const char* name;
    CoverKind cover;
    bool crouched;  // while it fires
};

class CoveringInPlace : public EliteSquad, public ::testing::WithParamInterface<InPlaceCase> {};

// With no emerge point to step out to, the coverer fires from where it is for 5 s, and on until its mate
// is in place: risen behind a low cover, or crouched with no cover near. A cover gone by the time it starts
// sends it back to holding for a second, the covering-fire entry still its own.
TEST_P(CoveringInPlace, ItFiresFromWhereItIsOrHoldsWhenItsCoverHasGone) {
    const InPlaceCase& row = GetParam();
    if (row.cover == LOW_COVER) {
        behaviour_test::PlaceCover(0, m_xCover, {0, 0, 0});
    } else {
        Cover().m_ucEnabled = row.cover == COVER_GONE_AT_THE_START ? 1 : 0;
    }
    if (row.cover == NO_COVER_AFTER_BACKING_OFF) {
        // The threat comes at it for a moment: it backs off on its feet, then holds, still standing.
        ASSERT_TRUE(Reach(A::STATE_HOLDING, 1.0f));
        const Tavik_Vector_3 own = m_pxNPC->GetPosition();
        m_pxPlayer->SetPosition(own - own.Normalised() * 4.0f);
        ASSERT_TRUE(Reach(A::STATE_BACKING_AWAY, 1.0f));
        Hold(0.3f);
        m_pxPlayer->SetPosition({0, 0, 0});
        ASSERT_TRUE(Reach(A::STATE_HOLDING, 1.0f));
        ASSERT_FALSE(Crouched());
    }
    if (row.cover == COVER_GONE_AT_THE_START) {
        ASSERT_TRUE(Reach(A::STATE_HOLDING, 3.0f));
        ASSERT_EQ(Fight(*m_pxAI)->GetCoverpointIndex(), 0);
        Cover().m_ucEnabled = 0;
        EXPECT_NEAR(UntilDecision(2.0f), 1.0f, 2.0f * Tavik_Timers::s_fGameTime);
        Attack* const attack = Fight(*m_pxAI);
        EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
        EXPECT_EQ(attack->GetCoverpointIndex(), -1);
        EXPECT_EQ(m_pxTeam->GetPCFGuid(), kGuid) << "kept until something else lets it go";
        return;
    }
    ASSERT_TRUE(Reach(A::STATE_COVERING_IN_PLACE, 5.0f));
    Attack* const attack = Fight(*m_pxAI);
    EXPECT_EQ(Crouched(), row.crouched);
    EXPECT_TRUE(attack->GetKeepFiring());
    EXPECT_EQ(m_pxTeam->GetPCFGuid(), kGuid);
    EXPECT_GE(Hold(15.0f), 5.0f - Tavik_Timers::s_fGameTime);
    EXPECT_EQ(attack->GetState(), A::STATE_HOLDING);
    EXPECT_EQ(m_pxTeam->GetUCFGuid(), 999u) << "not before its mate is in place";
    EXPECT_NE(m_pxTeam->GetPCFGuid(), kGuid);
    EXPECT_FALSE(attack->GetKeepFiring());
    EXPECT_GT(attack->GetStateTimer(), 2.0f - 2.0f * Tavik_Timers::s_fGameTime);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoveringInPlace,
    ::testing::Values(InPlaceCase{"RisenBehindALowCover", LOW_COVER, false},
                      InPlaceCase{"CrouchedWithNoCoverNear", NO_COVER_NEAR, true},
                      InPlaceCase{"CrouchedAfterBackingOffWithNoCoverNear", NO_COVER_AFTER_BACKING_OFF, true},
                      InPlaceCase{"ACoverGoneAtTheStart", COVER_GONE_AT_THE_START, false}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

enum Event { BLIND_FIRE, THREAT_COMES_CLOSE, COVER_GONE, BLIND_FIRE_AND_COVER_GONE };

struct RoundCase {
    const char* name;
    int32_t at;  // the first elite's state when it happens
    Event event;
    std::vector<int32_t> after;
};

class BrokenRound : public EliteSquad, public ::testing::WithParamInterface<RoundCase> {};

// Blind fire never stops a run to cover or a step out half way: the elite finishes it, or walks back into
// cover, and waits there; under fire that goes on it then crouches where it is and gives up its cover. A
// cover that has gone leaves it holding instead of walking back. A threat come close sends it off backing
// away from wherever it is in the round, letting go of cover and the covering-fire entry.
TEST_P(BrokenRound, BlindFireTakesItBackIntoCoverAndAThreatCloseByMakesItBackOff) {
    const RoundCase& row = GetParam();
    ASSERT_TRUE(Reach(row.at, 15.0f));
    if (row.event == COVER_GONE || row.event == BLIND_FIRE_AND_COVER_GONE) {
        Cover().m_ucEnabled = 0;
    }
    if (row.event == BLIND_FIRE || row.event == BLIND_FIRE_AND_COVER_GONE) {
        BlindFire(true);
    } else if (row.event == THREAT_COMES_CLOSE) {
        const Tavik_Vector_3 own = m_pxNPC->GetPosition();
        m_pxPlayer->SetPosition(own - own.Normalised() * 4.0f);
    }
    const bool hadEntry = m_pxTeam->GetPCFGuid() == kGuid;
    bool keptEntryWalkingBack = true;
    const std::vector<behaviour_test::StateChange> trace = Trace(row.after.size(), 8.0f, [&](int32_t state) {
        if (state == A::STATE_WAITING_IN_COVER) {
            EXPECT_LT(m_pxNPC->GetPosition().SqdDistanceTo(m_xCover), 0.5f) << "waiting in its cover";
            EXPECT_EQ(Fight(*m_pxAI)->GetCoverpointIndex(), 0);
        }
        if (state == A::STATE_WALKING_BACK && row.at == A::STATE_STEPPING_OUT) {
            keptEntryWalkingBack = m_pxTeam->GetPCFGuid() == kGuid;
            EXPECT_FALSE(Fight(*m_pxAI)->GetMayShoot());
        }
    });
    ASSERT_EQ(behaviour_test::States(trace), row.after);
    Attack* const attack = Fight(*m_pxAI);
    EXPECT_EQ(attack->GetCoverpointIndex(), -1);
    if (row.event == BLIND_FIRE || row.event == THREAT_COMES_CLOSE) {
        EXPECT_FALSE(Cover().IsOccupied());
    }
    if (row.event == COVER_GONE) {
        // The fire spell runs its course, then with no cover to walk back to it holds a second.
        EXPECT_GE(trace[1].time, 5.0f - 2.0f * Tavik_Timers::s_fGameTime);
        EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * Tavik_Timers::s_fGameTime);
        EXPECT_NE(m_pxTeam->GetPCFGuid(), kGuid);
        EXPECT_FALSE(attack->GetKeepFiring());
        return;
    }
    EXPECT_LE(trace.back().time, Tavik_Timers::s_fGameTime + 1e-4f) << "at its next update";
    if (row.at == A::STATE_STEPPING_OUT || row.at == A::STATE_COVERING_FROM_EMERGE) {
        EXPECT_LE(trace[1].time, Tavik_Timers::s_fGameTime + 1e-4f) << "broken off at once";
    }
    EXPECT_NE(m_pxTeam->GetPCFGuid(), kGuid);
    if (row.event == BLIND_FIRE || row.event == BLIND_FIRE_AND_COVER_GONE) {
        ExpectCrouchedUnderFire(*attack);
        if (hadEntry && row.at == A::STATE_STEPPING_OUT) {
            EXPECT_TRUE(keptEntryWalkingBack) << "a step out broken off keeps the entry until the crouch";
        }
    } else {
        EXPECT_TRUE(attack->GetKeepFiring());
        EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_SPRINT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenRound,
    ::testing::Values(
        RoundCase{"FireWhileRunningToCover", A::STATE_RUNNING_TO_COVER, BLIND_FIRE,
                  {A::STATE_RUNNING_TO_COVER, A::STATE_WAITING_IN_COVER, A::STATE_CROUCHED_UNDER_FIRE}},
        RoundCase{"FireWhileSteppingOut", A::STATE_STEPPING_OUT, BLIND_FIRE,
                  {A::STATE_STEPPING_OUT, A::STATE_WALKING_BACK, A::STATE_WAITING_IN_COVER,
                   A::STATE_CROUCHED_UNDER_FIRE}},
        RoundCase{"FireWhileCoveringFromTheEmergePoint", A::STATE_COVERING_FROM_EMERGE, BLIND_FIRE,
                  {A::STATE_COVERING_FROM_EMERGE, A::STATE_WALKING_BACK, A::STATE_WAITING_IN_COVER,
                   A::STATE_CROUCHED_UNDER_FIRE}},
        RoundCase{"FireWhileSteppingOutFromACoverThatHasGone", A::STATE_STEPPING_OUT, BLIND_FIRE_AND_COVER_GONE,
                  {A::STATE_STEPPING_OUT, A::STATE_HOLDING, A::STATE_CROUCHED_UNDER_FIRE}},
        RoundCase{"CoverGoneByTheEndOfTheFireSpell", A::STATE_COVERING_FROM_EMERGE, COVER_GONE,
                  {A::STATE_COVERING_FROM_EMERGE, A::STATE_HOLDING}},
        RoundCase{"FireWhileWalkingBack", A::STATE_WALKING_BACK, BLIND_FIRE,
                  {A::STATE_WALKING_BACK, A::STATE_WAITING_IN_COVER, A::STATE_CROUCHED_UNDER_FIRE}},
        RoundCase{"ThreatCloseWhileCoveringFromTheEmergePoint", A::STATE_COVERING_FROM_EMERGE, THREAT_COMES_CLOSE,
                  {A::STATE_COVERING_FROM_EMERGE, A::STATE_BACKING_AWAY}},
        RoundCase{"ThreatCloseWhileHoldingInCover", A::STATE_HOLDING, THREAT_COMES_CLOSE,
                  {A::STATE_HOLDING, A::STATE_BACKING_AWAY}}),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

}  // namespace KX_AI_Behaviour_ET_AttackEnemies_test_scope
}  // namespace
