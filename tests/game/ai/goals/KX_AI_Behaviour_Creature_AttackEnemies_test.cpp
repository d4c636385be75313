// A creature's fight, run by its AI frame by frame on a waypoint grid, its body moved by the velocity
// its AI gives it: the melee, back-off and advance that a seen prey's distance and movement call for,
// the crouch or run to cover under a player's blind fire, the cover it finds past an unseen threat and
// its round of emerging, standing exposed and going back, and the rushes and back-offs it picks when
// there is no cover to find.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ai/KX_AI_Action.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/BehaviourRunSupport.h"
#include "tests/game/ai/goals/CreatureSupport.h"

namespace {
namespace KX_AI_Behaviour_Creature_AttackEnemies_test_scope {

using Attack = KX_AI_Behaviour_Creature_AttackEnemies;
using creature_test::kPreyGuid;
constexpr uint32_t kPlayerGuid = 1000;

// A creature at the origin on a grid of waypoints 20 m across and 40 m deep, guarding; its prey is seen
// wherever it stands (or only felt, when the test says so).
class CreatureFight : public creature_test::CreatureWorld {
protected:
    void SetUp() override {
        CreatureWorld::SetUp();
        ai_test::LoadGrid(-10.0f, 10.0f, -10.0f, 30.0f, 5.0f, 4.0f);
        MakeCreature(20);
    }
    void TearDown() override {
        m_pxAI->DeleteAllBehaviours();
        m_pxAI->DeleteAllActions();
        Tavik_AI_Navigation_System::Reset();
        CreatureWorld::TearDown();
    }

    // One frame of the game, the prey seen (unless only felt) where it stands; a threat the creature only
    // feels is felt afresh, as under fire (the senses forget a hit after a second).
    void Frame() {
        if (m_pxPrey != nullptr && m_bPreySeen) {
            See(m_pxPrey->GetGuid(), m_pxPrey->GetPosition());
        } else if (m_pxFelt != nullptr) {
            m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
            Know(*m_pxAI, KX_AI_KNOWLEDGE_FELT, m_pxFelt->GetGuid(), m_pxFelt->GetPosition());
        }
        ai_test::ThinkFrame(*m_pxAI, m_bBodyMoves);
    }
    // Frames until the creature's goal has set it on its prey; its attack behaviour.
    Attack* Alarm() {
        for (int frame = 0; frame < 120 && m_pxGoal->GetState() != KX_AI_LTG_Creature::STATE_ATTACK; ++frame) {
            Frame();
        }
        return dynamic_cast<Attack*>(m_pxAI->GetBehaviour(0));
    }
    // Frames for the given game time, or until the behaviour leaves the state, whichever comes first;
    // the time it stayed.
    float Hold(const Attack& attack, float limit) {
        const int32_t start = attack.GetState();
        float time = 0.0f;
        while (time < limit && attack.GetState() == start && !attack.IsFinished()) {
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        return time;
    }
    // Frames until the behaviour is in the state (at most the given game time).
    bool Reach(const Attack& attack, int32_t state, float limit = 30.0f) {
        for (float time = 0.0f; time < limit && attack.GetState() != state && !attack.IsFinished();
             time += Tavik_Timers::s_fGameTime) {
            Frame();
        }
        return attack.GetState() == state;
    }
    KX_ServerActor_NPC* Prey(const Tavik_Vector_3& position, bool seen = true) {
        m_pxPrey = MakePrey(position);
        m_bPreySeen = seen;
        return m_pxPrey;
    }
    // A prey 8 m off, beyond the far band, that the creature is sent after by its team; its fight once it
    // advances (null when it does not).
    Attack* Advancing() {
        Prey({0, 0, 8.0f});
        SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPreyGuid, m_pxPrey->GetPosition(), KX_AI_ALERT_SIGHTING);
        auto* const attack = dynamic_cast<Attack*>(m_pxAI->GetBehaviour(0));
        return attack != nullptr && Reach(*attack, Attack::STATE_ADVANCING, 0.5f) ? attack : nullptr;
    }
    Tavik_Vector_3 Velocity() const { return m_pxNPC->GetDynamicObject()->GetLinVelocity(); }
    Tavik_Vector_3 Position() const { return m_pxNPC->GetPosition(); }
    // How much of the creature's velocity heads towards the prey (negative: away from it).
    float Closing() const {
        const Tavik_Vector_3 towards = (m_pxPrey->GetPosition() - Position()).Normalised();
        return Velocity().Dot(towards);
    }
    const KX_AI_Action* Action() const { return m_pxAI->GetAction(0); }
    KX_ServerActor_NPC* m_pxPrey = nullptr;
    KX_ServerEntity_Actor* m_pxFelt = nullptr;
    bool m_bPreySeen = true;
    bool m_bBodyMoves = true;
};

// ---- What a seen prey's distance and movement call for ----------------------------------------------

struct NeedCase {
    const char* name;
    float distance;        // the prey stands this far ahead (the creature's bands: 2, 2.25, 3 and 5 m)
    float preySpeed;       // along z: negative runs at the creature, positive away
    float zoneCentreZ;     // the creature's combat zone
    float zoneRadius;
    int32_t state;         // what the first updates make of it
    int32_t movementMode;  // the mode it runs in (set for the attack, then for the move)
    bool routeToPrey;      // a walk to the prey in slot 0; otherwise the slot is empty
};

class SeenPreyNeeds : public CreatureFight, public ::testing::WithParamInterface<NeedCase> {};

TEST_P(SeenPreyNeeds, DecideTheFirstMove) {
    const NeedCase& row = GetParam();
    m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, row.zoneCentreZ};
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = row.zoneRadius;
    Prey({0, 0, row.distance})->SetLinVelocity({0, 0, row.preySpeed});
    // Only a prey within 5 m alarms an ordinary creature; a farther one is sent by its team.
    if (row.distance < 5.0f) {
        Alarm();
    } else {
        SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPreyGuid, m_pxPrey->GetPosition(), KX_AI_ALERT_SIGHTING);
    }
    auto* const attack = dynamic_cast<Attack*>(m_pxAI->GetBehaviour(0));
    ASSERT_NE(attack, nullptr);
    // The prey stays put; a quarter of a second is well inside the first wait.
    for (float time = 0.0f; time < 0.25f; time += Tavik_Timers::s_fGameTime) {
        m_pxPrey->SetPosition({0, 0, row.distance});
        m_pxNPC->SetPosition({0, 0, 0});
        Frame();
    }
    EXPECT_EQ(attack->GetState(), row.state);
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), row.movementMode);
    if (row.routeToPrey) {
        ASSERT_NE(Action(), nullptr);
        EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
        EXPECT_LT(m_pxAI->GetMovementSystem().GetFinalPoint().SqdDistanceTo(m_pxPrey->GetPosition()), 25.0f);
    } else {
        EXPECT_EQ(Action(), nullptr);
    }
}

