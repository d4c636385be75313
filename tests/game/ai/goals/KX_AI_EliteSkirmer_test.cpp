// The elite soldier: its goal's guard table with the spoken line 3, scripting, stand-downs that every
// elite speaks and the move distance it reports; its attack's covering fire in turns between two elites,
// the move targets towards the mid range and the compass direction, the overrides, the unseen-time rules
// and the enemy-killed exchange.
#include "game/ai/goals/KX_AI_Behaviour_ET_AttackEnemies.h"
#include "game/ai/goals/KX_AI_LTG_EliteSkirmer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/ai/goals/EliteSupport.h"

namespace {
namespace KX_AI_EliteSkirmer_test_scope {

using ai_test::Log;
using squad_test::StandIn;

using elite_test::Goal;
using elite_test::kEliteType;
using elite_test::kGuid;
using elite_test::kMateGuid;
using elite_test::kThreatGuid;
using Attack = KX_AI_Behaviour_ET_AttackEnemies;
using EliteWorld = elite_test::EliteWorld;
constexpr float kPi = 3.14159265f;

// ---- The goal.

class EliteGoal : public EliteWorld {
protected:
    void SetUp() override {
        EliteWorld::SetUp();
        StandInAlertBehaviours();
        StandInAttack(KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES);
        SetLimit(2);
        MakeMate(6410, 4, {30, 0, 0});
    }
    StandIn* Behaviour(KX_AI_System& ai) const { return static_cast<StandIn*>(ai.GetBehaviour(0)); }
};

enum Perceived { SEEN, HEARD_IMPACT, FELT_HIT, BODY, SEEN_WHILE_SCRIPTED };

// One row of the guard table: what is noticed and how many are already on it, then the state,
// switch message, team lines, speech, poll and scripting flag expected after a single
// UpdateGuardState().
struct GuardCase {
    const char* name;
    Perceived perceived;
    int onIt;  // members already investigating the threat
    int32_t expectedState;
    uint32_t expectedTarget;
    uint32_t expectedSource;
    std::vector<uint32_t> teamLines;
    bool spoke3;
    bool polled;
    bool stillScripted;
};

class EliteGuard : public EliteGoal, public ::testing::WithParamInterface<GuardCase> {};

// Runs one guard update for each row. The situation has to be complete before that call, because
// the update perceives, decides, speaks and tells the team in one go.
TEST_P(EliteGuard, SwitchLinesSpeechAndPoll) {
    const GuardCase& row = GetParam();
    for (int index = 0; index < row.onIt; ++index) {
        const uint32_t guid = 6420 + static_cast<uint32_t>(index);
        MakeMate(guid, 4, {-30, 0, static_cast<float>(index)});
        // Posts the extra mates as investigating this same threat, which is what counts towards
        // the limit. With two of them the limit of two is reached, and the elite turns suspicious
        // instead of investigating.
        m_pxTeam->UpdateMemberState(guid, KX_AI_STATE_INVESTIGATE, kThreatGuid);
    }
    const Tavik_Vector_3 where{6, 0, 0};
    switch (row.perceived) {
        case SEEN:
        case SEEN_WHILE_SCRIPTED: Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, where); break;
        case HEARD_IMPACT: Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, where, 4); break;
        case FELT_HIT: Know(*m_pxAI, KX_AI_KNOWLEDGE_FELT, kThreatGuid, where, 1); break;
        case BODY:
            ai_test::KnowledgeAnswers::Get().m_usRecordClass = 37;
            ai_test::KnowledgeAnswers::Get().m_xRecord.m_xPosition = where;
            break;
    }
    if (row.perceived == SEEN_WHILE_SCRIPTED) {
        // Set after the threat is seen but before the update, so that the update meets a scripted
        // elite who already knows of a threat.
        m_pxGoal->SetIsBeingScripted(true);
    }
    m_pxGoal->UpdateGuardState();
    EXPECT_EQ(m_pxGoal->GetState(), row.expectedState);
    ASSERT_TRUE(StandIn::s_xLastSwitch.has_value());
    EXPECT_EQ(StandIn::s_xLastSwitch->m_uTargetGuid, row.expectedTarget);
    EXPECT_EQ(StandIn::s_xLastSwitch->m_eAlertSource, row.expectedSource);
    std::vector<std::string> lines;
    for (uint32_t line : row.teamLines) {
        lines.push_back(Line(kGuid, line));
    }
    EXPECT_EQ(Lines(), lines);
    // The first team line is spoken as its conversation starts, after anything the switch said.
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), (row.spoke3 ? 1u : 0u) + (lines.empty() ? 0u : 1u));
    // Only the last speech is remembered. If a team line followed, it would hide the spotted line,
    // so then the count above has to do.
    if (row.spoke3 && lines.empty()) {
        EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineSpotted);
    }
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "poll 1") > 0, row.polled);
    EXPECT_EQ(m_pxGoal->GetIsBeingScripted(), row.stillScripted);
    // The team hears of the switch, scripted or not.
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), KX_AI_LTG_Soldier::StateToAIState(row.expectedState));
}

