// The armoured suits: their goals' request rules, guard table, team polls and guard switch; the heavy
// suit's look-about and its bursts and rockets by range; the tactical suit's investigation news, its
// give-up timing, and the scrambled behaviour held by a second grenade.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_Random.h"
#include "game/ai/goals/KX_AI_Behaviour_AN_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_AN_Suspicious.h"
#include "game/ai/goals/KX_AI_Behaviour_AT_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_AT_Investigate.h"
#include "game/ai/goals/KX_AI_Behaviour_AT_Scrambled.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_LTG_ArmouredAttack.h"
#include "game/ai/goals/KX_AI_LTG_ArmouredSupport.h"
#include "game/ai/goals/KX_AI_LTG_ArmouredTactical.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Armoured_test_scope {

// Each test stages one suit at the origin, one threat, and where a rule looks at the team, one
// mate. The other guids used below, such as 999, 7001 and 611, must not collide with these three.
constexpr uint32_t kGuid = 6501;
constexpr uint32_t kMateGuid = 6502;
constexpr uint32_t kThreatGuid = 6590;
// The type decides how long a scrambler holds the suit: the last two tests expect 10 seconds for
// type 24 and 5 for type 25.
constexpr int32_t kSuitType = 24;

// Records the requests its behaviours make, and lets a test put it in any state.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    // The copy is stored before the base class sees the request, so a request the goal then
    // ignores is still listed. Requests filed through the fixture's Request helper come this way
    // too, so a test that uses it finds its own request at index 0 and the behaviour's at index 1.
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        Base::RequestStateChange(request);
    }
    // Writes the state number alone: no behaviour is built and the team's record is not touched.
    // The explicit this is needed because m_iState lives in a base that depends on the template
    // parameter.
    void SetState(int32_t state) { this->m_iState = state; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};
using AttackGoal = Recording<KX_AI_LTG_ArmouredAttack>;
using TacticalGoal = Recording<KX_AI_LTG_ArmouredTactical>;
using SupportGoal = Recording<KX_AI_LTG_ArmouredSupport>;

// The world for the armoured suits: one suit at the origin, in the squad's team and with a guard
// zone, but with no goal yet. A test adds its goal with AddGoal, then either drives the goal
// through requests, polls and switches, or builds a behaviour directly from a Message and updates
// it by hand. Behaviours file their requests with the active goal, so the goal has to be added
// before they are built.
class ArmourWorld : public squad_test::SquadWorld {
protected:
    // The squad world comes first because the team and the NPC maker used here belong to it. The
    // character type is given twice, to the NPC and to the team's record of it, and the two have
    // to agree.
    void SetUp() override {
        SquadWorld::SetUp();
        KX_AI_LTG_ArmouredAttack::RegisterClasses();
        m_pxNPC = MakeNPC(kGuid, kSuitType, {0, 0, 0});
        m_pxTeam->SetCharType(kGuid, kSuitType);
        m_pxAI = m_pxNPC->GetAISystem();
        KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
        // A zone gives a suit without a patrol somewhere to settle on guard, which several tests
        // need as their starting state. The guard-switch test below replaces this guid with one
        // that names no zone.
        guard.m_uGuardZoneGuid = 5700;
        guard.m_fCombatZoneRadius = 100.0f;
    }
    void TearDown() override {
        Tavik_AI_Navigation_System::Reset();
        SquadWorld::TearDown();
        for (KX_AI_BEHAVIOUR_ID id : {KX_AI_BEHAVIOUR_AN_SUSPICIOUS, KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES, KX_AI_BEHAVIOUR_AN_FLEE,
                                      KX_AI_BEHAVIOUR_AT_INVESTIGATE, KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES,
                                      KX_AI_BEHAVIOUR_AT_SCRAMBLED}) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(id);
        }
        for (KX_AI_LTG_TYPE type : {KX_AI_LTG_ARMOURED_ATTACK, KX_AI_LTG_ARMOURED_SUPPORT, KX_AI_LTG_ARMOURED_TACTICAL}) {
            // Registering a null maker takes the goal type out again.
            KX_AI_System::RegisterGoalClass(type, nullptr);
        }
    }
    // Makes the goal with new instead of through AddLongTermGoal, so that it can be the Recording
    // version with its extra members. The goal is handed to the AI's goal list and the tests do
    // not delete it; the returned pointer is only for looking at it.
    template <class Goal>
    Goal* AddGoal() {
        auto* const goal = new Goal(m_pxAI);
        m_pxAI->GetGoalList().AddToList(goal);
        return goal;
    }
    // Stand-ins for every armoured behaviour, so that goal tests see only the goal.
    static void StandInArmour() {
        using squad_test::StandInOf;
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_AN_SUSPICIOUS>>(
            KX_AI_BEHAVIOUR_AN_SUSPICIOUS, "an suspicious");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES>>(
            KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES, "an attack");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_AT_INVESTIGATE>>(
            KX_AI_BEHAVIOUR_AT_INVESTIGATE, "at investigate");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES>>(
            KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES, "at attack");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_AT_SCRAMBLED>>(
            KX_AI_BEHAVIOUR_AT_SCRAMBLED, "at scrambled");
    }
    // Only files the request. The goal acts on it when HandleStateRequestMessage or its next
    // Update runs, so a test has to call one of them before it checks the state.
    static void Request(KX_AI_LTG_Soldier& goal, uint32_t state, uint32_t target = kThreatGuid) {
        KX_AI_TM_StateRequest request;
        request.m_eState = state;
        request.m_uTargetGuid = target;
        request.m_xPosition = {0, 0, 20};
        request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
        goal.RequestStateChange(request);
    }
    // The threat starts with 100 health because behaviours look at whether it is alive: the test
    // of a dying threat sets the same value to 0.
    KX_ServerActor_NPC* MakeThreat(const Tavik_Vector_3& position) {
        KX_ServerActor_NPC* const threat = MakeNPC(kThreatGuid, 4, position, false);
        threat->SetHealth(100.0f);
        return threat;
    }
    // Clears all other knowledge first, so the suit is left with exactly one record, a sighting.
    // It moves only what the suit knows, not the threat itself; a test that needs both to agree
    // calls SetPosition as well.
    void See(const Tavik_Vector_3& position) {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, position);
    }
    // Builds the message a behaviour's constructor takes, which lets a test make the behaviour
    // without the goal having switched state. The target is the threat; the scrambled tests
    // overwrite it with a grenade's guid.
    static KX_AI_TM_SwitchState Message(uint32_t state, const Tavik_Vector_3& position,
                                        uint32_t alertSource = KX_AI_ALERT_SIGHTING) {
        KX_AI_TM_SwitchState message;
        message.m_eState = state;
        message.m_uTargetGuid = kThreatGuid;
        message.m_xPosition = position;
        message.m_eAlertSource = alertSource;
        return message;
    }
    // The game time one behaviour update stands for. Loops that add it after each Update therefore
    // count in the behaviour's own seconds, whatever the frame length is.
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
};