using A = Attack;
INSTANTIATE_TEST_SUITE_P(
    Table, SeenPreyNeeds,
    ::testing::Values(
        NeedCase{"CloseEnoughToBite", 1.2f, 0.0f, 0.0f, 100.0f, A::STATE_MELEE, KX_AI_MOVE_RUN, false},
        NeedCase{"TooCloseToBite", 1.8f, 0.0f, 0.0f, 100.0f, A::STATE_BACKING_AWAY, KX_AI_MOVE_SPRINT, false},
        NeedCase{"ComingOnJustOutside", 2.1f, -3.0f, 0.0f, 100.0f, A::STATE_BACKING_AWAY, KX_AI_MOVE_SPRINT, false},
        NeedCase{"StandingJustOutside", 2.1f, 0.0f, 0.0f, 100.0f, A::STATE_DECIDING, KX_AI_MOVE_RUN, false},
        NeedCase{"BeyondTheFarBand", 8.0f, 0.0f, 0.0f, 100.0f, A::STATE_ADVANCING, KX_AI_MOVE_SPRINT, true},
        NeedCase{"LeavingTheFarBand", 4.7f, 3.0f, 0.0f, 100.0f, A::STATE_ADVANCING, KX_AI_MOVE_SPRINT, true},
        NeedCase{"StandingInTheFarBand", 4.7f, 0.0f, 0.0f, 100.0f, A::STATE_DECIDING, KX_AI_MOVE_RUN, false},
        NeedCase{"BeyondTheFarBandOutsideItsZone", 8.0f, 0.0f, -20.0f, 5.0f, A::STATE_DECIDING, KX_AI_MOVE_RUN, false}),
    [](const ::testing::TestParamInfo<NeedCase>& info) { return std::string(info.param.name); });

// Backing away, it runs from the prey until it is out of the two nearest bands, then stands and decides.
TEST_F(CreatureFight, ABackingCreatureRunsOffUntilOutOfTheNearBandsThenStandsToDecide) {
    Prey({0, 0, 1.8f});
    Attack* const attack = Alarm();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(*attack, Attack::STATE_BACKING_AWAY, 0.5f));
    float closing = 0.0f;
    while (attack->GetState() == Attack::STATE_BACKING_AWAY && Position().DistanceTo(m_pxPrey->GetPosition()) < 4.0f) {
        closing = Closing();
        EXPECT_LE(closing, 0.0f) << "never towards the prey";
        Frame();
    }
    EXPECT_LT(closing, -1.0f) << "it ran from the prey";
    ASSERT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_GE(Position().DistanceTo(m_pxPrey->GetPosition()), 2.25f) << "out of the two nearest bands";
    EXPECT_EQ(Velocity(), Tavik_Vector_3()) << "it stands";
    EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * Slice());
}