constexpr int32_t kInvestigate = KX_AI_LTG_Soldier::STATE_INVESTIGATE;
constexpr int32_t kSuspicious = KX_AI_LTG_Soldier::STATE_SUSPICIOUS;

// Names of rows say what each one shows. Two comparisons matter most: a threat with two members on
// it makes the elite suspicious, while a body is investigated with the same two; and a scripted
// elite still switches and speaks, but raises no team line and no poll and stays scripted.
INSTANTIATE_TEST_SUITE_P(
    Table, EliteGuard,
    ::testing::Values(
        GuardCase{"SeenWithNobodyOnItInvestigatesAndSays3", SEEN, 0, kInvestigate, kThreatGuid, 10, {3}, true, true,
                  false},
        GuardCase{"SeenWithTwoOnItAtLimitTwoTurnsSuspicious", SEEN, 2, kSuspicious, kThreatGuid, 10, {3}, false, true,
                  false},
        GuardCase{"HeardImpactInvestigatesWithSource3", HEARD_IMPACT, 0, kInvestigate, kThreatGuid, 3, {3}, true, true,
                  false},
        GuardCase{"AHitSaysNothingButPolls", FELT_HIT, 0, kInvestigate, kThreatGuid, 2, {}, false, true, false},
        GuardCase{"ABodyIsInvestigatedEvenAtTheLimit", BODY, 2, kInvestigate, 1000, 0, {31}, true, true, false},
        GuardCase{"ScriptedWithoutStopOnCombatOnlyInvestigates", SEEN_WHILE_SCRIPTED, 0, kInvestigate, kThreatGuid, 10,
                  {}, true, false, true}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(EliteGoal, TwoElitesStandingDownTogetherBothSpeakAndAnAttackEndsWithTwenty) {
    Goal* mateGoal = nullptr;
    KX_ServerActor_NPC* const mate = MakeElite(kMateGuid, {0, 0, -20}, mateGoal);
    KX_AI_TM_SwitchState attack = Message();
    m_pxGoal->HandleMessage(&attack);
    mateGoal->HandleMessage(&attack);
    Behaviour(*m_pxAI)->SetFinished();
    Behaviour(*mate->GetAISystem())->SetFinished();
    m_pxGoal->UpdateAttackState();
    mateGoal->UpdateAttackState();
    // Into attack from guard: the stand-down line is 13, and the marker is never set by an elite.
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineNothingAfterInvestigate);
    EXPECT_EQ(mate->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineNothingAfterInvestigate);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI));

    // An investigation that followed an attack ends with 20; the marker, set by someone else, silences it.
    m_pxGoal->HandleMessage(&attack);
    // The closing line depends on the state the investigation was entered from. Coming from attack
    // gives the line for nothing found after an attack; the round before came from guard and gave
    // the other one.
    KX_AI_TM_SwitchState investigate = Message(KX_AI_STATE_INVESTIGATE);
    m_pxGoal->HandleMessage(&investigate);
    Behaviour(*m_pxAI)->SetFinished();
    m_pxGoal->UpdateInvestigateState();
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineNothingAfterAttack);
    // Taken before the marker is set, so that the next round's speech can be counted apart from
    // what was said so far.
    const uint32_t spoken = m_pxNPC->GetSpeechCount();
    m_pxTeam->AddFIEntry();
    m_pxGoal->HandleMessage(&investigate);
    Behaviour(*m_pxAI)->SetFinished();
    m_pxGoal->UpdateInvestigateState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken + 1);  // only the spoken 3 of the switch from guard
}

