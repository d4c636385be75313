// The sergeant goal: the leadership it claims, how it weighs its free men against the team's limit when
// it notices something or is polled (go itself or stay back and signal), the orders it gives as team
// lines, the attack shout and the stand-down. The alert behaviours are stand-ins.
#include "game/ai/goals/KX_AI_LTG_Sergeant.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_LTG_Sergeant_test_scope {

using ai_test::Log;
using squad_test::StandIn;

constexpr uint32_t kGuid = 6201;
constexpr uint32_t kFirstMateGuid = 6210;
constexpr uint32_t kOtherLeaderGuid = 6220;
constexpr uint32_t kPlayerGuid = 1;
constexpr int32_t kSergeantType = 9;

// SetState writes m_iState directly and bypasses SwitchToState, so a test can place the goal in a
// state without the switch, speech or team update that a real change of state brings.
class Sergeant : public KX_AI_LTG_Sergeant {
public:
    using KX_AI_LTG_Sergeant::KX_AI_LTG_Sergeant;
    void SetState(int32_t state) { m_iState = state; }
};

class SergeantGoal : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        StandInAlertBehaviours();
        m_pxNPC = MakeNPC(kGuid, kSergeantType, {0, 0, 0});
        m_pxTeam->SetCharType(kGuid, kSergeantType);
        m_pxAI = m_pxNPC->GetAISystem();
        // A soldier goal in STATE_NONE moves to guard only when it has something to guard. The
        // second sergeant of the stand-down test gets the same zone, while the two waiting
        // sergeants get none.
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 5700;
        m_pxGoal = new Sergeant(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
        m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_GUARD, 999);
        SetLimit(2);
    }
    // Men take guids from 6210 upwards and stand one metre apart from x = 20, so more than ten
    // would run into kOtherLeaderGuid at 6220. In a state other than guard they are entered with
    // the player as their threat.
    void AddMen(int count, uint32_t state = KX_AI_STATE_GUARD) {
        for (int index = 0; index < count; ++index) {
            const uint32_t guid = kFirstMateGuid + static_cast<uint32_t>(index);
            MakeMate(guid, 4, {20.0f + static_cast<float>(index), 0, 0});
            m_pxTeam->UpdateMemberState(guid, state, state == KX_AI_STATE_GUARD ? 999 : kPlayerGuid);
        }
    }
    int PollsLogged() const {
        int polls = 0;
        for (const std::string& entry : Log()) {
            // Searching with rfind from position 0 can only match at the start, so "poll 4" counts
            // and an entry with the word further in does not.
            polls += entry.rfind("poll ", 0) == 0 ? 1 : 0;
        }
        return polls;
    }
    StandIn* Behaviour() const { return static_cast<StandIn*>(m_pxAI->GetBehaviour(0)); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Sergeant* m_pxGoal = nullptr;
};

// ---- The decision table: what it notices or is polled about, against its free men.

enum Input { SEEN, HEARD_IMPACT, POLL_NOTICED, POLL_LEADER_KILLED, POLL_MATE_KILLED, POLL_POSTED };

struct DecisionCase {
    const char* name;
    bool leader;          // it leads; else another sergeant does
    int men;              // infantrymen in the team
    bool menOnThreat;     // they already investigate the player
    int32_t startState;
    Input input;
    int32_t expectedState;
    uint32_t expectedSource;  // of the switch made; 0 when no switch is expected
    std::vector<uint32_t> lines;
    int polls;
    bool signal;
};

