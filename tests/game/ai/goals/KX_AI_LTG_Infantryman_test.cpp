// The infantryman goal: how a guard weighs what it perceives (the guard table), how it answers the
// team's polls and with which lines, the spoken stand-down, the attack lines, state requests made while
// fleeing, and the log line of each switch. The alert behaviours are stand-ins that remember the switch
// they were built with and finish when told.
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/ai/KX_AI_Placement_New_Support.h"
#include "tests/game/ai/goals/InfantrySupport.h"

namespace {
namespace KX_AI_LTG_Infantryman_test_scope {

using ai_test::Log;

constexpr uint32_t kGuid = 6101;
constexpr uint32_t kMateGuid = 6102;
constexpr uint32_t kLeaderGuid = 6103;
constexpr uint32_t kPlayerGuid = 1;

// An alert behaviour that keeps the switch it was built with.
class StandIn : public KX_AI_Behaviour {
public:
    StandIn(KX_AI_System* owner, void* parameter, KX_AI_BEHAVIOUR_ID id) : KX_AI_Behaviour(owner, id) {
        if (parameter != nullptr) {
            // The message is copied, not pointed to, so a test can still read it after the
            // sender's own object has gone out of scope. A null parameter leaves the previously
            // recorded switch in place.
            s_xLastSwitch = *static_cast<KX_AI_TM_SwitchState*>(parameter);
        }
    }
    // Records exactly as the constructor does, so the last switch is known whether the goal builds
    // a new behaviour or restarts the one it has.
    void Restart(void* parameter) override {
        if (parameter != nullptr) {
            s_xLastSwitch = *static_cast<KX_AI_TM_SwitchState*>(parameter);
        }
    }
    void Update() override {}
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}
    void SetFinished() { m_bFinished = true; }
    // One record shared by every StandInOf class, so a test can ask for the last switch without
    // knowing which behaviour it produced. Being static it outlives a test, which is why the
    // fixture resets it.
    static inline std::optional<KX_AI_TM_SwitchState> s_xLastSwitch;
};
template <KX_AI_BEHAVIOUR_ID Id>
class StandInOf : public StandIn {
public:
    StandInOf(KX_AI_System* owner, void* parameter) : StandIn(owner, parameter, Id) {}
};

// The goal with its state set directly by the test.
class Infantryman : public KX_AI_LTG_Infantryman {
public:
    using KX_AI_LTG_Infantryman::KX_AI_LTG_Infantryman;
    // Writes the state alone: no behaviour is built, nothing is spoken and the team's record of
    // this member does not change. Use SwitchTo where those effects matter.
    void SetState(int32_t state) { m_iState = state; }
    // Replaces the whole flag byte, so 0 also forgets that an earlier switch came out of an
    // attack.
    void SetFlags(uint8_t flags) { m_ucFlags = flags; }
};

// A team-mate's goal that logs the polls it is sent.
class PollLog : public ai_test::RecordingGoal {
public:
    using RecordingGoal::RecordingGoal;
    // The type is tested before the cast because other team messages arrive here as well; those
    // are accepted without a log entry. The event is logged as its number, giving entries such as
    // "poll 1".
    bool HandleMessage(KX_AI_Team_Message* message) override {
        if (message->m_uType == KX_AI_Team_Message::kTypeBehaviourPollRequest) {
            Log().push_back("poll " + std::to_string(static_cast<KX_AI_TM_BehaviourPollRequest*>(message)->m_eEvent));
        }
        return true;
    }
};

class InfantryGoal : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_INVESTIGATE>>(
            KX_AI_BEHAVIOUR_IM_INVESTIGATE, "investigate");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES>>(
            KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES, "attack");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_SUSPICIOUS>>(
            KX_AI_BEHAVIOUR_IM_SUSPICIOUS, "suspicious");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_DEFEND>>(KX_AI_BEHAVIOUR_IM_DEFEND,
                                                                                            "defend");
        // Without this, a test that only asks whether a switch was recorded could be satisfied by
        // one left from the test before.
        StandIn::s_xLastSwitch.reset();
        m_pxNPC = MakeNPC(kGuid, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 5700;
        m_pxGoal = new Infantryman(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        m_pxTeam->SetCharType(kGuid, 4);
        KX_ServerActor_NPC* const mate = MakeNPC(kMateGuid, 4, {20, 0, 0});
        m_pxTeam->SetCharType(kMateGuid, 4);
        // The mate is the witness for outgoing polls: whatever the goal under test asks its team
        // ends up in the shared log through this goal.
        mate->GetAISystem()->GetGoalList().AddToList(new PollLog(mate->GetAISystem(), KX_AI_LTG_INFANTRYMAN, "mate"));
        m_pxTeam->UpdateMemberState(kMateGuid, KX_AI_STATE_GUARD, 999);
        SetLimit(2);
        m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
    }
    // Sets how many members the team lets go after a threat. The tests use 2 for "room left" and 0
    // for "already full", which spares them from putting other members into an alert state first.
    void SetLimit(int32_t limit) { m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_FIFTH, limit); }
    // Hands the poll straight to the goal, so its answer can be checked as soon as this returns.
    // Only the event is filled in; the threat itself has to be in the team's list beforehand.
    void Poll(KX_AI_Team_Event event) {
        KX_AI_TM_BehaviourPollRequest poll;
        poll.m_eEvent = event;
        m_pxGoal->HandleMessage(&poll);
    }
    // Takes the goal's real switch path, unlike SetState: the behaviour is built, the team's
    // member state is updated and lines may be spoken. The alert source keeps the message's
    // default.
    void SwitchTo(uint32_t state, uint32_t target, const Tavik_Vector_3& position) {
        KX_AI_TM_SwitchState message;
        message.m_eState = state;
        message.m_uTargetGuid = target;
        message.m_xPosition = position;
        m_pxGoal->HandleMessage(&message);
    }
    StandIn* Behaviour() const { return static_cast<StandIn*>(m_pxAI->GetBehaviour(0)); }
    // Builds an entry in the form Lines() returns, speaker then line number: Me(3) is "6101:3".
    std::string Me(uint32_t line) const { return std::to_string(kGuid) + ":" + std::to_string(line); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Infantryman* m_pxGoal = nullptr;
};

// ---- The guard's own perception.

struct GuardCase {
    const char* name;
    // 0 seen, 1 heard impact, 2 felt hit, 3 seen body only, 4 seen while scripted.
    int knowledge;
    // True runs the row with a limit of 0, false with a limit of 2.
    bool atLimit;
    int32_t expectedState;
    uint32_t expectedTarget;
    uint32_t expectedSource;
    bool line3;
    bool line31;
    // Whether the mate must have received exactly one poll, with event number 1.
    bool polled;
};

class GuardTable : public InfantryGoal, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTable, SwitchLineAndPoll) {
    const GuardCase& row = GetParam();
    // The limit has to be in place before UpdateGuardState, which weighs the perception against it
    // in that one call.
    SetLimit(row.atLimit ? 0 : 2);
    const Tavik_Vector_3 where{6, 0, 0};
    switch (row.knowledge) {
        case 0:
        case 4: Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kPlayerGuid, where); break;
        // The last argument is the sound type. Type 4 gives alert source 3, the same pair the
        // sound type test further down checks.
        case 1: Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kPlayerGuid, where, 4); break;
        case 2: Know(*m_pxAI, KX_AI_KNOWLEDGE_FELT, kPlayerGuid, where, 1); break;
        case 3:
            // A body is not entered as knowledge of the player; the support code's canned answer
            // supplies it. That is why its row expects target 1000 and source 0 instead of
            // kPlayerGuid and a sighting's source.
            ai_test::KnowledgeAnswers::Get().m_usRecordClass = 37;
            ai_test::KnowledgeAnswers::Get().m_xRecord.m_xPosition = where;
            break;
        default: break;
    }
    if (row.knowledge == 4) {
        // Rows 0 and 4 perceive the same thing, so this flag alone accounts for their differences:
        // the scripted guard still switches, but neither speaks nor polls, and goes to state 2
        // even with a limit of 0.
        m_pxGoal->SetIsBeingScripted(true);
    }
    m_pxGoal->UpdateGuardState();
    EXPECT_EQ(m_pxGoal->GetState(), row.expectedState);
    ASSERT_TRUE(StandIn::s_xLastSwitch.has_value());
    EXPECT_EQ(StandIn::s_xLastSwitch->m_uTargetGuid, row.expectedTarget);
    EXPECT_EQ(StandIn::s_xLastSwitch->m_eAlertSource, row.expectedSource);
    // The x of 6 set above must reach the behaviour unchanged, which shows that the switch carries
    // the perceived place and not the guard's own position at the origin.
    EXPECT_EQ(StandIn::s_xLastSwitch->m_xPosition.x, 6.0f);
    std::vector<std::string> lines;
    if (row.line3) {
        lines.push_back(Me(3));
    }
    if (row.line31) {
        lines.push_back(Me(31));
    }
    EXPECT_EQ(Lines(), lines);
    // Compares the whole log, so a second poll fails the row just as a missing one does.
    EXPECT_EQ(Log(), row.polled ? std::vector<std::string>{"poll 1"} : std::vector<std::string>{});
    // Scripting stays only for a scripted guard that does not stop on combat.
    EXPECT_EQ(m_pxGoal->GetIsBeingScripted(), row.knowledge == 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GuardTable,
    ::testing::Values(GuardCase{"SeenUnderTheLimit", 0, false, 2, kPlayerGuid, 10, true, false, true},
                      GuardCase{"SeenAtTheLimit", 0, true, 4, kPlayerGuid, 10, true, false, true},
                      GuardCase{"HeardImpactAtTheLimit", 1, true, 4, kPlayerGuid, 3, true, false, true},
                      GuardCase{"HitUnderTheLimit", 2, false, 2, kPlayerGuid, 2, false, false, true},
                      GuardCase{"HitAtTheLimit", 2, true, 4, kPlayerGuid, 2, false, false, true},
                      GuardCase{"SeenBodyAloneEvenAtTheLimit", 3, true, 2, 1000, 0, false, true, true},
                      GuardCase{"ScriptedWithoutStopOnCombat", 4, true, 2, kPlayerGuid, 10, false, false, false}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(InfantryGoal, HeardSoundTypesGiveTheirAlertSources) {
    const std::pair<uint16_t, uint32_t> types[] = {{0, 5}, {1, 9}, {5, 9}, {4, 3}, {6, 7}, {2, 8}, {3, 8}};
    for (const auto& [type, source] : types) {
        // Each round needs a clean start: the previous sound would otherwise still be known, and
        // the previous update has already taken the goal out of guard.
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
        Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kPlayerGuid, {5, 0, 0}, type);
        m_pxGoal->UpdateGuardState();
        ASSERT_TRUE(StandIn::s_xLastSwitch.has_value());
        EXPECT_EQ(StandIn::s_xLastSwitch->m_eAlertSource, source) << "sound type " << type;
    }
}

// ---- Polls.

struct PollCase {
    const char* name;
    KX_AI_Team_Event event;
    uint32_t entrySource;
    bool leader;
    bool tkMarkerSet;
    // Every line in the order spoken, speaker included, so a reply from the leader shows up under
    // 6103.
    std::vector<std::string> lines;
};

class PollLines : public InfantryGoal, public ::testing::WithParamInterface<PollCase> {};

TEST_P(PollLines, GoingToInvestigateSaysItsLines) {
    const PollCase& row = GetParam();
    // Entered before the poll so that the goal finds a threat to go after when it is asked.
    m_pxTeam->AddTPEntry(kPlayerGuid, {8, 0, 0}, row.entrySource);
    if (row.leader) {
        MakeNPC(kLeaderGuid, 9, {0, 0, 20});
        m_pxTeam->SetAsLeader(kLeaderGuid);
    }
    if (row.tkMarkerSet) {
        m_pxTeam->AddTKEntry();
    }
    Poll(row.event);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
    EXPECT_EQ(Lines(), row.lines);
    EXPECT_EQ(m_pxGoal->GetPollFlags(), 0);
}

// With a leader, a killed mate gives 38 and 35 from 6101, 26 from 6103, then 14 from 6101. Without
// one only the 26 drops out. With the marker set only the 14 is left, although that row does have
// a leader.
INSTANTIATE_TEST_SUITE_P(
    Table, PollLines,
    ::testing::Values(
        PollCase{"NoticedBodyEntry", KX_AI_TEAM_EVENT_GUARD_NOTICED, 0, false, false, {"6101:14"}},
        PollCase{"NoticedOtherEntry", KX_AI_TEAM_EVENT_GUARD_NOTICED, 10, false, false, {"6101:0"}},
        PollCase{"PostedWithLeader", KX_AI_TEAM_EVENT_THREAT_POSTED, 8, true, false, {"6101:0"}},
        PollCase{"PostedWithoutLeader", KX_AI_TEAM_EVENT_THREAT_POSTED, 8, false, false, {"6101:3"}},
        PollCase{"MateKilledWithLeader", KX_AI_TEAM_EVENT_MEMBER_KILLED, 8, true, false,
                 {"6101:38", "6101:35", "6103:26", "6101:14"}},
        PollCase{"MateKilledWithoutLeader", KX_AI_TEAM_EVENT_MEMBER_KILLED, 8, false, false,
                 {"6101:38", "6101:35", "6101:14"}},
        PollCase{"MateKilledMarkerSet", KX_AI_TEAM_EVENT_MEMBER_KILLED, 8, true, true, {"6101:14"}}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

TEST_F(InfantryGoal, APostedThreatAtTheLimitOnlyMakesTheGuardSuspiciousAndSilent) {
    SetLimit(0);
    m_pxTeam->AddTPEntry(kPlayerGuid, {8, 0, 0}, 8);
    Poll(KX_AI_TEAM_EVENT_THREAT_POSTED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    // The source given to the team's entry travels on into the switch, even when the goal turns
    // suspicious instead of investigating.
    EXPECT_EQ(StandIn::s_xLastSwitch->m_eAlertSource, 8u);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(InfantryGoal, TheLeaderKilledExchangePlaysOncePerMarkerAndNeverWhileScripted) {
    m_pxGoal->SetIsBeingScripted(true);
    // A scripted NPC must leave the marker alone as well as keep quiet. Had this poll set it, the
    // unscripted one below would find it active and say nothing.
    Poll(KX_AI_TEAM_EVENT_LEADER_KILLED);
    EXPECT_TRUE(Lines().empty());
    m_pxGoal->SetIsBeingScripted(false);
    Poll(KX_AI_TEAM_EVENT_LEADER_KILLED);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"6101:38", "6101:28"}));
    EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_SK));
    Poll(KX_AI_TEAM_EVENT_LEADER_KILLED);
    // Lines() still holds the first exchange, so an unchanged size of 2 means that the repeated
    // poll added nothing.
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(InfantryGoal, ASuspiciousNpcReturnsToGuardWhenTheTeamDroppedEveryThreat) {
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    // No threat entry has been added at this point, so the drop leaves the team with none.
    Poll(KX_AI_TEAM_EVENT_THREAT_DROPPED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_GUARD));
    // With a threat left it goes after it.
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    m_pxTeam->AddTPEntry(kPlayerGuid, {8, 0, 0}, 10);
    Poll(KX_AI_TEAM_EVENT_THREAT_DROPPED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
}

// ---- Stand-down and attack lines.

// The stand-down line follows "came from attack" alone, which only a switch made out of the attack state
// sets: an attack entered from guard ends with 13, one entered from an earlier attack with 20.
TEST_F(InfantryGoal, StandingDownSaysTheLineOfWhereItCameFromOncePerMarker) {
    struct Row {
        const char* name;
        // The states switched to in order, starting from guard each time.
        std::vector<uint32_t> route;
        uint32_t line;
    };
    const Row rows[] = {
        {"attack entered from guard", {KX_AI_STATE_ATTACK}, KX_AI_LTG_Infantryman::kLineNothingAfterInvestigate},
        {"attack entered from an attack", {KX_AI_STATE_ATTACK, KX_AI_STATE_ATTACK},
         KX_AI_LTG_Infantryman::kLineNothingAfterAttack},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxTeam->Update();
        // Moves time past the marker's period so that it lapses. The second row depends on this,
        // since the first row's stand-down set the marker and would silence it.
        Tavik_Timers::s_fLocalScaledTime += 20.0f;
        m_pxTeam->Update();
        ASSERT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI));
        m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
        // Clears what the previous row left behind; a surviving "came from attack" flag would
        // change which line is expected.
        m_pxGoal->SetFlags(0);
        for (const uint32_t state : row.route) {
            SwitchTo(state, kPlayerGuid, {30, 0, 0});
        }
        ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_ATTACK);
        // Must follow the last switch of the route, as it marks the behaviour that is current at
        // that moment.
        Behaviour()->SetFinished();
        m_pxGoal->Update();  // the goal's own update finds the attack over
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
        EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), row.line);
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI));
        EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsAlerted());
    }
    // A second stand-down within the marker's period only returns to guard.
    const uint32_t spoken = m_pxNPC->GetSpeechCount();
    SwitchTo(KX_AI_STATE_INVESTIGATE, kPlayerGuid, {30, 0, 0});
    Behaviour()->SetFinished();
    m_pxGoal->UpdateInvestigateState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken);
}