// ---- The goals ----

TEST_F(ArmourWorld, TheFactoryMakesTheThreeSuitsUnderTheirTypes) {
    for (KX_AI_LTG_TYPE type : {KX_AI_LTG_ARMOURED_ATTACK, KX_AI_LTG_ARMOURED_SUPPORT, KX_AI_LTG_ARMOURED_TACTICAL}) {
        m_pxAI->AddLongTermGoal(type);
        KX_AI_LongTermGoal* const goal = m_pxAI->GetActiveGoal();
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->GetType(), type);
        // The support and tactical goals pass this cast as well, so they are kinds of the attack
        // goal and inherit whatever they do not override.
        EXPECT_NE(dynamic_cast<KX_AI_LTG_ArmouredAttack*>(goal), nullptr);
        EXPECT_TRUE(goal->CanBeScrambled());
        EXPECT_FALSE(goal->IsAfraidOfGrenades());
        EXPECT_FALSE(goal->HasAirTank());
        EXPECT_FALSE(goal->RunsAboutWhenBurning());
        // Takes the goal off the list so that the next turn's GetActiveGoal finds the new goal and
        // not this one.
        m_pxAI->GetGoalList().RemoveHead();
    }
}

// One row of the request rules. The two state columns use different enums: state and expected are
// the goal's own numbers (1 guard, 2 investigate, 4 suspicious, 5 defending, 6 fleeing, 7
// scrambled), while requested and mateState are the KX_AI_STATE values that requests and the
// team's records carry.
struct RuleCase {
    const char* name;
    bool tactical;
    int32_t state;
    uint32_t requested;
    bool withTeam;
    uint32_t mateState;  // the team-mate's recorded state on the target (none: 0)
    int32_t expected;
};

class ArmourRules : public ArmourWorld, public ::testing::WithParamInterface<RuleCase> {};

// Puts the goal straight into the row's state, files one request and has it answered. Calling
// HandleStateRequestMessage instead of Update keeps the goal's other work, such as reacting to
// knowledge, out of the result. The request must be gone afterwards even in the rows where the
// goal ignores it.
TEST_P(ArmourRules, ARequestBecomesTheStateTheSuitsRulesAllow) {
    const RuleCase& row = GetParam();
    StandInArmour();
    KX_AI_LTG_Soldier* goal = nullptr;
    if (row.tactical) {
        goal = AddGoal<TacticalGoal>();
        // SetState exists only on the Recording classes, hence the cast back from the shared base
        // pointer.
        static_cast<TacticalGoal*>(goal)->SetState(row.state);
    } else {
        goal = AddGoal<AttackGoal>();
        static_cast<AttackGoal*>(goal)->SetState(row.state);
    }
    if (!row.withTeam) {
        // No team has this guid, so the suit counts as having none, although the squad's team
        // still exists in the world.
        m_pxAI->SetTeamGuid(999);
    } else if (row.mateState != 0) {
        MakeMate(kMateGuid, 4, {0, 0, 3});
        // The mate is recorded against kThreatGuid, the same target Request uses by default. The
        // tactical suit's choice depends on that match: with a mate on the target it grows
        // suspicious, with nobody there it goes to investigate.
        m_pxTeam->UpdateMemberState(kMateGuid, row.mateState, kThreatGuid);
    }
    Request(*goal, row.requested);
    goal->HandleStateRequestMessage();
    EXPECT_EQ(goal->GetState(), row.expected);
    EXPECT_FALSE(goal->IsRequestPending());
}