class Decisions : public SergeantGoal, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(Decisions, StateSourceLinesPollsAndSignal) {
    const DecisionCase& row = GetParam();
    AddMen(row.men, row.menOnThreat ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_GUARD);
    if (row.leader) {
        m_pxTeam->SetAsLeader(kGuid);
    } else {
        MakeNPC(kOtherLeaderGuid, kSergeantType, {0, 0, 30});
        m_pxTeam->SetCharType(kOtherLeaderGuid, kSergeantType);
        m_pxTeam->SetAsLeader(kOtherLeaderGuid);
    }
    m_pxGoal->SetState(row.startState);
    // The Poll calls below pass an event but no target, yet the switch they cause must name
    // kPlayerGuid, so the player is entered with the team before any input is given.
    m_pxTeam->AddTPEntry(kPlayerGuid, {8, 0, 0}, KX_AI_ALERT_SIGHTING);
    switch (row.input) {
        case SEEN: Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kPlayerGuid, {6, 0, 0}); break;
        case HEARD_IMPACT: Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kPlayerGuid, {6, 0, 0}, 4); break;
        case POLL_NOTICED: Poll(*m_pxGoal, KX_AI_TEAM_EVENT_GUARD_NOTICED); break;
        case POLL_LEADER_KILLED: Poll(*m_pxGoal, KX_AI_TEAM_EVENT_LEADER_KILLED); break;
        case POLL_MATE_KILLED: Poll(*m_pxGoal, KX_AI_TEAM_EVENT_MEMBER_KILLED); break;
        case POLL_POSTED: Poll(*m_pxGoal, KX_AI_TEAM_EVENT_THREAT_POSTED); break;
    }
    if (row.input == SEEN || row.input == HEARD_IMPACT) {
        m_pxGoal->UpdateGuardState();
    }
    EXPECT_EQ(m_pxGoal->GetState(), row.expectedState);
    // Checking the recorded switch says more than checking the state: a switch from suspicious to
    // suspicious would leave the state as it was, and only an empty s_xLastSwitch rules it out.
    if (row.expectedSource == 0) {
        EXPECT_FALSE(StandIn::s_xLastSwitch.has_value());
    } else {
        ASSERT_TRUE(StandIn::s_xLastSwitch.has_value());
        EXPECT_EQ(StandIn::s_xLastSwitch->m_eAlertSource, row.expectedSource);
        EXPECT_EQ(StandIn::s_xLastSwitch->m_uTargetGuid, kPlayerGuid);
    }
    std::vector<std::string> lines;
    for (uint32_t line : row.lines) {
        lines.push_back(Line(kGuid, line));
    }
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(PollsLogged(), row.polls);
    // The poll's own flags never outlive it; the signal waits for the next ApplyFlags.
    EXPECT_EQ(m_pxGoal->GetSergeantFlags() & (KX_AI_LTG_Sergeant::SERGEANT_GOING_ITSELF |
                                              KX_AI_LTG_Sergeant::SERGEANT_STAYING_BACK),
              0);
    // Until this call the signal is only a pending flag. ApplyFlags turns it into an animation
    // request and clears the flags, so both checks below have to come after it.
    m_pxGoal->ApplyFlags();
    EXPECT_EQ(m_pxAI->GetCurrentAnimRequests().CheckFlag(KX_AI_LTG_Sergeant::kAnimSignal), row.signal);
    EXPECT_EQ(m_pxGoal->GetSergeantFlags(), 0);
}

constexpr int32_t kGuard = KX_AI_LTG_Soldier::STATE_GUARD;
constexpr int32_t kInvestigate = KX_AI_LTG_Soldier::STATE_INVESTIGATE;
constexpr int32_t kAttack = KX_AI_LTG_Soldier::STATE_ATTACK;
constexpr int32_t kSuspicious = KX_AI_LTG_Soldier::STATE_SUSPICIOUS;