TEST_F(InfantryGoal, AfterAnInvestigationTheLineIsThirteenAndWithEveryPlayerDeadNothing) {
    SwitchTo(KX_AI_STATE_INVESTIGATE, kPlayerGuid, {30, 0, 0});
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
    Behaviour()->SetFinished();
    m_pxGoal->UpdateInvestigateState();
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineNothingAfterInvestigate);

    KX_Settings::s_eGameType = 0;  // a story game with no living player
    // The investigation above may have started the marker, so it has to lapse first. Otherwise the
    // silence checked below could come from the marker instead of from the dead players.
    m_pxTeam->Update();
    Tavik_Timers::s_fLocalScaledTime += 20.0f;
    m_pxTeam->Update();
    ASSERT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI));
    const uint32_t spoken = m_pxNPC->GetSpeechCount();
    SwitchTo(KX_AI_STATE_SUSPICIOUS, kPlayerGuid, {30, 0, 0});
    Behaviour()->SetFinished();
    m_pxGoal->UpdateSuspiciousState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken);
}

TEST_F(InfantryGoal, AnUnfinishedBehaviourKeepsTheStateAndLeakingIsNeverLeftByItself) {
    SwitchTo(KX_AI_STATE_DEFENDING, kPlayerGuid, {30, 0, 0});
    // SetFinished was not called, so this update finds the behaviour still running and must not
    // stand down.
    m_pxGoal->UpdateDefendingState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_LEAKING);
    m_pxGoal->UpdateLeakingState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_LEAKING);
}