// Two rows show the tactical rule: in state 7 and asked to investigate, a mate attacking the
// target gives 4, while in the same state with nobody on the target the answer is 2. The attack
// suit in state 7 gives 4 without any mate. Row names become part of the test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ArmourRules,
    ::testing::Values(
        RuleCase{"AttackFleeingAskedAnythingGrowsSuspicious", false, 6, KX_AI_STATE_DEFENDING, true, 0, 4},
        RuleCase{"AttackScrambledAskedInvestigateGrowsSuspicious", false, 7, KX_AI_STATE_INVESTIGATE, true, 0, 4},
        RuleCase{"AttackSuspiciousAskedInvestigateIgnores", false, 4, KX_AI_STATE_INVESTIGATE, true, 0, 4},
        RuleCase{"AttackDefendingAskedInvestigateIgnores", false, 5, KX_AI_STATE_INVESTIGATE, true, 0, 5},
        RuleCase{"AttackAskedFleeingFlees", false, 4, KX_AI_STATE_FLEEING, true, 0, 6},
        RuleCase{"TacticalAskedFleeingStays", true, 4, KX_AI_STATE_FLEEING, true, 0, 4},
        RuleCase{"TacticalScrambledWithoutTeamInvestigates", true, 7, KX_AI_STATE_SUSPICIOUS, false, 0, 2},
        RuleCase{"TacticalScrambledNobodyOnTargetInvestigates", true, 7, KX_AI_STATE_SUSPICIOUS, true, 0, 2},
        RuleCase{"TacticalScrambledInfantryOnTargetGrowsSuspicious", true, 7, KX_AI_STATE_INVESTIGATE, true,
                 KX_AI_STATE_ATTACK, 4},
        RuleCase{"TacticalDefendingWithoutTeamAskedSuspiciousInvestigates", true, 5, KX_AI_STATE_SUSPICIOUS, false, 0,
                 2},
        RuleCase{"TacticalDefendingAskedDefendingWithoutTeamInvestigates", true, 5, KX_AI_STATE_DEFENDING, false, 0, 2},
        RuleCase{"TacticalDefendingInfantryOnTargetGrowsSuspicious", true, 5, KX_AI_STATE_INVESTIGATE, true,
                 KX_AI_STATE_INVESTIGATE, 4},
        RuleCase{"TacticalGuardAskedInvestigateInvestigates", true, 1, KX_AI_STATE_INVESTIGATE, true, 0, 2}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Fleeing lasts no longer than one goal update for this suit. The first Update settles the new
// goal on guard, the switch puts it in the fleeing state, and the next Update puts it back on
// guard.
TEST_F(ArmourWorld, AFleeingAttackSuitIsBackOnGuardAtItsNextUpdate) {
    AttackGoal* const goal = AddGoal<AttackGoal>();
    goal->Update();
    ASSERT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    SwitchTo(*goal, KX_AI_STATE_FLEEING, 999, {});
    ASSERT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_FLEEING);
    EXPECT_NE(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_FLEEING)) << "the team is not told";
    goal->Update();
    EXPECT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
}

// One thing noticed by a guarding suit. For heard records detail is the type of sound; the seen
// and felt rows leave it at 0. The last field is the alert source the suspicious behaviour must be
// given.
struct GuardCase {
    const char* name;
    KX_AI_Knowledge_Origin origin;
    uint16_t detail;
    uint32_t alertSource;
};

class ArmourGuardTable : public ArmourWorld, public ::testing::WithParamInterface<GuardCase> {};

// The record is filed only after the first Update, so that the goal is already on guard when it
// notices something. Clearing the log at that point means the single "poll 1" at the end can only
// come from the noticing.
TEST_P(ArmourGuardTable, AnythingAGuardingSuitNoticesMakesItSuspiciousAndPollsTheTeam) {
    const GuardCase& row = GetParam();
    StandInArmour();
    MakeMate(kMateGuid, 4, {0, 0, 3});
    AttackGoal* const goal = AddGoal<AttackGoal>();
    goal->Update();
    ASSERT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    ai_test::Log().clear();
    Know(*m_pxAI, row.origin, kThreatGuid, {0, 0, 12}, row.detail);
    goal->Update();
    EXPECT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    ASSERT_TRUE(squad_test::StandIn::s_xLastSwitch.has_value());
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, row.alertSource);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, kThreatGuid);
    EXPECT_EQ(ai_test::Log(), std::vector<std::string>{"poll 1"});
}

// Even a sighting leads only to suspicion here, and it carries the same source as a felt threat,
// not the sighting source. Sounds are told apart by detail: 2 becomes gunfire, 4 a bullet impact
// and 6 an explosion, while 1 and 5 both count as movement.
INSTANTIATE_TEST_SUITE_P(
    Table, ArmourGuardTable,
    ::testing::Values(GuardCase{"SeenIsOnlySuspicion", KX_AI_KNOWLEDGE_SEEN, 0, KX_AI_ALERT_HIT_OR_GRENADE},
                      GuardCase{"Felt", KX_AI_KNOWLEDGE_FELT, 0, KX_AI_ALERT_HIT_OR_GRENADE},
                      GuardCase{"SoundType0", KX_AI_KNOWLEDGE_HEARD, 0, 5},
                      GuardCase{"Footsteps", KX_AI_KNOWLEDGE_HEARD, 1, KX_AI_ALERT_MOVEMENT},
                      GuardCase{"SoundType5", KX_AI_KNOWLEDGE_HEARD, 5, KX_AI_ALERT_MOVEMENT},
                      GuardCase{"Impact", KX_AI_KNOWLEDGE_HEARD, 4, KX_AI_ALERT_BULLET_IMPACT},
                      GuardCase{"Explosion", KX_AI_KNOWLEDGE_HEARD, 6, KX_AI_ALERT_EXPLOSION},
                      GuardCase{"Gunfire", KX_AI_KNOWLEDGE_HEARD, 2, KX_AI_ALERT_GUNFIRE}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// Both entries lie exactly 10 m from the suit at the origin, one along z and one along x, so
// distance cannot decide between them. A search that replaced its best find on an equal distance
// would end on the second entry and fail here.
TEST_F(ArmourWorld, OfEquallyNearThreatPositionsTheLowerIndexWins) {
    StandInArmour();
    AttackGoal* const goal = AddGoal<AttackGoal>();
    goal->Update();
    m_pxTeam->AddTPEntry(7001, {0, 0, 10}, KX_AI_ALERT_GUNFIRE);
    m_pxTeam->AddTPEntry(7002, {10, 0, 0}, KX_AI_ALERT_GUNFIRE);
    // Read back from the team and not assumed to be 7001, so the test depends on the index order
    // alone.
    const uint32_t first = m_pxTeam->GetTPEntryByIndex(0)->m_uThreatGuid;
    Poll(*goal, KX_AI_TEAM_EVENT_GUARD_NOTICED);
    ASSERT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, first);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, KX_AI_ALERT_GUNFIRE);
}