TEST_F(EliteGoal, PollsLeaveALeadingSuspiciousEliteAloneWhileThreatsRemain) {
    m_pxTeam->SetAsLeader(kGuid);
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    // A threat still posted to the team is what keeps the leading suspicious elite in place when
    // another one is dropped.
    m_pxTeam->AddTPEntry(kThreatGuid, {5, 0, 0}, 10);
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_THREAT_DROPPED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_FALSE(StandIn::s_xLastSwitch.has_value());
    // A player posted by a script means nothing to a guarding elite; a posted threat does.
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_PLAYER_POSTED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_THREAT_POSTED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
    EXPECT_EQ(StandIn::s_xLastSwitch->m_eAlertSource, 8u);
    EXPECT_TRUE(Lines().empty());
    // A scripted elite ignores polls.
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
    m_pxGoal->SetIsBeingScripted(true);
    // Cleared, so that a value found after the poll could only come from the scripted elite.
    StandIn::s_xLastSwitch.reset();
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_THREAT_POSTED);
    EXPECT_FALSE(StandIn::s_xLastSwitch.has_value());
}

TEST_F(EliteGoal, TheMoveDistanceIsReportedOnlyInTheAttackStateAndTheFactoryBuildsTypeThirteen) {
    // The goal is in guard here, so it reports zero, and the AI system passes on the same answer.
    EXPECT_EQ(m_pxGoal->GetDesiredMoveDistance(), 0.0f);
    EXPECT_EQ(m_pxAI->GetDesiredMoveDistance(), 0.0f);
    KX_ServerActor_NPC* const other = MakeNPC(6450, kEliteType, {0, 0, 5});
    // Goes through the registered goal class instead of constructing the goal directly, which is
    // what shows that the type builds this class.
    other->GetAISystem()->AddLongTermGoal(KX_AI_LTG_ELITE_SKIRMER);
    EXPECT_NE(dynamic_cast<KX_AI_LTG_EliteSkirmer*>(other->GetAISystem()->GetActiveGoal()), nullptr);
}

// ---- The attack: covering fire in turns.

class CoveringFire : public EliteWorld {
protected:
    // Two elites run the real attack against one threat. Both must see it before they get the
    // switch. They are put in place only afterwards, because a station is the threat's position
    // plus 17.5 m along the compass vector, and that vector is chosen as the attack starts.
    void SetUp() override {
        EliteWorld::SetUp();
        m_pxMate = MakeElite(kMateGuid, {0, 0, -30}, m_pxMateGoal);
        See(*m_pxAI);
        See(*m_pxMate->GetAISystem());
        KX_AI_TM_SwitchState attack = Message();
        m_pxGoal->HandleMessage(&attack);
        m_pxMateGoal->HandleMessage(&attack);
        m_pxFirst = static_cast<Attack*>(m_pxAI->GetBehaviour(0));
        m_pxSecond = static_cast<Attack*>(m_pxMate->GetAISystem()->GetBehaviour(0));
        // The first stands on its station, the second 12.5 m short of its own.
        const Tavik_Vector_3 threat = m_pxThreat->GetPosition();
        m_pxNPC->SetPosition(threat + m_pxFirst->GetCompassVector() * 17.5f);
        m_pxMate->SetPosition(threat + m_pxSecond->GetCompassVector() * 30.0f);
    }
    KX_ServerActor_NPC* m_pxMate = nullptr;
    Goal* m_pxMateGoal = nullptr;
    Attack* m_pxFirst = nullptr;
    Attack* m_pxSecond = nullptr;
};