TEST_F(InfantryGoal, AttackLinesGaspNearTheFirstTimeAndCallEachTargetOnce) {
    // The target is 4 units from the NPC at the origin. On a first attack this near he gasps
    // instead of calling the target, which therefore stays unlisted with the team and can still be
    // called out later.
    SwitchTo(KX_AI_STATE_ATTACK, kPlayerGuid, {4, 0, 0});
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineGasp);
    EXPECT_FALSE(m_pxTeam->GetIsSTEntry(kPlayerGuid));
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_ATTACK));
    // Having attacked once, a near target is called out too, and only once.
    SwitchTo(KX_AI_STATE_INVESTIGATE, kPlayerGuid, {4, 0, 0});
    SwitchTo(KX_AI_STATE_ATTACK, kPlayerGuid, {4, 0, 0});
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineTargetCall);
    EXPECT_TRUE(m_pxTeam->GetIsSTEntry(kPlayerGuid));
    const uint32_t spoken = m_pxNPC->GetSpeechCount();
    // This switch starts from the attack state, so it sets the flag checked below. It stays silent
    // even at 30 units, because the call above has already listed this target with the team.
    SwitchTo(KX_AI_STATE_ATTACK, kPlayerGuid, {30, 0, 0});
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken);
    EXPECT_NE(m_pxGoal->GetFlags() & KX_AI_LTG_Soldier::FLAG_CAME_FROM_ATTACK, 0);
}