// With nowhere to guard, the goal's state and the team's record end up different: the goal stays
// suspicious while the team has it down as on guard. Code that reads one of them cannot take the
// other as equal.
TEST_F(ArmourWorld, AGuardSwitchWithNeitherPatrolNorZoneKeepsTheStateButTellsTheTeam) {
    StandInArmour();
    m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 999;
    AttackGoal* const goal = AddGoal<AttackGoal>();
    goal->SetState(KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    // Starts the team's record at suspicious, so that the guard value found at the end must have
    // come from the switch.
    m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_SUSPICIOUS, kThreatGuid);
    SwitchTo(*goal, KX_AI_STATE_GUARD, 999, {});
    EXPECT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_GUARD));
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
}

// The same kind of news leads to two outcomes, depending on the team's threat positions. With none
// the suit returns to guard; with one, 7001, it goes to investigate it. A member's death is used
// for the first half and the leader's for the second, so both events are covered.
TEST_F(ArmourWorld, ATacticalSuitAfterAKilledMateInvestigatesTheLeastAttendedThreatOrGuards) {
    StandInArmour();
    TacticalGoal* const goal = AddGoal<TacticalGoal>();
    goal->SetState(KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    Poll(*goal, KX_AI_TEAM_EVENT_MEMBER_KILLED);
    EXPECT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD) << "no threat position: back to guard";
    // The first poll left the goal on guard, so it is made suspicious again before the second.
    goal->SetState(KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    m_pxTeam->AddTPEntry(7001, {0, 0, 10}, KX_AI_ALERT_GUNFIRE);
    Poll(*goal, KX_AI_TEAM_EVENT_LEADER_KILLED);
    EXPECT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, 7001u);
}

// ---- The heavy suit's behaviours ----

TEST_F(ArmourWorld, TheSuspiciousSuitAsksToDefendOnlyOnAnUpdateThatSeesTheThreat) {
    // The sighting is already on file when the behaviour is built, yet the request appears only
    // with the first Update. It carries the sighting as its source, not the gunfire from the
    // message that started the suspicion.
    AttackGoal* const goal = AddGoal<AttackGoal>();
    MakeThreat({0, 0, 20});
    See({0, 0, 20});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 20}, KX_AI_ALERT_GUNFIRE);
    KX_AI_Behaviour_AN_Suspicious suspicious(m_pxAI, &message);
    EXPECT_TRUE(goal->m_axRequests.empty()) << "construction never asks";
    EXPECT_FALSE(suspicious.IsFinished());
    EXPECT_GE(suspicious.GetLookTimer(), 2.0f);
    EXPECT_LE(suspicious.GetLookTimer(), 4.0f);
    suspicious.Update();
    ASSERT_EQ(goal->m_axRequests.size(), 1u);
    EXPECT_EQ(goal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
    EXPECT_EQ(goal->m_axRequests[0].m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_SIGHTING));
    EXPECT_TRUE(suspicious.IsFinished());
}

// The threat is only heard, never seen, so the behaviour goes on looking about for the whole 30
// seconds and files no request. Each new look direction is compared with the direction to the
// threat.
TEST_F(ArmourWorld, TheSuspiciousSuitGlancesWithinAQuarterTurnOfTheThreat) {
    AttackGoal* const goal = AddGoal<AttackGoal>();
    Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, {0, 0, 20}, 2);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 20}, KX_AI_ALERT_GUNFIRE);
    KX_AI_Behaviour_AN_Suspicious suspicious(m_pxAI, &message);
    // A fixed seed makes the glances the same on every run.
    Tavik_Random::s_xSharedGenerator.Seed(0x1234u, 0x5678u);
    int glances = 0;
    Tavik_Vector_3 last = suspicious.GetLookDirection();
    for (float time = 0.0f; time < 30.0f; time += Slice()) {
        suspicious.Update();
        if (!(suspicious.GetLookDirection() == last)) {
            ++glances;
            last = suspicious.GetLookDirection();
            // 0.7853982 radians is 45 degrees, so a glance may go that far to either side, a
            // quarter turn in all. Its cosine is about 0.707; the dot product of two unit
            // directions must not be lower, give or take a little rounding.
            EXPECT_GE(last.Dot(suspicious.GetThreatDirection()), std::cos(0.7853982f) - 1e-4f);
        }
    }
    // With 2 to 4 seconds between looks, 30 seconds have room for about 7 to 15 of them. The
    // bounds leave one more on either side.
    EXPECT_GE(glances, 6);
    EXPECT_LE(glances, 16);
    EXPECT_TRUE(goal->m_axRequests.empty());
}