// Follows both elites frame by frame. The first, on its station, fires cover; the second may move
// only while that cover is held. The team's two entries, one for the coverer and one for the
// mover, are what they coordinate through.
TEST_F(CoveringFire, OneMovesAtATimeOnlyOnceTheOtherCoversAndTheCovererFiresOnUntilItArrives) {
    ASSERT_NE(m_pxFirst, nullptr);
    ASSERT_NE(m_pxSecond, nullptr);
    ASSERT_EQ(m_pxFirst->GetId(), KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES);
    EXPECT_EQ(m_pxTeam->GetNumRCPEntries(), 2u);
    // Different compass points keep the two from making for the same station.
    EXPECT_NE(m_pxTeam->GetRCPEntry(kGuid), m_pxTeam->GetRCPEntry(kMateGuid));
    int moves = 0;
    bool arrivedOnce = false;
    bool coveredPastTheSpell = false;
    for (int frame = 0; frame < 200; ++frame) {
        // The mover's action runs until the test lets it arrive, 8 s into its move.
        See(*m_pxAI);
        See(*m_pxMate->GetAISystem());
        // The second steps before the first in each frame, so a change the second makes to the
        // team's entries is seen by the first within that frame.
        m_pxSecond->Update();
        m_pxFirst->Update();
        const bool firstMoves = m_pxFirst->GetState() == Attack::STATE_MOVING_UNDER_COVER;
        const bool secondMoves = m_pxSecond->GetState() == Attack::STATE_MOVING_UNDER_COVER;
        ASSERT_FALSE(firstMoves && secondMoves) << "frame " << frame;
        if (secondMoves) {
            // Never before a team-mate holds the covering-fire entry.
            ASSERT_EQ(m_pxTeam->GetPCFGuid(), kGuid) << "frame " << frame;
            ASSERT_EQ(m_pxTeam->GetUCFGuid(), kMateGuid);
            // Counts frames in which the second is moving. At 0.25 s a frame, 32 of them make the
            // 8 s after which the test lets it arrive.
            ++moves;
            if (m_pxFirst->GetStateTimer() <= 0.0f) {
                // The spell is over, yet the coverer keeps firing while its mate moves.
                EXPECT_EQ(m_pxFirst->GetState(), Attack::STATE_COVERING_IN_PLACE);
                EXPECT_TRUE(m_pxFirst->GetKeepFiring());
                coveredPastTheSpell = true;
            }
            if (moves == 32) {
                // An empty slot reads as arrival. This happens after both updates of the frame, so
                // the change of state shows in the next one.
                m_pxMate->GetAISystem()->DeleteAction(KX_AI_SLOT_0);
            }
        }
        ASSERT_FALSE(firstMoves) << "the elite on its station never moves";
        if (moves >= 32 && !secondMoves && !arrivedOnce) {
            arrivedOnce = true;
            // Arrival frees the entry at once; the coverer lets go of its own at its next step.
            EXPECT_EQ(m_pxTeam->GetUCFGuid(), 999u);
            // The arrived elite holds for a full 3 s before anything else, and this frame is the
            // first after its move, so none of that time has run yet.
            EXPECT_EQ(m_pxSecond->GetState(), Attack::STATE_HOLDING);
            EXPECT_FLOAT_EQ(m_pxSecond->GetStateTimer(), 3.0f);
        }
    }
    // Without these the test would pass even if nobody ever moved, since the checks in the loop
    // depend on a move.
    EXPECT_GE(moves, 32);
    EXPECT_TRUE(arrivedOnce);
    EXPECT_TRUE(coveredPastTheSpell);
}

// Ending the behaviour has to give back its covering-fire entry and its compass point, or
// team-mates would go on waiting for an elite that no longer takes part. 999 reads as no holder
// and 8 as no compass point; the mate keeps its own.
TEST_F(CoveringFire, TheBehaviourLetsGoOfItsEntriesWhenItEnds) {
    m_pxTeam->AddPCFEntry(kGuid);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(m_pxTeam->GetPCFGuid(), 999u);
    EXPECT_EQ(m_pxTeam->GetRCPEntry(kGuid), 8u);
    EXPECT_NE(m_pxTeam->GetRCPEntry(kMateGuid), 8u);
}

// ---- Move targets.

struct MoveCase {
    const char* name;
    KX_AI_ThreatRange range;
    float distance;
    float directionHeading;
    float compassHeading;
    float expectedLength;
    float expectedHeading;
};

class MoveTargets : public ::testing::TestWithParam<MoveCase> {};

// The offset is measured from the threat, so its length is the new distance and its heading the
// new side. The move changes the distance by at most 5 m and never past the middle of 17.5 m, and
// it turns by at most an eighth of pi towards the compass heading.
TEST_P(MoveTargets, FiveMetresTowardsTheMidRangeAndAtMostAnEighthOfPiRound) {
    const MoveCase& row = GetParam();
    const Tavik_Vector_3 direction{std::sin(row.directionHeading), 0, std::cos(row.directionHeading)};
    const Tavik_Vector_3 compass{std::sin(row.compassHeading), 0, std::cos(row.compassHeading)};
    const Tavik_Vector_3 offset = Attack::CoveringFireMoveOffset(row.range, 17.5f, row.distance, direction, compass);
    EXPECT_NEAR(offset.Length(), row.expectedLength, 1e-4f);
    // Undoes the sine and cosine above, so x comes first and z second.
    EXPECT_NEAR(std::atan2(offset.x, offset.z), row.expectedHeading, 1e-4f);
    EXPECT_EQ(offset.y, 0.0f);
}