// Advancing, the creature's walk is aimed at the prey again each second while it sees it, and it stops
// to decide once the prey is in the middle band.
TEST_F(CreatureFight, AnAdvanceFollowsThePreyEverySecondAndStopsInTheMiddleBand) {
    Attack* const attack = Advancing();
    ASSERT_NE(attack, nullptr);
    // The prey steps aside; the creature is held where it is meanwhile.
    m_pxPrey->SetPosition({8.0f, 0, 8.0f});
    float time = 0.0f;
    while (time < 1.5f && m_pxAI->GetMovementSystem().GetFinalPoint().SqdDistanceTo(m_pxPrey->GetPosition()) > 4.0f) {
        m_pxNPC->SetPosition({0, 0, 0});
        Frame();
        time += Tavik_Timers::s_fGameTime;
    }
    EXPECT_LT(time, 1.0f + 2.0f * Slice()) << "re-aimed within the second";
    EXPECT_EQ(attack->GetState(), Attack::STATE_ADVANCING);
    // Now in the middle band: it stops the walk and decides after a short wait.
    m_pxNPC->SetPosition({8.0f, 0, 5.0f});
    m_pxNPC->GetDynamicObject()->SetLinVelocity({});
    for (int frame = 0; frame < 60 && attack->GetState() == Attack::STATE_ADVANCING; ++frame) {
        m_pxNPC->SetPosition({8.0f, 0, 5.0f});
        Frame();
    }
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(Action(), nullptr);
    EXPECT_LE(attack->GetStateTimer(), 0.2f);
}

// Advancing, a creature that finds itself outside its combat zone stops to decide, and stays put while
// it is outside.
TEST_F(CreatureFight, AnAdvanceThatLeavesTheCombatZoneStopsToDecide) {
    Attack* const attack = Advancing();
    ASSERT_NE(attack, nullptr);
    // The zone now ends behind it.
    m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, -10.0f};
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 9.0f;
    EXPECT_LT(Hold(*attack, 2.0f), 1.0f + 2.0f * Slice()) << "at its next look, within the re-aim second";
    ASSERT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(Action(), nullptr);
    EXPECT_LE(attack->GetStateTimer(), 0.2f);
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        EXPECT_NE(attack->GetState(), Attack::STATE_ADVANCING) << "never again while outside";
    }
}

// A prey that falls ends the fight at once, and the goal sends the creature back to guarding its zone,
// which its team hears.
TEST_F(CreatureFight, AFallenPreyEndsTheFightAndTheGoalReturnsToGuard) {
    Prey({0, 0, 4.0f});
    ASSERT_NE(Alarm(), nullptr);
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
    }
    ASSERT_EQ(m_pxTeam->GetMemberState(creature_test::kCreatureGuid), KX_AI_STATE_ATTACK);
    m_pxPrey->SetHealth(0.0f);
    m_bPreySeen = false;
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    Frame();
    const KX_AI_Behaviour* const fight = m_pxAI->GetBehaviour(0);
    EXPECT_TRUE(fight == nullptr || fight->GetId() != KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES || fight->IsFinished())
        << "given up in the update that found the prey dead";
    float time = 0.0f;
    while (time < 3.0f && m_pxGoal->GetState() == KX_AI_LTG_Creature::STATE_ATTACK) {
        Frame();
        time += Tavik_Timers::s_fGameTime;
    }
    EXPECT_LT(time, 1.0f) << "at the goal's next look";
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_GUARD);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_SHARED_GUARD_AREA);
    EXPECT_EQ(m_pxTeam->GetMemberState(creature_test::kCreatureGuid), KX_AI_STATE_GUARD);
    EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsAlerted());
    EXPECT_EQ(m_pxGoal->GetStatus(), 1);
}

// ---- Blind fire ----------------------------------------------------------------------------------------