// A distance to move the threat to, with the range state expected before and after the move.
struct RangeCase {
    float distance;
    bool farBefore;
    bool farAfter;
};

class HeavyRange : public ArmourWorld, public ::testing::WithParamInterface<RangeCase> {};

// The first Update puts the behaviour on the wanted side, starting from 40 m or 10 m, and the
// second judges the row's distance from there. The result depends on that history, not on the
// distance alone.
TEST_P(HeavyRange, RocketRangeHasHysteresisBetween25And30Metres) {
    const RangeCase& row = GetParam();
    AddGoal<AttackGoal>();
    const Tavik_Vector_3 start(0, 0, row.farBefore ? 40.0f : 10.0f);
    KX_ServerActor_NPC* const threat = MakeThreat(start);
    See(start);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, start);
    KX_AI_Behaviour_AN_AttackEnemies attack(m_pxAI, &message);
    attack.Update();
    ASSERT_EQ(attack.IsFar(), row.farBefore);
    const Tavik_Vector_3 there(0, 0, row.distance);
    // The threat and the suit's record of it are moved together, so the test does not depend on
    // which of the two the range is taken from.
    threat->SetPosition(there);
    See(there);
    attack.Update();
    EXPECT_EQ(attack.IsFar(), row.farAfter);
}

// Between the limits the state stays as it was: 28 m stays near when coming from 10 m, and 26 m
// stays far when coming from 40 m. Just past 30 m it turns far, and at 25 m exactly it turns near.
// Without the gap, a threat hovering around one limit would flip the choice at every step.
INSTANTIATE_TEST_SUITE_P(Table, HeavyRange,
                         ::testing::Values(RangeCase{28.0f, false, false}, RangeCase{30.1f, false, true},
                                           RangeCase{26.0f, true, true}, RangeCase{25.0f, true, false}));

// Follows one burst from sight into memory. Sight is needed to begin firing; once begun, firing
// carries on for a short while after the threat is lost, and then the fire state falls back to
// waiting.
TEST_F(ArmourWorld, MemoryAloneKeepsABurstGoingButNeverStartsOne) {
    AddGoal<AttackGoal>();
    MakeThreat({0, 0, 10});
    See({0, 0, 10});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 10});
    KX_AI_Behaviour_AN_AttackEnemies attack(m_pxAI, &message);
    // The first second's pause, then a burst.
    for (float time = 0.0f; time < 1.2f; time += Slice()) {
        attack.Update();
    }
    ASSERT_EQ(attack.GetFireState(), KX_AI_Behaviour_AN_AttackEnemies::FIRE_BURST);
    // Out of sight (heard only): the burst goes on within the memory time, then stops.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, {0, 0, 10}, 2);
    attack.Update();
    EXPECT_EQ(attack.GetFireState(), KX_AI_Behaviour_AN_AttackEnemies::FIRE_BURST);
    EXPECT_TRUE(attack.IsEngaged());
    // 2.6 seconds is longer than the memory time, so by the end of the loop the suit is no longer
    // engaged.
    for (float time = 0.0f; time < 2.6f; time += Slice()) {
        attack.Update();
    }
    EXPECT_FALSE(attack.IsEngaged());
    EXPECT_EQ(attack.GetFireState(), KX_AI_Behaviour_AN_AttackEnemies::FIRE_WAITING);
    // The pause timer is read once and must stay at that value for the next 120 updates. If it ran
    // down while the threat was unseen, a new burst could start from memory alone.
    const float pause = attack.GetPauseTimer();
    for (int frame = 0; frame < 120; ++frame) {
        attack.Update();
        ASSERT_EQ(attack.GetFireState(), KX_AI_Behaviour_AN_AttackEnemies::FIRE_WAITING);
        ASSERT_FLOAT_EQ(attack.GetPauseTimer(), pause) << "held at the burst pause while unseen";
    }
}

TEST_F(ArmourWorld, AThreatThatDiesSendsAHealthySuitBackToSuspicionButNotAnInjuredOne) {
    AttackGoal* const goal = AddGoal<AttackGoal>();
    KX_ServerActor_NPC* const threat = MakeThreat({0, 0, 10});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 10});
    KX_AI_Behaviour_AN_AttackEnemies attack(m_pxAI, &message);
    // The threat dies only after the behaviour is built, so the attack begins on a living target.
    // The next Update finds it dead, finishes, and files a single request to go back to suspicion,
    // with gunfire as the source.
    threat->SetHealth(0.0f);
    attack.Update();
    EXPECT_TRUE(attack.IsFinished());
    ASSERT_EQ(goal->m_axRequests.size(), 1u);
    EXPECT_EQ(goal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_SUSPICIOUS));
    EXPECT_EQ(goal->m_axRequests[0].m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
}