// From 30 m one move gives 25 m; from 20 m it stops at 17.5 m instead of going on to 15 m. A
// quarter turn is cut to pi/8, or 22.5 degrees, while a turn of 11.25 degrees is made in full.
// Between 170 and -170 degrees the short way is 20 degrees, under the limit, so the compass
// heading is reached; the long way would be 340.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveTargets,
    ::testing::Values(MoveCase{"From30In", 5, 30.0f, 0.0f, 0.0f, 25.0f, 0.0f},
                      MoveCase{"From20StopsAtMid", 3, 20.0f, 0.0f, 0.0f, 17.5f, 0.0f},
                      MoveCase{"From10Out", 1, 10.0f, 0.0f, 0.0f, 15.0f, 0.0f},
                      MoveCase{"From15StopsAtMid", 1, 15.0f, 0.0f, 0.0f, 17.5f, 0.0f},
                      MoveCase{"MidBandOnlyTurns", 2, 17.0f, 0.0f, kPi / 2.0f, 17.0f, kPi / 8.0f},
                      MoveCase{"SmallTurnReachesTheCompass", 2, 17.0f, 0.0f, -kPi / 16.0f, 17.0f, -kPi / 16.0f},
                      MoveCase{"TurnsTheShortWayAcrossTheBack", 2, 17.0f, kPi * 17.0f / 18.0f, -kPi * 17.0f / 18.0f,
                               17.0f, -kPi * 17.0f / 18.0f},
                      MoveCase{"TurnsTheShortWayAcrossTheBackTheOtherWay", 2, 17.0f, -kPi * 17.0f / 18.0f,
                               kPi * 17.0f / 18.0f, 17.0f, kPi * 17.0f / 18.0f}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// ---- Overrides and unseen time.

class LoneElite : public EliteWorld {
protected:
    // Puts goal and team into the attack state by hand, without starting a behaviour, so that each
    // test can construct its own attack and step it alone. The elite stands at z 20 and the threat
    // at z 0.
    void SetUp() override {
        EliteWorld::SetUp();
        m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_ATTACK);
        m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_ATTACK, kThreatGuid);
        See(*m_pxAI);
    }
};

TEST_F(LoneElite, AnUnseenThreatWithinThreeMetresIsFoughtBeyondItHeld) {
    // With the elite at z 20, the threat is placed at z 17.1 and then at z 16.9, just inside and
    // just outside the three metres.
    for (const auto& [distance, fights] : {std::pair{2.9f, true}, std::pair{3.1f, false}}) {
        m_pxThreat->SetPosition({0, 0, 20.0f - distance});
        See(*m_pxAI);
        KX_AI_TM_SwitchState message = Message();
        Attack attack(m_pxAI, &message);
        // The long timer keeps holding from running out by itself, so a change of state can only
        // come from the override.
        attack.SetStateForTest(Attack::STATE_HOLDING, 10.0f);
        Lose(*m_pxAI);
        attack.Update();
        EXPECT_EQ(attack.GetState() == Attack::STATE_STAND_AND_FIGHT, fights) << distance;
        EXPECT_EQ(attack.GetState() == Attack::STATE_BACKING_AWAY, false) << distance;
    }
}

TEST_F(LoneElite, AThrowBlocksEveryOverride) {
    // Two metres away, near enough for the stand-and-fight override that the throw has to hold
    // off.
    m_pxThreat->SetPosition({0, 0, 18});
    See(*m_pxAI);
    KX_AI_TM_SwitchState message = Message();
    Attack attack(m_pxAI, &message);
    attack.SetStateForTest(Attack::STATE_THROWING, 0.0f);
    attack.Update();
    // The throw's own step ends it (no command runs), but no override came first.
    EXPECT_EQ(attack.GetState(), Attack::STATE_HOLDING);
    // With the throw over, the same distance triggers the override at the next update.
    attack.Update();
    EXPECT_EQ(attack.GetState(), Attack::STATE_STAND_AND_FIGHT);
}