// A player the creature sees, who blind-fires at it through his commands; the creature's senses run for
// real (blind and deaf, so that only the blind fire's hold counts down).
class BlindFiredCreature : public CreatureFight {
protected:
    void SetUp() override {
        CreatureFight::SetUp();
        m_xKnowledgeHooks->pfnUpdate = nullptr;
        KX_AI_System::ravid_bBlindAI = true;
        KX_AI_System::ravid_bDeafAI = true;
    }
    void TearDown() override {
        KX_AI_System::ravid_bBlindAI = false;
        KX_AI_System::ravid_bDeafAI = false;
        CreatureFight::TearDown();
    }
    KX_ServerActor_Player* Player(const Tavik_Vector_3& position) {
        m_pxPlayer = KX_ServerActor_Player::Create(kPlayerGuid, position, Tavik_Matrix_3x3(), false);
        EXPECT_NE(m_pxPlayer, nullptr);
        m_pxPlayer->SetHealth(100.0f);
        return m_pxPlayer;
    }
    void BlindFire(bool on) {
        KX_Msg_Player_Commands commands;
        commands.m_xPosition = m_pxPlayer->GetPosition();
        commands.SetCommands(on ? KX_Msg_Player_Commands::COMMAND_BLIND_FIRING : 0);
        m_pxPlayer->ProcessPlayerCommands(commands, Tavik_Timers::s_fLocalScaledTime);
    }
    void SeePlayerFrame() {
        See(kPlayerGuid, m_pxPlayer->GetPosition());
        Frame();
    }

    KX_ServerActor_Player* m_pxPlayer = nullptr;
};

// Where the one coverpoint stands: none in use, off to the side facing the player, or beside him at the
// end of the only way there, which bends round within 5 m of him.
enum CoverAt { NO_COVER, COVER_ASIDE, COVER_PAST_PLAYER };

struct BlindFireCase {
    const char* name;
    float distance;
    CoverAt cover;
    int32_t stateBefore;
    int32_t stateUnderFire;
    int32_t stateAfterFire;  // once the fire has stopped, what the prey's distance calls for again
};

class BlindFireTable : public BlindFiredCreature, public ::testing::WithParamInterface<BlindFireCase> {};

TEST_P(BlindFireTable, CrouchesOrRunsToCoverInTheOpenStatesOnly) {
    const BlindFireCase& row = GetParam();
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    Tavik_Vector_3 coverAt(-5, 0, -5);
    if (row.cover == COVER_PAST_PLAYER) {
        coverAt = {6, 0, row.distance + 2.0f};
        tools::NavigationGraph graph;
        graph.waypoints = {ai_test::At(0, 0, 0, 1.5f), ai_test::At(0, 0, row.distance - 2.0f, 1.5f),
                           ai_test::At(coverAt.x, 0, coverAt.z, 1.5f)};
        tools::NavigationWriter::Connect(graph, 0, 1);
        tools::NavigationWriter::Connect(graph, 1, 2);
        ai_test::LoadGraph(graph);
    }
    behaviour_test::PlaceCover(0, coverAt, {0, 0, row.distance}).m_ucEnabled = row.cover != NO_COVER ? 1 : 0;
    Player({0, 0, row.distance});
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPlayerGuid, m_pxPlayer->GetPosition(), KX_AI_ALERT_SIGHTING);
    auto* const attack = dynamic_cast<Attack*>(m_pxAI->GetBehaviour(0));
    ASSERT_NE(attack, nullptr);
    for (float time = 0.0f; time < 0.2f; time += Tavik_Timers::s_fGameTime) {
        m_pxNPC->SetPosition({0, 0, 0});
        SeePlayerFrame();
    }
    ASSERT_EQ(attack->GetState(), row.stateBefore);

    BlindFire(true);
    for (float time = 0.0f; time < 0.2f; time += Tavik_Timers::s_fGameTime) {
        m_pxNPC->SetPosition({0, 0, 0});
        SeePlayerFrame();
    }
    EXPECT_EQ(attack->GetState(), row.stateUnderFire);
    const bool crouched = m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED);
    if (row.stateUnderFire == Attack::STATE_CROUCHED_IN_OPEN) {
        EXPECT_TRUE(crouched);
        EXPECT_EQ(Velocity(), Tavik_Vector_3());
        EXPECT_EQ(Action(), nullptr);
        EXPECT_EQ(attack->GetCoverpointIndex(), -1);
        EXPECT_FALSE(KX_AI_Location_System::s_pxCoverpoints[0].IsOccupied()) << "no cover is claimed";
        // Two seconds of the senses after the last shot the creature gets up: to decide, unless the
        // prey's distance calls for a move at once.
        BlindFire(false);
        float time = 0.0f;
        while (time < 4.0f && attack->GetState() == Attack::STATE_CROUCHED_IN_OPEN) {
            SeePlayerFrame();
            time += Tavik_Timers::s_fGameTime;
        }
        EXPECT_NEAR(time, 2.0f, 0.5f);
        EXPECT_EQ(attack->GetState(), row.stateAfterFire);
    } else if (row.stateUnderFire == Attack::STATE_RUNNING_TO_COVER) {
        EXPECT_EQ(attack->GetCoverpointIndex(), 0);
        EXPECT_TRUE(KX_AI_Location_System::s_pxCoverpoints[0].IsOccupied());
        ASSERT_NE(Action(), nullptr);
        EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
    } else {
        EXPECT_FALSE(crouched);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlindFireTable,
    ::testing::Values(
        BlindFireCase{"DecidingInTheOpen", 4.0f, NO_COVER, Attack::STATE_DECIDING, Attack::STATE_CROUCHED_IN_OPEN,
                      Attack::STATE_DECIDING},
        BlindFireCase{"BackingAway", 1.8f, NO_COVER, Attack::STATE_BACKING_AWAY, Attack::STATE_CROUCHED_IN_OPEN,
                      Attack::STATE_BACKING_AWAY},
        BlindFireCase{"AdvancingWithoutCover", 8.0f, NO_COVER, Attack::STATE_ADVANCING, Attack::STATE_CROUCHED_IN_OPEN,
                      Attack::STATE_ADVANCING},
        // A cover whose way leads past the player is no way to cover.
        BlindFireCase{"AdvancingWithOnlyCoverPastThePlayer", 8.0f, COVER_PAST_PLAYER, Attack::STATE_ADVANCING,
                      Attack::STATE_CROUCHED_IN_OPEN, Attack::STATE_ADVANCING},
        BlindFireCase{"AdvancingWithCoverNear", 8.0f, COVER_ASIDE, Attack::STATE_ADVANCING, Attack::STATE_RUNNING_TO_COVER,
                      Attack::STATE_RUNNING_TO_COVER},
        BlindFireCase{"Biting", 1.2f, NO_COVER, Attack::STATE_MELEE, Attack::STATE_MELEE, Attack::STATE_MELEE}),
    [](const ::testing::TestParamInfo<BlindFireCase>& info) { return std::string(info.param.name); });