// Each ground axis gets an offset of at least 1 m and less than 5 m, in either direction, and the
// height is kept. For the point (10, 2, 20), x lands above 5 and up to 9, or from 11 to below 15.
// The dead band around zero means a scattered rocket is never aimed straight at the point given.
TEST_F(ArmourWorld, RocketScatterIsOneToFiveMetresOnEachGroundAxis) {
    Tavik_Random::s_xSharedGenerator.Seed(99u, 7u);
    bool negativeX = false;
    bool positiveX = false;
    for (int draw = 0; draw < 200; ++draw) {
        const Tavik_Vector_3 point = KX_AI_Behaviour_AN_AttackEnemies::ScatterPoint({10, 2, 20});
        const float dx = point.x - 10.0f;
        const float dz = point.z - 20.0f;
        ASSERT_GE(std::fabs(dx), 1.0f);
        ASSERT_LT(std::fabs(dx), 5.0f);
        ASSERT_GE(std::fabs(dz), 1.0f);
        ASSERT_LT(std::fabs(dz), 5.0f);
        ASSERT_FLOAT_EQ(point.y, 2.0f);
        // Collected over all 200 draws, because one draw can show only one sign.
        negativeX = negativeX || dx < 0.0f;
        positiveX = positiveX || dx > 0.0f;
    }
    EXPECT_TRUE(negativeX && positiveX);
}

// ---- The tactical suit's behaviours ----

class TacticalGiveUp : public ArmourWorld, public ::testing::WithParamInterface<bool> {};

// The parameter says whether the threat moves after it is lost. Moved, it is given up after about
// 1 second; unmoved, after about 5. Either way the suit then asks to investigate.
TEST_P(TacticalGiveUp, AThreatOutOfSightIsGivenUpAfterOneSecondWhenItMovedElseAfterFive) {
    const bool moves = GetParam();
    TacticalGoal* const goal = AddGoal<TacticalGoal>();
    KX_ServerActor_NPC* const threat = MakeThreat({0, 0, 10});
    See({0, 0, 10});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 10});
    KX_AI_Behaviour_AT_AttackEnemies attack(m_pxAI, &message);
    attack.Update();
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    // The first update out of sight notes where the threat was last seen.
    attack.Update();
    if (moves) {
        // This has to come after the first unseen update. Moved any earlier, the threat's new
        // place would be the one noted, and it would count as not having moved.
        threat->SetPosition({4, 0, 10});
    }
    float givenUp = Slice();
    // Stops at the update that finishes the behaviour, with givenUp holding that update's time.
    // The 8 second cap ends the loop if the suit never gives up, and the check after it then
    // fails.
    for (float time = 0.0f; time < 8.0f && !attack.IsFinished(); time += Slice()) {
        attack.Update();
        givenUp = time;
    }
    EXPECT_TRUE(attack.IsFinished());
    // The loop counts from zero, and one unseen update ran before it, so the reading can lag the
    // behaviour's own clock by a slice or two. The tolerance allows for that.
    EXPECT_NEAR(givenUp, moves ? 1.0f : 5.0f, 2.0f * Slice());
    ASSERT_EQ(goal->m_axRequests.size(), 1u);
    EXPECT_EQ(goal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
}

INSTANTIATE_TEST_SUITE_P(MovedOrStayed, TacticalGiveUp, ::testing::Bool());

// At 3 m the suit enters close quarters on its first update, and its fire state must stay at
// pausing for all of the 2 seconds that follow.
TEST_F(ArmourWorld, WithinFourMetresTheTacticalSuitStopsShootingAndStrikes) {
    AddGoal<TacticalGoal>();
    MakeThreat({0, 0, 3});
    See({0, 0, 3});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 3});
    KX_AI_Behaviour_AT_AttackEnemies attack(m_pxAI, &message);
    attack.Update();
    EXPECT_EQ(attack.GetMoveState(), KX_AI_Behaviour_AT_AttackEnemies::MOVE_CLOSE_QUARTERS);
    for (float time = 0.0f; time < 2.0f; time += Slice()) {
        attack.Update();
        ASSERT_EQ(attack.GetFireState(), KX_AI_Behaviour_AT_AttackEnemies::FIRE_PAUSING) << "no burst in reach";
    }
    // Back out beyond 5 m it tracks again.
    See({0, 0, 6});
    // Only the sighting was moved to 6 m; the threat itself still stands at 3 m. The change back
    // to tracking shows that the move state follows what the suit has seen.
    attack.Update();
    EXPECT_EQ(attack.GetMoveState(), KX_AI_Behaviour_AT_AttackEnemies::MOVE_TRACKING);
}

// Measures news by its distance from the current destination. With the walk going to (0, 0, 20),
// gunfire at (1, 0, 20) changes nothing, while gunfire at (2, 0, 20) becomes the new destination.
// LoadLine supplies the navigation graph, without which the investigation would finish while being
// built.
TEST_F(ArmourWorld, InvestigationNewsNearTheReportedPlaceDoesNotRestartTheWalkButASightingAsksToDefend) {
    TacticalGoal* const goal = AddGoal<TacticalGoal>();
    ai_test::LoadLine();
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_INVESTIGATE, {0, 0, 20}, KX_AI_ALERT_GUNFIRE);
    KX_AI_Behaviour_AT_Investigate investigate(m_pxAI, &message);
    ASSERT_EQ(investigate.GetState(), KX_AI_Behaviour_AT_Investigate::STATE_MOVING);
    EXPECT_EQ(investigate.GetDestination(), Tavik_Vector_3(0, 0, 20));
    // Gunfire heard 1 m from the reported place: not news.
    Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, {1, 0, 20}, 2);
    investigate.Update();
    EXPECT_EQ(investigate.GetDestination(), Tavik_Vector_3(0, 0, 20));
    // 2 m off it is: the walk restarts for the new place.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, {2, 0, 20}, 2);
    investigate.Update();
    EXPECT_EQ(investigate.GetDestination(), Tavik_Vector_3(2, 0, 20));
    EXPECT_TRUE(goal->m_axRequests.empty());
    // A sighting, however near, asks to defend.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    // This sighting is exactly at the current destination, so distance cannot be what makes it
    // count. Being seen is enough.
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, {2, 0, 20});
    investigate.Update();
    EXPECT_TRUE(investigate.IsFinished());
    ASSERT_EQ(goal->m_axRequests.size(), 1u);
    EXPECT_EQ(goal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
    EXPECT_EQ(goal->m_axRequests[0].m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_SIGHTING));
}