// Three cases with the same threat 35 m away: no narrow zone, a zone the elite is outside of, and
// a wide zone but with a team-mate in the fight. Each attack has its own scope, so it lets go of
// its team entries before the next one starts.
TEST_F(LoneElite, ALoneEliteClosesInOnAFarThreatOnlyInsideItsZoneAndASquadNever) {
    m_pxThreat->SetPosition({0, 0, -15});  // 35 m: beyond the far range
    See(*m_pxAI);
    KX_AI_TM_SwitchState message = Message();
    {
        Attack attack(m_pxAI, &message);
        attack.Update();
        EXPECT_EQ(attack.GetState(), Attack::STATE_CLOSING_IN);
        EXPECT_NE(m_pxAI->GetAction(0), nullptr);
    }
    m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, -15};
    // The elite is 35 m from the zone's centre, well outside this radius of 10 m.
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 10.0f;
    {
        Attack attack(m_pxAI, &message);
        attack.Update();
        EXPECT_NE(attack.GetState(), Attack::STATE_CLOSING_IN);
    }
    // Wide enough to hold the elite again, so that the team-mate is the one reason left for not
    // closing in.
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 100.0f;
    Goal* mateGoal = nullptr;
    MakeElite(kMateGuid, {0, 0, 30}, mateGoal);
    // A mate counts as part of the squad through its posted attack on this threat, not by being in
    // the team alone.
    m_pxTeam->UpdateMemberState(kMateGuid, KX_AI_STATE_ATTACK, kThreatGuid);
    {
        Attack attack(m_pxAI, &message);
        attack.Update();
        EXPECT_NE(attack.GetState(), Attack::STATE_CLOSING_IN);
    }
}

TEST_F(LoneElite, TheUnseenTimeStandsStillWhileRunningToCover) {
    KX_AI_TM_SwitchState message = Message();
    Attack attack(m_pxAI, &message);
    Lose(*m_pxAI);
    attack.SetStateForTest(Attack::STATE_RUNNING_TO_COVER, 0.0f);
    attack.Update();
    // Each update normally adds 0.25 s unseen; the one spent running to cover adds nothing.
    EXPECT_EQ(attack.GetUnseenTime(), 0.0f);
    // With no move in its slot it has arrived, and from then on the time runs.
    EXPECT_NE(attack.GetState(), Attack::STATE_RUNNING_TO_COVER);
    attack.Update();
    EXPECT_FLOAT_EQ(attack.GetUnseenTime(), 0.25f);
}

// Each update adds 0.25 s. The first notes where the threat was lost, three more bring the time to
// exactly 1.0 s, which is not yet enough, and the fifth goes past it and ends the fight.
TEST_F(LoneElite, AThreatThatMovedTenMetresFromWhereItWasLostIsGivenUpAfterOneSecond) {
    KX_AI_TM_SwitchState message = Message();
    Attack attack(m_pxAI, &message);
    attack.SetStateForTest(Attack::STATE_HOLDING, 1000.0f);
    Lose(*m_pxAI);
    attack.Update();  // lost where it stood
    EXPECT_EQ(attack.GetLastSeenPosition().z, 0.0f);
    // Ten metres from the noted position, which is what shortens the wait from twenty seconds to
    // one.
    m_pxThreat->SetPosition({0, 0, -10});
    for (int update = 0; update < 3; ++update) {
        attack.Update();
    }
    EXPECT_FLOAT_EQ(attack.GetUnseenTime(), 1.0f);
    EXPECT_FALSE(attack.IsFinished());
    attack.Update();
    EXPECT_TRUE(attack.IsFinished());
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
    // The request names where the threat is now, z -10, and not the z 0 where it was last seen.
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_xPosition.z, -10.0f);
}

// A row sets whether a team-mate fights along and how many metres the elite still has to its
// station.
struct NearLostCase {
    const char* name;
    bool squad;
    float fromStation;  // how far the elite stands from its station
    bool keptPast20;
};

class NearLost : public LoneElite, public ::testing::WithParamInterface<NearLostCase> {};

// The threat stays where it was lost, so the short one-second rule does not apply. Eighty updates
// of 0.25 s give exactly 20 s, still within the limit; the next one goes past it, and there the
// rows differ.
TEST_P(NearLost, ANearThreatIsGivenUpAfterTwentySecondsUnlessASquadStillHasFiveMetresToGo) {
    const NearLostCase& row = GetParam();
    if (row.squad) {
        Goal* mateGoal = nullptr;
        MakeElite(kMateGuid, {0, 0, 40}, mateGoal);
        m_pxTeam->UpdateMemberState(kMateGuid, KX_AI_STATE_ATTACK, kThreatGuid);
    }
    KX_AI_TM_SwitchState message = Message();
    Attack attack(m_pxAI, &message);
    // The station is 17.5 m from the threat along the compass vector, so the added metres are the
    // way left to go. This needs the attack constructed first, as it chooses that vector.
    m_pxNPC->SetPosition(m_pxThreat->GetPosition() + attack.GetCompassVector() * (17.5f + row.fromStation));
    attack.SetStateForTest(Attack::STATE_HOLDING, 1000.0f);
    Lose(*m_pxAI);
    for (int update = 0; update < 80; ++update) {
        attack.Update();
    }
    EXPECT_FLOAT_EQ(attack.GetUnseenTime(), 20.0f);
    EXPECT_FALSE(attack.IsFinished());
    // The lost-target call came once, past 5 s.
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_Behaviour_IM_CoverFighter::kLineLostTarget);
    attack.Update();
    EXPECT_EQ(attack.IsFinished(), !row.keptPast20);
}