// ---- Cover -------------------------------------------------------------------------------------------

// The cover round a creature at the origin and a threat 10 m ahead. A path leads from the creature round
// to the right past an emerge point to a cover 7.6 m from the threat (near the point 2 m beyond it, where a
// creature looks for cover); another path leads back to a cover 5.8 m behind it, the nearer to the
// creature. The far cover (slot 0) is placed by each test.
const Tavik_Vector_3 kPrey{0, 0, 10};
const Tavik_Vector_3 kFarCover{7, 0, 13};
const Tavik_Vector_3 kEmerge{7, 0, 9};
const Tavik_Vector_3 kNearCover{-5, 0, -3};

void LayOutCoverPaths() {
    tools::NavigationGraph graph;
    graph.waypoints = {ai_test::At(0, 0, 0, 4.0f), ai_test::At(6, 0, 3, 4.0f), ai_test::At(7, 0, 9, 4.0f),
                       ai_test::At(7, 0, 13, 4.0f), ai_test::At(-5, 0, -3, 4.0f)};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    tools::NavigationWriter::Connect(graph, 2, 3);
    tools::NavigationWriter::Connect(graph, 0, 4);
    ai_test::LoadGraph(graph);
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(1, 1));
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = kEmerge;
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(2, 2));
    behaviour_test::PlaceCover(1, kNearCover, kPrey);
}

// A creature hurt by a prey 10 m ahead that it cannot see, in the cover layout above.
class CreatureCover : public CreatureFight {
protected:
    void SetUp() override {
        CreatureFight::SetUp();
        LayOutCoverPaths();
        Prey(kPrey, false);
        Know(*m_pxAI, KX_AI_KNOWLEDGE_FELT, kPreyGuid, kPrey);
    }
    static KX_AI_Coverpoint& FarCover() { return KX_AI_Location_System::s_pxCoverpoints[0]; }

    // The states the behaviour goes through, each with the game time it came after the one before.
    std::vector<behaviour_test::StateChange> Trace(const Attack& attack, size_t states, float limit,
                                                   const std::function<void(int32_t)>& onChange = nullptr) {
        return behaviour_test::TraceStates([&] { return attack.GetState(); }, [&] { return attack.IsFinished(); },
                                           [&] { Frame(); }, states, limit, onChange);
    }
};