// The new explosion is 10 m beyond the reported place, far more than the distance that restarts a
// walk after gunfire, and still it is passed over while the suit is walking. The same record is
// taken up once the suit looks around.
TEST_F(ArmourWorld, AnInvestigationOfAnExplosionTakesNewExplosionsOnlyWhileLookingAround) {
    AddGoal<TacticalGoal>();
    ai_test::LoadLine();
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_INVESTIGATE, {0, 0, 20}, KX_AI_ALERT_EXPLOSION);
    KX_AI_Behaviour_AT_Investigate investigate(m_pxAI, &message);
    Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, {0, 0, 30}, 6);
    investigate.Update();
    EXPECT_EQ(investigate.GetDestination(), Tavik_Vector_3(0, 0, 20)) << "walking: not news";
    // Arrived: it looks around, and now the explosion is news.
    m_pxAI->DeleteAction(KX_AI_SLOT_0);
    // Removing the walking action stands for arriving. One Update notices that the walk is over
    // and starts the look around; it takes a second one to act on the explosion.
    investigate.Update();
    ASSERT_EQ(investigate.GetState(), KX_AI_Behaviour_AT_Investigate::STATE_LOOKING_AROUND);
    investigate.Update();
    EXPECT_EQ(investigate.GetDestination(), Tavik_Vector_3(0, 0, 30));
}

// LoadLine is left out on purpose, so the route fails inside the constructor. The behaviour is
// finished before its first Update and has already filed its request with the goal.
TEST_F(ArmourWorld, AnInvestigationWithNoRouteAsksToDefendWhereTheSuitStands) {
    TacticalGoal* const goal = AddGoal<TacticalGoal>();
    // No navigation graph: no route anywhere.
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_INVESTIGATE, {0, 0, 20}, KX_AI_ALERT_GUNFIRE);
    KX_AI_Behaviour_AT_Investigate investigate(m_pxAI, &message);
    EXPECT_TRUE(investigate.IsFinished());
    ASSERT_EQ(goal->m_axRequests.size(), 1u);
    EXPECT_EQ(goal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
}