// The lone elite has the same 8 m to go as the first squad row and gives up all the same, so the
// distance counts only for a squad.
INSTANTIATE_TEST_SUITE_P(Table, NearLost,
                         ::testing::Values(NearLostCase{"Lone", false, 8.0f, false},
                                           NearLostCase{"SquadFarFromStation", true, 8.0f, true},
                                           NearLostCase{"SquadOnItsStation", true, 1.0f, false}),
                         [](const ::testing::TestParamInfo<NearLostCase>& info) { return std::string(info.param.name); });

// While a lost threat stays near where it was lost, an elite with a team-mate chooses its compass point
// again at 5, 10 and 15 s unseen, from where its team stands then; a lone elite keeps its own.
TEST_F(LoneElite, ALostThreatHasASquadEliteChooseItsCompassPointAgainEveryFiveSeconds) {
    for (const bool squad : {true, false}) {
        SCOPED_TRACE(squad ? "squad" : "lone");
        {  // the fight ends before the world it runs in
            // Stays null in the lone round, where there is no mate to move round the threat later.
            KX_ServerActor_NPC* mate = nullptr;
            if (squad) {
                Goal* mateGoal = nullptr;
                mate = MakeElite(kMateGuid, {0, 0, 30}, mateGoal);
                m_pxTeam->UpdateMemberState(kMateGuid, KX_AI_STATE_ATTACK, kThreatGuid);
            }
            KX_AI_TM_SwitchState message = Message();
            Attack attack(m_pxAI, &message);
            attack.SetStateForTest(Attack::STATE_HOLDING, 1000.0f);
            const Tavik_Vector_3 first = attack.GetCompassVector();
            EXPECT_GT(first.z, 0.9f) << "the side its team stands on";
            Lose(*m_pxAI);
            // The team goes round to the far side of the threat.
            m_pxNPC->SetPosition({0, 0, -20});
            if (mate != nullptr) {
                mate->SetPosition({0, 0, -30});
            }
            // Nineteen updates reach 4.75 s. The twentieth makes it exactly 5 s, and the new
            // choice falls in that same update.
            for (int update = 0; update < 19; ++update) {
                attack.Update();
            }
            EXPECT_EQ(attack.GetCompassVector(), first) << "before 5 s";
            attack.Update();
            ASSERT_FLOAT_EQ(attack.GetUnseenTime(), 5.0f);
            if (squad) {
                EXPECT_LT(attack.GetCompassVector().z, -0.9f) << "chosen again from where the team stands now";
                // The team's entry must follow the new choice, or a mate would avoid a side that
                // is no longer used and could take the one that is.
                EXPECT_EQ(KX_AI_CodeWidgets::GetVectorFromCompassPoint(
                              static_cast<KX_AI_CompassPoints>(m_pxTeam->GetRCPEntry(kGuid))),
                          attack.GetCompassVector());
            } else {
                EXPECT_EQ(attack.GetCompassVector(), first);
            }
        }
        // Rebuilds the world by hand between rounds. After the last round it is set up once more,
        // so that the fixture's own TearDown() finds a world to take down.
        TearDown();
        SetUp();
    }
}