// The cover it picks is the one near the point past the prey, not the one nearest to itself.
TEST_F(CreatureCover, DecidingItLooksForCoverNearThePointPastTheThreat) {
    behaviour_test::PlaceCover(0, kFarCover, kPrey);
    Attack* const attack = Alarm();
    ASSERT_NE(attack, nullptr);
    EXPECT_NEAR(Hold(*attack, 2.0f), 1.0f, 2.0f * Slice()) << "it decides after its first wait";
    ASSERT_EQ(attack->GetState(), Attack::STATE_RUNNING_TO_COVER);
    EXPECT_EQ(attack->GetCoverpointIndex(), 0);
    EXPECT_TRUE(FarCover().IsOccupied());
    EXPECT_FALSE(KX_AI_Location_System::s_pxCoverpoints[1].IsOccupied());
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_CROUCH_RUN) << "to a low cover";
    ASSERT_NE(Action(), nullptr);
    EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
}

struct CycleCase {
    const char* name;
    bool low;                   // a low cover without an emerge point, else a high one with one
    bool goneWhileExposed;      // the cover is taken out of use while the creature stands exposed
    std::vector<int32_t> states;
};

class CoverCycle : public CreatureCover, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(CoverCycle, InCoverItEmergesOrStandsUpThenGoesBack) {
    const CycleCase& row = GetParam();
    KX_AI_Coverpoint& cover = behaviour_test::PlaceCover(0, kFarCover, kPrey, row.low ? -1 : 0);
    Attack* const attack = Alarm();
    ASSERT_NE(attack, nullptr);
    bool standingInCover = false;
    const std::vector<behaviour_test::StateChange> trace = Trace(*attack, row.states.size(), 19.0f, [&](int32_t state) {
        if (state == Attack::STATE_EXPOSED) {
            standingInCover = !m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED) &&
                              Position().SqdDistanceTo(kFarCover) < 1.0f;
            if (row.goneWhileExposed) {
                cover.m_ucEnabled = 0;
            }
        }
        if (state == Attack::STATE_EXPOSED || state == Attack::STATE_IN_COVER) {
            EXPECT_EQ(Velocity(), Tavik_Vector_3()) << "it stands still at " << state;
        }
    });
    ASSERT_EQ(behaviour_test::States(trace), row.states);
    const float slice = Slice();
    for (size_t index = 1; index + 1 < trace.size(); ++index) {
        SCOPED_TRACE(index);
        const float stay = trace[index + 1].time;
        switch (trace[index].state) {
            case Attack::STATE_IN_COVER: EXPECT_NEAR(stay, 2.0f, 2.0f * slice); break;
            case Attack::STATE_EXPOSED: EXPECT_NEAR(stay, 5.0f, 2.0f * slice); break;
            case Attack::STATE_DECIDING_AFTER_EXPOSURE: EXPECT_LE(stay, slice + 1e-4f) << "one update"; break;
            default: break;
        }
    }
    if (row.low) {
        EXPECT_TRUE(standingInCover) << "with nowhere to emerge it stands up where it is";
    }
    if (row.goneWhileExposed) {
        EXPECT_EQ(attack->GetCoverpointIndex(), -1);
        EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * slice);
    } else {
        EXPECT_EQ(attack->GetCoverpointIndex(), 0);
        EXPECT_LT(Position().SqdDistanceTo(kFarCover), 1.0f) << "back in cover";
        EXPECT_EQ(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED), row.low);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoverCycle,
    ::testing::Values(
        CycleCase{"HighCoverSendsItOutToItsEmergePoint", false, false,
                  {A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER, A::STATE_IN_COVER, A::STATE_STEPPING_OUT,
                   A::STATE_EXPOSED, A::STATE_DECIDING_AFTER_EXPOSURE, A::STATE_RETURNING_TO_COVER, A::STATE_IN_COVER,
                   A::STATE_STEPPING_OUT}},
        CycleCase{"LowCoverWithNowhereToGoHasItStandUp", true, false,
                  {A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER, A::STATE_IN_COVER, A::STATE_EXPOSED,
                   A::STATE_DECIDING_AFTER_EXPOSURE, A::STATE_IN_COVER}},
        CycleCase{"ACoverGoneWhileExposedSendsItBackToDecide", false, true,
                  {A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER, A::STATE_IN_COVER, A::STATE_STEPPING_OUT,
                   A::STATE_EXPOSED, A::STATE_DECIDING_AFTER_EXPOSURE, A::STATE_DECIDING}}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

// Hurt while it steps out of the cover it holds, the creature goes back to that cover rather than look
// for a free one, crouches there and is whole again after 15 s.
TEST_F(CreatureCover, HurtWhileSteppingOutItHealsInTheCoverItHolds) {
    behaviour_test::PlaceCover(0, kFarCover, kPrey, 0);
    Attack* const attack = Alarm();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(*attack, Attack::STATE_STEPPING_OUT, 15.0f));
    m_pxNPC->SetHealth(0.1f * m_pxNPC->GetRespawnHealth());
    Frame();
    ASSERT_EQ(attack->GetState(), Attack::STATE_INJURED_TO_COVER);
    EXPECT_EQ(attack->GetCoverpointIndex(), 0) << "still its own";
    ASSERT_NE(Action(), nullptr);
    EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
    ASSERT_TRUE(Reach(*attack, Attack::STATE_INJURED_HEALING, 10.0f));
    EXPECT_LT(Position().SqdDistanceTo(kFarCover), 1.0f) << "healing in its cover";
    EXPECT_TRUE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED));
    EXPECT_NEAR(Hold(*attack, 20.0f), 15.0f, 2.0f * Slice());
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_FLOAT_EQ(m_pxNPC->GetHealth(), m_pxNPC->GetRespawnHealth());
}