INSTANTIATE_TEST_SUITE_P(
    Table, Decisions,
    ::testing::Values(
        DecisionCase{"LoneSergeantSeesAnEnemyAndGoes", true, 0, false, kGuard, SEEN, kInvestigate, 10, {3}, 0, false},
        DecisionCase{"TwoMenAtLimitTwoHearAnImpact", true, 2, false, kGuard, HEARD_IMPACT, kSuspicious, 3, {3, 23}, 2,
                     false},
        DecisionCase{"OneManUnderTheLimitSeesAndGoes", true, 1, false, kGuard, SEEN, kInvestigate, 10, {3, 23}, 1,
                     false},
        DecisionCase{"LeaderPolledAtTheLimitStaysBackAndSignals", true, 2, false, kGuard, POLL_NOTICED, kSuspicious, 8,
                     {26}, 0, true},
        DecisionCase{"LeaderPolledUnderTheLimitGoesItself", true, 1, false, kGuard, POLL_NOTICED, kInvestigate, 8,
                     {14}, 0, false},
        DecisionCase{"NonLeaderPolledCountsTheMenOnTheThreat", false, 2, true, kGuard, POLL_NOTICED, kSuspicious, 8, {},
                     0, false},
        DecisionCase{"SuspiciousNonLeaderLeaderKilledThreatAtLimit", false, 2, true, kSuspicious, POLL_LEADER_KILLED,
                     kSuspicious, 0, {}, 0, false},
        DecisionCase{"SuspiciousLeaderMateKilledWithTooFewMenGoes", true, 0, false, kSuspicious, POLL_MATE_KILLED,
                     kInvestigate, 8, {38, 14}, 0, false},
        DecisionCase{"SuspiciousLeaderMateKilledWithEnoughMenStays", true, 2, false, kSuspicious, POLL_MATE_KILLED,
                     kSuspicious, 0, {}, 0, false},
        DecisionCase{"PostedThreatInGuardStillOrdersTheMen", true, 2, false, kGuard, POLL_POSTED, kSuspicious, 8, {23},
                     0, true},
        DecisionCase{"PostedThreatWhileAttackingOrdersTheMen", true, 2, false, kAttack, POLL_POSTED, kAttack, 0, {23},
                     0, false}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// ---- Leadership.

TEST_F(SergeantGoal, ALeaderKilledPollMakesItLeaderOnlyWhenTheTeamHasNone) {
    MakeNPC(kOtherLeaderGuid, kSergeantType, {0, 0, 30});
    m_pxTeam->SetCharType(kOtherLeaderGuid, kSergeantType);
    m_pxTeam->SetAsLeader(kOtherLeaderGuid);
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_LEADER_KILLED);
    EXPECT_EQ(m_pxTeam->GetLeaderGuid(), kOtherLeaderGuid);

    // The leaderless team is made by hand: guid 999 is stored, then FLAG_HAS_LEADER is masked out
    // while the other team flags are kept. The assertion stops the test if a leader is still
    // reported, because the second poll would then prove nothing.
    m_pxTeam->SetAsLeader(999);
    m_pxTeam->SetTeamFlags(m_pxTeam->GetTeamFlags() & ~KX_ServerEntity_AITeam::FLAG_HAS_LEADER);
    ASSERT_FALSE(m_pxTeam->HasLeader());
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_LEADER_KILLED);
    EXPECT_TRUE(m_pxTeam->HasLeader());
    EXPECT_EQ(m_pxTeam->GetLeaderGuid(), kGuid);
}

TEST_F(SergeantGoal, OfTwoSergeantsWaitingToGuardTheOneUpdatedLastLeads) {
    // These goals get neither a guard zone nor a SetState, so they stay in their starting state
    // and each Update claims the lead again, taking it from whichever sergeant had it.
    auto makeWaiting = [&](uint32_t guid) {
        KX_ServerActor_NPC* const npc = MakeNPC(guid, kSergeantType, {0, 0, 10});
        m_pxTeam->SetCharType(guid, kSergeantType);
        auto* const goal = new Sergeant(npc->GetAISystem());
        npc->GetAISystem()->GetGoalList().AddToList(goal);
        return goal;
    };
    Sergeant* const first = makeWaiting(6231);
    Sergeant* const second = makeWaiting(6232);
    first->Update();
    second->Update();
    EXPECT_EQ(m_pxTeam->GetLeaderGuid(), 6232u);
    first->Update();
    EXPECT_EQ(m_pxTeam->GetLeaderGuid(), 6231u);
    // Once it guards it no longer claims the lead.
    m_pxGoal->Update();
    EXPECT_EQ(m_pxTeam->GetLeaderGuid(), 6231u);
}

// ---- Lines.

TEST_F(SergeantGoal, TheAttackShoutNeedsMoreThanFiveMetresAFreshTargetAndNoEarlierAttack) {
    // The sergeant stands at the origin, so the target is exactly 5.0 m away. That is still too
    // near: no shout and no team entry, whereas 5.1 m below gives both.
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPlayerGuid, {5.0f, 0, 0});
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 0u);
    EXPECT_FALSE(m_pxTeam->GetIsSTEntry(kPlayerGuid));

    // SetState is used here instead of a switch because leaving the attack through SwitchTo would
    // silence the sergeant for good, as the end of this test shows, and the 5.1 m case could then
    // never shout.
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPlayerGuid, {5.1f, 0, 0});
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 1u);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineTargetCall);
    EXPECT_TRUE(m_pxTeam->GetIsSTEntry(kPlayerGuid));
    EXPECT_TRUE(m_pxAI->GetFlags() & KX_AI_System::FLAG_REACTED_TO_PLAYER);

    // Announced already: silent while the entry lives.
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPlayerGuid, {30, 0, 0});
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 1u);

    // Once it has left an attack it never shouts again, even at a target nobody announced.
    SwitchTo(*m_pxGoal, KX_AI_STATE_INVESTIGATE, kPlayerGuid, {30, 0, 0});
    // Target 77 is far enough away and not yet announced, so the earlier attack is the only thing
    // left that can keep the sergeant silent.
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, 77, {30, 0, 0});
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 1u);
    EXPECT_FALSE(m_pxTeam->GetIsSTEntry(77));
}