TEST_F(InfantryGoal, ASwitchToGuardWithNothingToGuardKeepsTheStateButTellsTheTeam) {
    // Points the NPC at a zone that gives him nothing to guard, replacing the one from the
    // fixture.
    m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 999;
    SwitchTo(KX_AI_STATE_INVESTIGATE, kPlayerGuid, {30, 0, 0});
    // The two records part here: the goal stays in investigate and alerted, while the team lists
    // the member as guarding. Code that reads the team's member state must not take it for the
    // goal's own.
    SwitchTo(KX_AI_STATE_GUARD, 999, {});
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_GUARD));
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
}

TEST_F(InfantryGoal, ARequestWhileFleeingTurnsSuspiciousAtTheLimitUnlessTheTeamHasItInvestigating) {
    SetLimit(0);
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_FLEEING);
    KX_AI_TM_StateRequest request;
    request.m_eState = KX_AI_STATE_INVESTIGATE;
    request.m_uTargetGuid = kPlayerGuid;
    request.m_eAlertSource = 8;
    // Only stores the request; HandleStateRequestMessage carries it out and clears it. Each
    // request is therefore good for one change, and the second half of the test has to make it
    // again.
    m_pxGoal->RequestStateChange(request);
    m_pxGoal->HandleStateRequestMessage();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_FALSE(m_pxGoal->IsRequestPending());

    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_FLEEING);
    // The limit is still 0, but the team now counts this member as investigating already, so the
    // same request is granted in full.
    m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_INVESTIGATE, kPlayerGuid);
    m_pxGoal->RequestStateChange(request);
    m_pxGoal->HandleStateRequestMessage();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
    EXPECT_EQ(StandIn::s_xLastSwitch->m_uSenderGuid, 999u);
}

TEST_F(InfantryGoal, TheFactoryBuildsTheGoalForTypeZero) {
    // A fresh NPC is needed because the fixture's own goal was put into its list by hand. Here the
    // goal comes from AddLongTermGoal, and the cast checks the class that was actually built.
    KX_ServerActor_NPC* const other = MakeNPC(6120, 4, {0, 0, 5});
    other->GetAISystem()->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
    EXPECT_NE(dynamic_cast<KX_AI_LTG_Infantryman*>(other->GetAISystem()->GetActiveGoal()), nullptr);
}

}  // namespace KX_AI_LTG_Infantryman_test_scope
}  // namespace