struct ShieldCase {
    const char* name;
    bool otherCover;  // the cover behind the creature is in use
    int32_t next;
};

class CoverNoLongerShields : public CreatureCover, public ::testing::WithParamInterface<ShieldCase> {};

// Standing exposed at its emerge point, the creature finds that its cover no longer shields it from the
// threat: it looks again for cover near the point past the threat and runs there, or, finding none, lets
// its cover go and decides afresh.
TEST_P(CoverNoLongerShields, ItLooksForOtherCoverOrLetsItsOwnGo) {
    const ShieldCase& row = GetParam();
    behaviour_test::PlaceCover(0, kFarCover, kPrey, 0);
    KX_AI_Location_System::s_pxCoverpoints[1].m_ucEnabled = row.otherCover ? 1 : 0;
    Attack* const attack = Alarm();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(*attack, Attack::STATE_EXPOSED, 15.0f));
    ASSERT_EQ(attack->GetCoverpointIndex(), 0);
    FarCover().m_xFacing = FarCover().m_xFacing * -1.0f;
    const std::vector<behaviour_test::StateChange> trace = Trace(*attack, 3, 6.0f);
    ASSERT_EQ(behaviour_test::States(trace),
              (std::vector<int32_t>{Attack::STATE_EXPOSED, Attack::STATE_DECIDING_AFTER_EXPOSURE, row.next}));
    EXPECT_LE(trace[2].time, Slice() + 1e-4f) << "decided in one update";
    EXPECT_FALSE(FarCover().IsOccupied());
    if (row.otherCover) {
        EXPECT_EQ(attack->GetCoverpointIndex(), 1);
        EXPECT_TRUE(KX_AI_Location_System::s_pxCoverpoints[1].IsOccupied());
        ASSERT_NE(Action(), nullptr);
        EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
    } else {
        EXPECT_EQ(attack->GetCoverpointIndex(), -1);
        EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * Slice());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoverNoLongerShields,
    ::testing::Values(ShieldCase{"AnotherCoverShieldsIt", true, Attack::STATE_RUNNING_TO_COVER},
                      ShieldCase{"NoOtherCover", false, Attack::STATE_DECIDING}),
    [](const ::testing::TestParamInfo<ShieldCase>& info) { return std::string(info.param.name); });

// ---- Blind fire in cover ------------------------------------------------------------------------------

// The cover layout with a player in the prey's place, whose shot the creature felt; the far cover is high,
// with the emerge point. He blind-fires for 3 s when the test says.
constexpr float kFireTime = 3.0f;

class BlindFiredInCover : public BlindFiredCreature {
protected:
    void SetUp() override {
        BlindFiredCreature::SetUp();
        LayOutCoverPaths();
        behaviour_test::PlaceCover(0, kFarCover, kPrey, 0);
        m_pxFelt = Player(kPrey);
    }
    static KX_AI_Coverpoint& FarCover() { return KX_AI_Location_System::s_pxCoverpoints[0]; }
};

struct InCoverCase {
    const char* name;
    int32_t at;                  // the state in which the test acts
    bool fire;                   // the player starts blind-firing
    bool coverGone;              // the cover is taken out of use
    std::vector<int32_t> after;  // the states that follow
    float stay;                  // how long it stays in the state it was acted on in
};

class InCover : public BlindFiredInCover, public ::testing::WithParamInterface<InCoverCase> {};