// The call that the threat is lost, past 5 s unseen, waits while the elite walks back into cover or waits
// in it under fire.
TEST_F(LoneElite, TheLostCallIsNotMadeWalkingBackOrWaitingInCover) {
    for (const int32_t state : {Attack::STATE_WALKING_BACK, Attack::STATE_WAITING_IN_COVER, Attack::STATE_HOLDING}) {
        SCOPED_TRACE(state);
        {  // the fight ends before the world it runs in
            KX_AI_TM_SwitchState message = Message();
            Attack attack(m_pxAI, &message);
            // Reaches 5 s while holding in every round, so that the state set afterwards is the
            // one thing that differs in the deciding update.
            attack.SetStateForTest(Attack::STATE_HOLDING, 1000.0f);
            Lose(*m_pxAI);
            for (int update = 0; update < 20; ++update) {
                attack.Update();
            }
            ASSERT_FLOAT_EQ(attack.GetUnseenTime(), 5.0f);
            // At exactly 5 s the call has not been made yet. The next update, at 5.25 s, is the
            // first that may make it.
            const uint32_t spoken = m_pxNPC->GetSpeechCount();
            attack.SetStateForTest(state, 1000.0f);
            attack.Update();
            const bool called = state == Attack::STATE_HOLDING;
            EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken + (called ? 1u : 0u));
            // The marker goes up only with the call itself, so a call put off in cover does not
            // mark it as made.
            EXPECT_EQ(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TPIC), called);
        }
        TearDown();
        SetUp();
    }
}

// Without a switch to take the threat from, or without a goal to answer to, the fight is over before it
// starts and reserves no compass point; a finished fight's update does nothing.
TEST_F(LoneElite, WithoutASwitchOrAGoalTheFightEndsBeforeItStarts) {
    {
        Attack attack(m_pxAI, nullptr);
        EXPECT_TRUE(attack.IsFinished());
        EXPECT_EQ(m_pxTeam->GetNumRCPEntries(), 0u);
        attack.Update();
        EXPECT_EQ(attack.GetState(), Attack::STATE_FINISHED);
        EXPECT_TRUE(m_pxGoal->m_axRequests.empty()) << "no give-up is asked for";
    }
    // Takes away the goal the attack would answer to. The valid switch message below then shows
    // that a missing goal is enough to end the fight.
    m_pxAI->GetGoalList().RemoveAll();
    KX_AI_TM_SwitchState message = Message();
    Attack attack(m_pxAI, &message);
    EXPECT_TRUE(attack.IsFinished());
    EXPECT_EQ(m_pxTeam->GetNumRCPEntries(), 0u);
}

// A state number beyond the last ends the fight, as the finished state does, without a give-up request.
TEST_F(LoneElite, AStateBeyondTheLastEndsTheFight) {
    // The first value is converted so that the whole list has one type, which a loop over a braced
    // list needs.
    for (const int32_t state : {int32_t{Attack::STATE_FINISHED}, 15, 20}) {
        SCOPED_TRACE(state);
        KX_AI_TM_SwitchState message = Message();
        Attack attack(m_pxAI, &message);
        attack.SetStateForTest(state, 0.0f);
        attack.Update();
        EXPECT_TRUE(attack.IsFinished());
    }
    EXPECT_TRUE(m_pxGoal->m_axRequests.empty());
}

// A threat that has left play while unseen is given up in that update, with a request to investigate where
// it was.
TEST_F(LoneElite, AThreatGoneFromPlayIsGivenUpAtOnce) {
    KX_AI_TM_SwitchState message = Message();
    Attack attack(m_pxAI, &message);
    attack.SetStateForTest(Attack::STATE_HOLDING, 1000.0f);
    // One update with the threat still seen, so that it is lost only afterwards and has no unseen
    // time behind it.
    attack.Update();
    Lose(*m_pxAI);
    m_pxThreat->SetThisAndClientsAsDestroyed();
    attack.Update();
    EXPECT_TRUE(attack.IsFinished());
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
    // The request still carries the guid of the threat that is gone, with gunfire as its source.
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_uTargetGuid, kThreatGuid);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
}

TEST_F(LoneElite, TheEnemyKilledExchangeIsSaidOncePerMarker) {
    KX_AI_TM_SwitchState message = Message();
    // Two attacks by the same elite stand for two fighters who learn of the death one after the
    // other. They share the team, and so its markers.
    Attack first(m_pxAI, &message);
    Attack second(m_pxAI, &message);
    Lose(*m_pxAI);
    m_pxThreat->SetHealth(0.0f);
    first.Update();
    // Both fights end, but the first has already set the marker, so the second adds no lines and
    // the pair 38 and 10 appears once.
    second.Update();
    EXPECT_TRUE(first.IsFinished());
    EXPECT_TRUE(second.IsFinished());
    EXPECT_EQ(Lines(), (std::vector<std::string>{Line(kGuid, 38), Line(kGuid, 10)}));
    EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_EK));
}

}  // namespace KX_AI_EliteSkirmer_test_scope
}  // namespace