TEST_F(SergeantGoal, StandingDownFromAttackStartsTheMarkerAndSpeaksOnceAcrossSergeants) {
    // Without having come from attack: back to guard in silence, no marker.
    SwitchTo(*m_pxGoal, KX_AI_STATE_SUSPICIOUS, kPlayerGuid, {30, 0, 0});
    Behaviour()->SetFinished();
    m_pxGoal->UpdateSuspiciousState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 0u);
    EXPECT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI));

    // At 3 m the attack shout stays out of the way, so the speech checked below can only come from
    // the stand-down. Going on to investigate from attack is what makes this stand-down differ
    // from the first.
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPlayerGuid, {3, 0, 0});
    SwitchTo(*m_pxGoal, KX_AI_STATE_INVESTIGATE, kPlayerGuid, {3, 0, 0});
    Behaviour()->SetFinished();
    m_pxGoal->UpdateInvestigateState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineNothingAfterInvestigate);
    EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI));

    // A second sergeant standing down from attack within the marker's 10 s only returns to guard.
    KX_ServerActor_NPC* const other = MakeNPC(6240, kSergeantType, {0, 0, 10});
    m_pxTeam->SetCharType(6240, kSergeantType);
    other->GetAISystem()->GetGuardParameters().m_uGuardZoneGuid = 5700;
    auto* const otherGoal = new Sergeant(other->GetAISystem());
    other->GetAISystem()->GetGoalList().AddToList(otherGoal);
    // Placing the goal in attack directly avoids any shout, and the real switch to defending then
    // counts as leaving an attack. No time is advanced after the first stand-down, so its marker
    // is still active and is the reason for the second sergeant's silence.
    otherGoal->SetState(KX_AI_LTG_Soldier::STATE_ATTACK);
    SwitchTo(*otherGoal, KX_AI_STATE_DEFENDING, kPlayerGuid, {3, 0, 0});
    static_cast<StandIn*>(other->GetAISystem()->GetBehaviour(0))->SetFinished();
    otherGoal->UpdateDefendingState();
    EXPECT_EQ(otherGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(other->GetSpeechCount(), 0u);
}

TEST_F(SergeantGoal, LeakingStickyAndScriptedAreNeverLeftByTheStateUpdate) {
    for (int32_t state : {KX_AI_LTG_Soldier::STATE_LEAKING, KX_AI_LTG_Soldier::STATE_STICKY,
                          KX_AI_LTG_Soldier::STATE_SCRIPTED}) {
        // The state is set with no matching danger in the world and no behaviour started for it,
        // so a state update that looked for a finished behaviour or a missing cause would leave it
        // here.
        m_pxGoal->SetState(state);
        m_pxGoal->Update();
        EXPECT_EQ(m_pxGoal->GetState(), state);
    }
}

TEST_F(SergeantGoal, AScriptedSwitchIsToldToTheTeamAndTheFactoryBuildsTypeFive) {
    m_pxGoal->SetIsBeingScripted(true);
    SwitchTo(*m_pxGoal, KX_AI_STATE_SCRIPTED, kPlayerGuid, {});
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_SCRIPTED));
    // The switch named the player as its target, but a scripted member is listed with 999 as its
    // threat, so the team does not count it as being on the player.
    EXPECT_EQ(m_pxTeam->GetMemberThreatGuid(kGuid), 999u);
    // Switches made while scripted reach the team too.
    SwitchTo(*m_pxGoal, KX_AI_STATE_INVESTIGATE, kPlayerGuid, {4, 0, 0});
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));

    KX_ServerActor_NPC* const other = MakeNPC(6250, kSergeantType, {0, 0, 5});
    other->GetAISystem()->AddLongTermGoal(KX_AI_LTG_SERGEANT);
    // The cast asks for KX_AI_LTG_Sergeant and not the Sergeant test class, since the factory
    // builds the game's own type. A goal of another type, or none, gives null.
    EXPECT_NE(dynamic_cast<KX_AI_LTG_Sergeant*>(other->GetAISystem()->GetActiveGoal()), nullptr);
}

}  // namespace KX_AI_LTG_Sergeant_test_scope
}  // namespace