TEST_P(InCover, BlindFireKeepsItInOrSendsItBackAndAGoneCoverSendsItToDecide) {
    const InCoverCase& row = GetParam();
    Attack* const attack = Alarm();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(*attack, row.at, 15.0f));
    if (row.coverGone) {
        FarCover().m_ucEnabled = 0;
    }
    if (row.fire) {
        BlindFire(true);
    }
    float firing = 0.0f;
    const std::vector<behaviour_test::StateChange> trace = behaviour_test::TraceStates(
        [&] { return attack->GetState(); }, [&] { return attack->IsFinished(); },
        [&] {
            if (row.fire && firing >= kFireTime) {
                BlindFire(false);
            }
            Frame();
            firing += Tavik_Timers::s_fGameTime;
        },
        row.after.size() + 1, 12.0f);
    std::vector<int32_t> expected{row.at};
    expected.insert(expected.end(), row.after.begin(), row.after.end());
    ASSERT_EQ(behaviour_test::States(trace), expected);
    EXPECT_NEAR(trace[1].time, row.stay, 0.3f);
    const float slice = Slice();
    if (row.coverGone) {
        EXPECT_EQ(attack->GetCoverpointIndex(), -1);
        EXPECT_GT(attack->GetStateTimer(), 1.0f - 2.0f * slice);
    } else if (attack->GetState() == Attack::STATE_IN_COVER) {
        EXPECT_EQ(attack->GetCoverpointIndex(), 0);
        EXPECT_LT(Position().SqdDistanceTo(kFarCover), 1.0f) << "back in its cover";
        EXPECT_EQ(Velocity(), Tavik_Vector_3());
        EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_RUN) << "upright, to a high cover";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InCover,
    ::testing::Values(
        // Its 2 s in cover run out under fire: it stays until 2 s after the last shot.
        InCoverCase{"BlindFireHoldsItInCoverPastItsWait", A::STATE_IN_COVER, true, false, {A::STATE_STEPPING_OUT},
                    kFireTime + KX_AI_Knowledge_System::kBlindFireTime},
        InCoverCase{"BlindFireSendsItBackFromItsStepOut", A::STATE_STEPPING_OUT, true, false,
                    {A::STATE_RETURNING_TO_COVER, A::STATE_IN_COVER}, 0.0f},
        InCoverCase{"BlindFireWithItsCoverGoneSendsItToDecide", A::STATE_STEPPING_OUT, true, true, {A::STATE_DECIDING},
                    0.0f},
        InCoverCase{"ACoverGoneInCoverSendsItToDecideAfterItsWait", A::STATE_IN_COVER, false, true, {A::STATE_DECIDING},
                    2.0f}),
    [](const ::testing::TestParamInfo<InCoverCase>& info) { return std::string(info.param.name); });

// ---- Rushes and back-offs ----------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    int32_t state;
    float sign;            // +1: towards the prey, -1: away
    float endingDistance;  // a distance that ends the move at once
};

class OpenMoves : public CreatureFight, public ::testing::WithParamInterface<MoveCase> {};

// With no cover to find, deciding picks a strafe, a rush or a back-off by chance; a rush or a back-off
// lasts a second unless the creature reaches the near band (rushing) or the far one (backing off) first.
// The creature's body is held where it stands.
TEST_P(OpenMoves, LastASecondOrEndInTheirBand) {
    const MoveCase& row = GetParam();
    m_bBodyMoves = false;
    Prey({0, 0, 4.0f});
    Attack* const attack = Alarm();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(*attack, row.state));
    EXPECT_FLOAT_EQ(attack->GetStateTimer(), 1.0f);
    float time = 0.0f;
    while (time < 2.0f && attack->GetState() == row.state) {
        Frame();
        time += Tavik_Timers::s_fGameTime;
        if (attack->GetState() == row.state) {
            EXPECT_GT(Closing() * row.sign, 1.0f) << "at " << time;
        }
    }
    EXPECT_NEAR(time, 1.0f, 2.0f * Slice());
    ASSERT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(Velocity(), Tavik_Vector_3());
    EXPECT_GT(attack->GetStateTimer(), 2.0f - 2.0f * Slice());

    ASSERT_TRUE(Reach(*attack, row.state));
    m_pxNPC->SetPosition({0, 0, 4.0f - row.endingDistance});
    EXPECT_LT(Hold(*attack, 1.0f), 2.0f * Slice());
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(Velocity(), Tavik_Vector_3());
}

INSTANTIATE_TEST_SUITE_P(Table, OpenMoves,
                         ::testing::Values(MoveCase{"Rush", Attack::STATE_RUSHING, 1.0f, 2.1f},
                                           MoveCase{"BackOff", Attack::STATE_BACKING_OFF, -1.0f, 4.7f}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

}  // namespace KX_AI_Behaviour_Creature_AttackEnemies_test_scope
}  // namespace