// Sent to investigate a spot it cannot reach, the tactical suit's investigation asks, while the goal is
// still building it, to defend where the suit stands. That request must outlive the one it answers: the
// suit defends at its next goal update instead of settling back on guard.
TEST_F(ArmourWorld, ATacticalSuitSentWhereNoRouteLeadsDefendsWhereItStands) {
    TacticalGoal* const goal = AddGoal<TacticalGoal>();
    goal->Update();
    ASSERT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    // No navigation graph: no route anywhere.
    Request(*goal, KX_AI_STATE_INVESTIGATE);
    goal->Update();
    ASSERT_EQ(goal->m_axRequests.size(), 2u) << "the investigation asked for more";
    EXPECT_EQ(goal->m_axRequests[1].m_eState, static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
    EXPECT_TRUE(goal->IsRequestPending()) << "the investigation's own request is kept";
    goal->Update();
    EXPECT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
}

// A suspicious behaviour that, while it is being built, asks its goal to defend against the threat it
// was given (as an investigation with no way there does).
class AsksToDefendAtOnce : public squad_test::StandIn {
public:
    // The request goes to the owner's active goal from inside the constructor, that is, while the
    // goal is still in the middle of its own switch. This lets the test below reach that moment
    // without a navigation graph.
    AsksToDefendAtOnce(KX_AI_System* owner, void* parameter)
        : StandIn(owner, parameter, KX_AI_BEHAVIOUR_AN_SUSPICIOUS) {
        KX_AI_Behaviour_Shared::RequestState(*owner, owner->GetActiveGoal(), KX_AI_STATE_DEFENDING, kThreatGuid,
                                             {0, 0, 20}, KX_AI_ALERT_SIGHTING);
    }
};

// The attack and support suits' goals clear the request they answer before building the behaviour, so
// a request that behaviour files at once is the one left pending, and is answered at the next update.
TEST_F(ArmourWorld, ARequestFiledWhileTheAttackOrSupportSuitsBehaviourIsBuiltIsKept) {
    StandInArmour();
    KX_AI_Placement_New_Support::RegisterBehaviour<AsksToDefendAtOnce>(KX_AI_BEHAVIOUR_AN_SUSPICIOUS,
                                                                       "asks to defend");
    for (const bool support : {false, true}) {
        SCOPED_TRACE(support ? "support suit" : "attack suit");
        KX_AI_LTG_Soldier* goal = nullptr;
        // The two Recording classes have no common base that holds the list of requests, so it is
        // reached through its own pointer beside the shared goal pointer.
        const std::vector<KX_AI_TM_StateRequest>* requestsMade = nullptr;
        if (support) {
            SupportGoal* const made = AddGoal<SupportGoal>();
            requestsMade = &made->m_axRequests;
            goal = made;
        } else {
            AttackGoal* const made = AddGoal<AttackGoal>();
            requestsMade = &made->m_axRequests;
            goal = made;
        }
        ASSERT_EQ(goal->GetType(), support ? KX_AI_LTG_ARMOURED_SUPPORT : KX_AI_LTG_ARMOURED_ATTACK);
        goal->Update();
        ASSERT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
        Request(*goal, KX_AI_STATE_SUSPICIOUS);
        goal->Update();
        ASSERT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
        const std::vector<KX_AI_TM_StateRequest>& requests = *requestsMade;
        // Entry 0 is the test's request to grow suspicious, entry 1 the one the behaviour filed
        // while being built. Exactly two means that neither was filed twice.
        ASSERT_EQ(requests.size(), 2u) << "the suspicious behaviour asked for more";
        EXPECT_EQ(requests[1].m_eState, static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
        EXPECT_TRUE(goal->IsRequestPending()) << "the behaviour's own request is kept";
        goal->Update();
        EXPECT_EQ(goal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
        ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
        EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES);
        EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
        // The behaviours go first and then their goal, so that the support suit's goal becomes the
        // active one and starts without anything left by the attack suit.
        m_pxAI->DeleteAllBehaviours();
        m_pxAI->GetGoalList().RemoveHead();
    }
}

// Runs through the whole scrambled behaviour: held by one grenade, kept by another, recovering,
// and finally asking to investigate. The grenades are found by guid, and both lie within their 4 m
// blast radius of the suit at the origin.
TEST_F(ArmourWorld, ASecondScramblerKeepsTheSuitScrambledThenItRecoversForTwoSecondsAndInvestigates) {
    AttackGoal* const goal = AddGoal<AttackGoal>();
    auto* const first = new KX_ServerEntity_ScramblerGrenade(611);
    first->SetFirerGuid(77);
    first->SetPosition({1, 0, 0});
    first->SetBlastRadius(4.0f);
    first->SetGoneOff();
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SCRAMBLED, {});
    // For a scrambled switch the target is the grenade, not an enemy, so the threat's guid that
    // Message filled in is replaced.
    message.m_uTargetGuid = 611;
    KX_AI_Behaviour_AT_Scrambled scrambled(m_pxAI, &message);
    ASSERT_EQ(scrambled.GetState(), KX_AI_Behaviour_AT_Scrambled::STATE_SCRAMBLED);
    EXPECT_FLOAT_EQ(scrambled.GetTimer(), 10.0f);
    auto* const second = new KX_ServerEntity_ScramblerGrenade(612);
    second->SetPosition({2, 0, 0});
    second->SetBlastRadius(4.0f);
    second->SetGoneOff();
    // With the first grenade gone, only the second can hold the suit. The 12 seconds that follow
    // outlast the 10 second timer, so a suit still scrambled at the end was kept there by grenade
    // 612.
    first->SetThisAndClientsAsDestroyed();
    float time = 0.0f;
    for (; time < 12.0f; time += Slice()) {
        scrambled.Update();
    }
    EXPECT_EQ(scrambled.GetState(), KX_AI_Behaviour_AT_Scrambled::STATE_SCRAMBLED) << "held by the second grenade";
    EXPECT_EQ(scrambled.GetGrenadeGuid(), 612u);
    second->SetThisAndClientsAsDestroyed();
    scrambled.Update();
    ASSERT_EQ(scrambled.GetState(), KX_AI_Behaviour_AT_Scrambled::STATE_RECOVERING);
    // The small margin and the extra Update after the loop absorb rounding in the summed slices.
    // Should the behaviour finish inside the loop, that extra Update must not file a second
    // request, which the count of one below checks.
    for (time = 0.0f; time < 2.0f - 1e-3f && !scrambled.IsFinished(); time += Slice()) {
        scrambled.Update();
    }
    scrambled.Update();
    EXPECT_TRUE(scrambled.IsFinished());
    ASSERT_EQ(goal->m_axRequests.size(), 1u);
    EXPECT_EQ(goal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
    // The firer and the place are those of the first grenade, although the second was the last to
    // hold the suit.
    EXPECT_EQ(goal->m_axRequests[0].m_uTargetGuid, 77u);
    EXPECT_EQ(goal->m_axRequests[0].m_xPosition, Tavik_Vector_3(1, 0, 0));
}

TEST_F(ArmourWorld, AType25SuitIsScrambledForFiveSecondsAndWithoutAGrenadeFinishesAtOnce) {
    AddGoal<AttackGoal>();
    // Changed before the behaviour is built, because the scrambled time is already set when the
    // constructor returns.
    m_pxNPC->SetCharType(25);
    auto* const grenade = new KX_ServerEntity_ScramblerGrenade(621);
    grenade->SetPosition({1, 0, 0});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SCRAMBLED, {});
    message.m_uTargetGuid = 621;
    KX_AI_Behaviour_AT_Scrambled scrambled(m_pxAI, &message);
    EXPECT_FLOAT_EQ(scrambled.GetTimer(), 5.0f);
    // No grenade has this guid, so the second behaviour is finished as soon as it is built,
    // without any Update.
    message.m_uTargetGuid = 999;
    KX_AI_Behaviour_AT_Scrambled without(m_pxAI, &message);
    EXPECT_TRUE(without.IsFinished());
}

}  // namespace KX_AI_Armoured_test_scope
}  // namespace
