/*
 * Steps an NPC's AI by hand and checks which of its senses, goals, behaviours and actions run in a
 * frame, and how pausing, distance, injury, death and teams change that. A test usually sets the
 * four timers, 0 for due and 100 for out of the way, calls Update and reads the call log, the
 * recorded knowledge passes or the NPC's flags. The sense budget, its queue and the counters are
 * static, so counters are compared with a value taken just before. Later tests turn to calls for
 * the whole level, such as linking teams before play and swapping GUIDs.
 */
#include <gtest/gtest.h>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "game/core/KX_ServerWorld.h"
#include "tests/game/actors/NPCStaticMessageSupport.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace {
namespace KX_AI_System_Update_test_scope {

using ai_test::AIWorld;
using ai_test::KnowledgeAnswers;
using ai_test::Log;
using ai_test::RecordingGoal;

constexpr uint32_t kGuid = 5001;

class AIUpdate : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_pxNPC = MakeNPC(kGuid);
        m_pxAI = m_pxNPC->GetAISystem();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_pxAI
        // without checking it.
        ASSERT_NE(m_pxAI, nullptr);
    }
    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
};

TEST_F(AIUpdate, NPCsBuiltTogetherTestTheirModulesInSuccessiveFramesAndDrawTheirOwnTimers) {
    KX_ServerActor_NPC* const second = MakeNPC(kGuid + 1);
    KX_AI_System* const ai = second->GetAISystem();
    // The offset wraps after 16 frames: an NPC built after one with offset 15 gets (15 + 1) & 15 =
    // 0.
    EXPECT_EQ(ai->GetSchedulerEntry().GetFrameOffset(), (m_pxAI->GetSchedulerEntry().GetFrameOffset() + 1) & 15u);
    EXPECT_NE(ai->GetSensesTimer(), m_pxAI->GetSensesTimer());
    for (KX_AI_System* each : {m_pxAI, ai}) {
        // The first timers are drawn between 0 and the normal interval, 1.0 for senses and 0.9 for
        // goals, so NPCs built together do not all think in the same frame. Behaviours and actions
        // start at 0 and are due at once.
        EXPECT_GE(each->GetSensesTimer(), 0.0f);
        EXPECT_LT(each->GetSensesTimer(), 1.0f);
        EXPECT_GE(each->GetGoalTimer(), 0.0f);
        EXPECT_LT(each->GetGoalTimer(), 0.9f);
        EXPECT_EQ(each->GetBehaviourTimer(), 0.0f);
        EXPECT_EQ(each->GetActionTimer(), 0.0f);
    }
}

TEST_F(AIUpdate, NothingThinksWithoutATeamExceptTheRifleTurret) {
    KX_ServerActor_NPC* const loner = MakeNPC(kGuid + 1, 4, {}, false);
    KX_ServerActor_NPC* const turret = MakeNPC(kGuid + 2, KX_AI_System::kCharTypeRifleTurret, {}, false);
    // The counter is static and may already hold updates by other AIs, so only its growth counts.
    // Both NPCs lack a team, which leaves the character type as the reason the turret gets
    // through.
    const int32_t before = KX_AI_System::s_iNumberOfAIsUpdating;
    loner->GetAISystem()->Update(false);
    EXPECT_EQ(KX_AI_System::s_iNumberOfAIsUpdating, before);
    turret->GetAISystem()->Update(false);
    EXPECT_EQ(KX_AI_System::s_iNumberOfAIsUpdating, before + 1);
}

TEST_F(AIUpdate, AnUnfinishedSensePassResumesWithoutAskingAndTheTimerIsSetOnlyAtCompletion) {
    m_pxAI->SetTimers(0.0f, 100.0f, 100.0f, 100.0f);
    // The knowledge fake reports the pass as unfinished, so the AI has to set its in-progress flag
    // and leave the timer at or below 0. A timer set now would hold up the rest of the pass.
    KnowledgeAnswers::Get().m_bPassCompletes = false;
    m_pxAI->Update(false);
    EXPECT_NE(m_pxAI->GetFlags() & KX_AI_System::FLAG_SENSE_UPDATE_IN_PROGRESS, 0u);
    EXPECT_LE(m_pxAI->GetSensesTimer(), 0.0f);

    // The budget is spent: a fresh asker would be queued, but the pass in progress goes on.
    KX_AI_UpdateScheduler::s_fTotalFrameUpdateTime = 1.0f;
    m_pxAI->Update(false);
    EXPECT_EQ(KX_AI_UpdateScheduler::s_uGuidsInQueue, 0u);
    // The list holds the restart argument of each pass: true for the new one, false for the one
    // resumed. Resuming with true would begin again every frame, and a long pass might never end.
    EXPECT_EQ(KnowledgeAnswers::Get().m_abRestarts, (std::vector<bool>{true, false}));

    KnowledgeAnswers::Get().m_bPassCompletes = true;
    const int32_t passes = KX_AI_System::ravid_iNumberOfAISenseUpdates;
    m_pxAI->Update(false);
    EXPECT_EQ(KX_AI_System::ravid_iNumberOfAISenseUpdates, passes + 1);
    EXPECT_EQ(m_pxAI->GetFlags() & KX_AI_System::FLAG_SENSE_UPDATE_IN_PROGRESS, 0u);
    // Importance 1 (in a module, no player near): 0.9 to 1.1 of a second.
    EXPECT_EQ(m_pxAI->GetImportance(), 1);
    EXPECT_GE(m_pxAI->GetSensesTimer(), 0.9f);
    EXPECT_LT(m_pxAI->GetSensesTimer(), 1.1f);
}

// Being refused must leave no trace except the place in the queue. If the in-progress flag were
// set here, the next update would take the resuming path and skip the scheduler. The timer stays
// due, so the update after BeginFrame is served without setting it again.
TEST_F(AIUpdate, ARefusedNPCWaitsInTheQueueWithoutStartingAPass) {
    m_pxAI->SetTimers(0.0f, 100.0f, 100.0f, 100.0f);
    KX_AI_UpdateScheduler::s_fTotalFrameUpdateTime = 1.0f;
    m_pxAI->Update(false);
    EXPECT_TRUE(KnowledgeAnswers::Get().m_abRestarts.empty());
    EXPECT_EQ(m_pxAI->GetFlags() & KX_AI_System::FLAG_SENSE_UPDATE_IN_PROGRESS, 0u);
    EXPECT_EQ(KX_AI_UpdateScheduler::s_uGuidsInQueue, 1u);
    // Next frame it is served and leaves the queue.
    KX_AI_UpdateScheduler::BeginFrame();
    m_pxAI->Update(false);
    EXPECT_EQ(KnowledgeAnswers::Get().m_abRestarts, (std::vector<bool>{true}));
    EXPECT_EQ(KX_AI_UpdateScheduler::s_uGuidsInQueue, 0u);
}

// Both NPCs are paused and updated alike, and differ only in character type. The turret keeps
// getting its folded request and its body is not frozen, while the ordinary NPC is frozen and gets
// no such request.
TEST_F(AIUpdate, APausedTurretMergesTheFoldedRequestWhileOthersFreeze) {
    KX_ServerActor_NPC* const turret = MakeNPC(kGuid + 1, KX_AI_System::kCharTypeRifleTurret);
    for (KX_ServerActor_NPC* npc : {m_pxNPC, turret}) {
        npc->GetAISystem()->SetPaused(true);
        npc->GetAISystem()->Update(false);
    }
    EXPECT_TRUE(turret->GetAnimFlags().CheckFlag(KX_AI_System::ANIM_REQUEST_FOLDED));
    EXPECT_FALSE(turret->GetDynamicObject()->HasFlags(KX_AI_Movement_System::kFrozenFlag));
    EXPECT_FALSE(m_pxNPC->GetAnimFlags().CheckFlag(KX_AI_System::ANIM_REQUEST_FOLDED));
    EXPECT_TRUE(m_pxNPC->GetDynamicObject()->HasFlags(KX_AI_Movement_System::kFrozenFlag));
}

TEST_F(AIUpdate, ADormantNPCWithClearRequestsReplaysThePreviousOnes) {
    // Reporting the NPC as outside any linked-in module is what moves it from importance 1 to 2.
    m_xSchedulerHooks->pfnIsInLinkedInModule = [](const Tavik_Vector_3&, int32_t&) { return false; };
    m_pxAI->GetCurrentAnimRequests().AddFlag(17);
    m_pxAI->Update(true);
    EXPECT_EQ(m_pxAI->GetImportance(), 2);
    EXPECT_TRUE(m_pxAI->GetPreviousAnimRequests().CheckFlag(17));
    EXPECT_TRUE(m_pxNPC->GetDynamicObject()->HasFlags(KX_AI_Movement_System::kFrozenFlag));

    // The first update saved request 17 as the previous one. Now both the NPC's flags and the
    // current requests are emptied, so 17 can come back only from that saved copy, and it must
    // return to both places.
    m_pxNPC->GetAnimFlags().ClearAll();
    m_pxAI->GetCurrentAnimRequests().ClearAll();
    m_pxAI->Update(true);
    EXPECT_TRUE(m_pxNPC->GetAnimFlags().CheckFlag(17));
    EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(17));
}

TEST_F(AIUpdate, AFinishedGoalOverAnotherIsRemovedWithItsSlotsEmptiedBeforeTheRestart) {
    RecordingGoal* const below = PushGoal(*m_pxAI, "below");
    RecordingGoal* const top = PushGoal(*m_pxAI, "top");
    (void)below;
    top->m_bFinishes = true;
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, nullptr);
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_2, nullptr);
    m_pxAI->SetTimers(100.0f, 0.0f, 100.0f, 100.0f);
    Log().clear();
    m_pxAI->Update(false);
    // The order is the point of this test. The finished goal goes first, then what it left in the
    // slots, and only then is the goal below restarted. A restart before the clean-up would find
    // the old behaviour and action still in place, or lose new ones of its own.
    EXPECT_EQ(Log(), (std::vector<std::string>{"top update", "top destroyed", "A destroyed", "X destroyed",
                                               "below restart, slots empty"}));
    EXPECT_EQ(m_pxAI->GetActiveGoal()->GetType(), KX_AI_LTG_INFANTRYMAN);
    // The goal timer is added to, not set.
    EXPECT_NEAR(m_pxAI->GetGoalTimer(), -1.0f / 60.0f + 0.9f, 1e-5f);
}

TEST_F(AIUpdate, AFinishedOnlyGoalStaysAndKeepsBeingUpdated) {
    RecordingGoal* const only = PushGoal(*m_pxAI, "only");
    only->m_bFinishes = true;
    for (int frame = 0; frame < 2; ++frame) {
        // The timer has to be made due in each round, since an update adds 0.9 to it and the goal
        // would otherwise sit out the second frame. With no goal below to go back to, the finished
        // one is kept and updated again.
        m_pxAI->SetTimers(100.0f, 0.0f, 100.0f, 100.0f);
        m_pxAI->Update(false);
    }
    EXPECT_EQ(m_pxAI->GetActiveGoal(), only);
    EXPECT_EQ(Log(), (std::vector<std::string>{"only update", "only update"}));
    EXPECT_EQ(only->m_iApplyFlags, 2);
}

// No goal is pushed and no timer is set: both timers start at 0, and at importance 1 they run
// again every frame. Three updates must therefore give exactly three calls each.
TEST_F(AIUpdate, BehavioursAndActionsRunEveryFrameAtNormalImportance) {
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_1, nullptr);
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_0, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        m_pxAI->Update(false);
    }
    EXPECT_EQ(static_cast<ai_test::RecordingBehaviour*>(m_pxAI->GetBehaviour(1))->m_iUpdates, 3);
    EXPECT_EQ(static_cast<ai_test::RecordingAction*>(m_pxAI->GetAction(0))->m_iUpdates, 3);
}

// The pause comes from inside the goal's own update, after the AI has passed its pause check for
// this frame. The behaviour is due as well, so its count of 0 shows that the AI checks again after
// the goal. The velocity must drop to 0, or the NPC would slide on with nothing steering it.
TEST_F(AIUpdate, AGoalThatPausesTheAIEndsTheUpdateWithTheNPCStandingStill) {
    class PausingGoal : public RecordingGoal {
    public:
        using RecordingGoal::RecordingGoal;
        bool Update() override {
            m_pxOwner->SetPaused(true);
            return false;
        }
    };
    m_pxAI->GetGoalList().AddToList(new PausingGoal(m_pxAI, KX_AI_LTG_INFANTRYMAN, "pauser"));
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, nullptr);
    m_pxNPC->GetDynamicObject()->SetLinVelocity(Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    m_pxAI->SetTimers(100.0f, 0.0f, 0.0f, 0.0f);
    m_pxAI->Update(false);
    EXPECT_EQ(static_cast<ai_test::RecordingBehaviour*>(m_pxAI->GetBehaviour(0))->m_iUpdates, 0);
    EXPECT_EQ(m_pxNPC->GetDynamicObject()->GetLinVelocity().x, 0.0f);
}

TEST_F(AIUpdate, AnInjuredNPCBarksAndReportsItsStatusOnce) {
    m_pxNPC->SetCharType(11);  // a Norther infantryman
    PushGoal(*m_pxAI, "goal");
    m_pxNPC->SetHealth(20.0f);  // a fifth of its 100
    m_pxAI->Update(false);
    EXPECT_TRUE(m_pxNPC->GetAnimFlags().CheckFlag(KX_AI_System::ANIM_REQUEST_INJURED));
    // A bark draws a new wait of 5 to 15 seconds, so a timer in that range means that the NPC has
    // just barked.
    EXPECT_GE(m_pxAI->GetPainTimer(), 5.0f);
    EXPECT_LT(m_pxAI->GetPainTimer(), 15.0f);
    // A burning NPC does not bark: the timer stays where it ran down to.
    m_pxAI->SetPainTimer(0.0f);
    m_pxNPC->SetFireTimeRemaining(2.0f);
    m_pxAI->Update(false);
    // The timer was 0 and one frame was taken off. A bark would have set it to 5 or more, so a
    // negative value shows there was none.
    EXPECT_LT(m_pxAI->GetPainTimer(), 0.0f);
}

TEST_F(AIUpdate, NoAIThinksWhileUpdatesAreOff) {
    KX_AI_System::g_bUpdateAI = false;
    // With updates off the count must not move, but the call still has work to do: the body is
    // frozen, so that it does not keep moving without a mind.
    const int32_t before = KX_AI_System::s_iNumberOfAIsUpdating;
    m_pxAI->Update(false);
    EXPECT_EQ(KX_AI_System::s_iNumberOfAIsUpdating, before);
    EXPECT_TRUE(m_pxNPC->GetDynamicObject()->HasFlags(KX_AI_Movement_System::kFrozenFlag));
}

TEST_F(AIUpdate, DestroyingAnAIGivesUpItsPlaceInTheSenseQueue) {
    KX_AI_UpdateScheduler::s_fTotalFrameUpdateTime = 1.0f;
    // Asking with the budget spent is what puts the GUID in the queue. Deleting the NPC also
    // destroys its AI, which has to take the GUID out again, or the queue would hold a place for
    // an NPC that is gone.
    ASSERT_FALSE(KX_AI_UpdateScheduler::CanIUpdateSenses(kGuid));
    ASSERT_EQ(KX_AI_UpdateScheduler::s_uGuidsInQueue, 1u);
    delete m_pxNPC;
    EXPECT_EQ(KX_AI_UpdateScheduler::s_uGuidsInQueue, 0u);
}

TEST_F(AIUpdate, MakeDeadStopsTheMindAndTellsTheGoal) {
    PushGoal(*m_pxAI, "goal");
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, nullptr);
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_1, nullptr);
    Log().clear();
    m_pxAI->MakeDead(false, 42);
    // The behaviour and action are destroyed before the goal hears of the death, so the goal never
    // sees slots that are still running. The 0 and 42 are the two arguments of MakeDead passed on
    // unchanged.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A destroyed", "X destroyed", "goal died 0 42"}));
}

// A refusal needs everything at once: the team has the NPC engaged, its target is this very
// player, and its last attack is recent. One second ago counts as recent and ten does not. Each
// later check breaks one condition. The loner has just attacked, but engagement is kept in the
// team and it has none. A scrambled goal allows the move even with all the conditions met.
TEST_F(AIUpdate, KillMovesAreRefusedOnlyWhileEngagedWithThatPlayerAndRecentlyShooting) {
    constexpr uint32_t kPlayer = 1000;
    m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_ATTACK, kPlayer);
    m_pxTeam->SetMemberEngaged(kGuid, true);
    m_pxAI->GetWeaponManager().SetLastAttackTime(Tavik_Timers::s_fLocalScaledTime - 1.0f);
    EXPECT_FALSE(m_pxAI->CanBeKillMovedBy(kPlayer));
    EXPECT_TRUE(m_pxAI->CanBeKillMovedBy(kPlayer + 1));
    m_pxAI->GetWeaponManager().SetLastAttackTime(Tavik_Timers::s_fLocalScaledTime - 10.0f);
    EXPECT_TRUE(m_pxAI->CanBeKillMovedBy(kPlayer));

    KX_ServerActor_NPC* const loner = MakeNPC(kGuid + 1, 4, {}, false);
    loner->GetAISystem()->GetWeaponManager().SetLastAttackTime(Tavik_Timers::s_fLocalScaledTime);
    EXPECT_TRUE(loner->GetAISystem()->CanBeKillMovedBy(kPlayer));

    m_pxAI->GetWeaponManager().SetLastAttackTime(Tavik_Timers::s_fLocalScaledTime);
    PushGoal(*m_pxAI, "scrambled")->m_bScrambled = true;
    EXPECT_TRUE(m_pxAI->CanBeKillMovedBy(kPlayer));
}

// The two answers come from different team state: the attacking count from engaged members, the
// guarding answer from whether the team was ever alerted. That is why each is changed by its own
// call.
TEST_F(AIUpdate, WholeLevelQuestionsWithoutTeamsAndWithEngagedMembers) {
    EXPECT_TRUE(KX_AI_System::AllNPCsGuarding());
    EXPECT_EQ(KX_AI_System::GetNumAttackingNPCs(), 0u);
    m_pxTeam->SetMemberEngaged(kGuid, true);
    EXPECT_EQ(KX_AI_System::GetNumAttackingNPCs(), 1u);
    m_pxTeam->SetNeverAlerted(false);
    EXPECT_FALSE(KX_AI_System::AllNPCsGuarding());
}

TEST_F(AIUpdate, PlayStartLinksTeamsAndCombatZones) {
    KX_ServerActor_NPC* const loner = MakeNPC(kGuid + 1, 4, Tavik_Vector_3(3.0f, 0.0f, 0.0f), false);
    KX_AI_System::PrePlayInitialise();
    // Only the fixture's NPC is counted, as the loner has no team to be linked to. Without a zone
    // of its own, the loner gets one of radius 2000 centred on where it stands, here x = 3.
    EXPECT_EQ(KX_AI_System::s_uNPCsLinkedToTeams, 1u);
    EXPECT_EQ(m_pxTeam->FindMember(kGuid)->m_iCharType, 4);
    const KX_AI_GuardParameters& guard = loner->GetAISystem()->GetGuardParameters();
    EXPECT_EQ(guard.m_fCombatZoneRadius, 2000.0f);
    EXPECT_EQ(guard.m_xCombatZoneCentre.x, 3.0f);
}

TEST_F(AIUpdate, AnNpcWhoseRecordNamesNoTeamJoinsTheTeamThatListsIt) {
    KX_ServerActor_NPC* const listed = MakeNPC(kGuid + 2, 4, Tavik_Vector_3(3.0f, 0.0f, 0.0f), false);
    KX_ServerActor_NPC* const loner = MakeNPC(kGuid + 3, 4, Tavik_Vector_3(6.0f, 0.0f, 0.0f), false);
    // The link is made from the team's side only: the NPC was built without a team, and the list
    // merely holds its GUID. PrePlayInitialise has to match the two, which brings the count to 2
    // with the fixture's NPC, and fill in the character type of the member record.
    m_pxTeam->AddMember(kGuid + 2);
    KX_AI_System::PrePlayInitialise();
    EXPECT_EQ(KX_AI_System::s_uNPCsLinkedToTeams, 2u);
    EXPECT_EQ(listed->GetAISystem()->GetTeam(), m_pxTeam);
    EXPECT_EQ(loner->GetAISystem()->GetTeam(), nullptr);
    EXPECT_EQ(m_pxTeam->FindMember(kGuid + 2)->m_iCharType, 4);
}

}  // namespace KX_AI_System_Update_test_scope
}  // namespace

namespace {
namespace KX_AI_System_Update_test_scope {

TEST_F(AIUpdate, TheServerWorldAnswersFriendOrFoeFromTheNPCsMind) {
    KX_ServerWorld world;
    int32_t type = 0;
    ASSERT_TRUE(world.GetNPCCharacterType(kGuid, type));
    EXPECT_EQ(type, 4);
    EXPECT_FALSE(world.GetNPCCharacterType(kGuid + 50, type));
    // Group 2 friendly, group 0 hostile, whatever the NPC's character type made them.
    m_pxAI->GetTacticalSystem().SetAllegianceLevel(2, 1);
    m_pxAI->GetTacticalSystem().SetAllegianceLevel(0, 0);
    // Starts at -1, which is neither friendly nor hostile, so a call that returns true without
    // writing a level would be noticed. Character type 3 is looked up in group 2 and type 11 in
    // group 0.
    int32_t level = -1;
    ASSERT_TRUE(world.GetNPCAllegianceLevel(kGuid, 3, level));
    EXPECT_EQ(level, 1);
    ASSERT_TRUE(world.GetNPCAllegianceLevel(kGuid, 11, level));
    EXPECT_EQ(level, 0);
    EXPECT_EQ(world.CharTypeToAllegiance(24), 5);
    EXPECT_EQ(world.CharTypeToAllegiance(40), 1);
}

}  // namespace KX_AI_System_Update_test_scope
}  // namespace

namespace {
namespace KX_AI_System_Update_test_scope {

// A goal that logs the GUIDs it is asked to swap.
class SwappingGoal : public RecordingGoal {
public:
    using RecordingGoal::RecordingGoal;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override {
        Log().push_back(m_sName + " swaps " + std::to_string(a) + " " + std::to_string(b));
    }
};

TEST_F(AIUpdate, ADecoySwapReachesTheMindsOfTeamsInPursuitAndTheNoisesAIHears) {
    m_pxAI->GetGoalList().AddToList(new SwappingGoal(m_pxAI, KX_AI_LTG_INFANTRYMAN, "goal"));
    Tavik_AI_SoundForAI first;
    Tavik_AI_SoundForAI second;
    first.m_uSource = 1000;
    second.m_uSource = 1001;
    // Two linked sounds with opposite sources show that the swap goes both ways. Each must change
    // exactly once: a source turned from 1000 into 1001 must not be matched again and turned back.
    first.m_pxNext = &second;
    Tavik_AI_SoundForAI* const saved = Tavik_AI_Sound_System::m_pxFirstSound;
    Tavik_AI_Sound_System::m_pxFirstSound = &first;

    // A guarding team keeps its knowledge.
    m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_GUARD, 999);
    KX_AI_System::SwitchAllGuidKnowledge(1000, 1001);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(first.m_uSource, 1001u);
    EXPECT_EQ(second.m_uSource, 1000u);

    // In this state the team takes part, so the goal is told too. The sounds are swapped by both
    // calls, which is why the first source ends at 1000 again.
    m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_DEFENDING, 1000);
    KX_AI_System::SwitchAllGuidKnowledge(1000, 1001);
    // The sounds are local variables, so the global list must stop pointing at them before the
    // test returns.
    Tavik_AI_Sound_System::m_pxFirstSound = saved;
    EXPECT_EQ(Log(), (std::vector<std::string>{"goal swaps 1000 1001"}));
    EXPECT_EQ(first.m_uSource, 1000u);
}

TEST_F(AIUpdate, ReactingToAPlayerSightingFiresTheLevelsMessagesOnce) {
    // Block 0 is the NPC's first-sighting message.
    auto* witness = new npc_test::StaticMessageWitness(kGuid + 50);
    npc_test::LoadStaticMessageBlocks(kGuid + 50, {0x7123});
    m_pxNPC->SetStaticMessage(KX_ServerActor_NPC::STATIC_MESSAGE_SPOTTED_PLAYER, 0);
    // Called twice on purpose: the witness must hear 0x7123 a single time, because the level's
    // first-sighting message may fire only once for an NPC.
    m_pxAI->ReactedToPlayerSighting();
    m_pxAI->ReactedToPlayerSighting();
    EXPECT_EQ(witness->m_ausHeard, (std::vector<uint16_t>{0x7123}));
    // The message blocks were loaded into a static handler, so they are cleared here and not left
    // for the tests that follow.
    Tavik_StaticMessage_System::s_xHandler.Shutdown();
}

TEST_F(AIUpdate, TheTimeSliceIsTheFrameStepWhereTheTableSaysEveryUpdate) {
    EXPECT_EQ(m_pxAI->GetImportance(), 1);
    EXPECT_EQ(m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_SENSES), 1.0f);
    EXPECT_EQ(m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_GOAL), 0.9f);
    // Senses and goals have fixed intervals at importance 1, but actions run every update, so
    // their slice is the length of the frame itself. A fixed number would give them the wrong
    // elapsed time whenever the frame rate changes.
    EXPECT_EQ(m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_ACTIONS), Tavik_Timers::s_fGameTime);
}

}  // namespace KX_AI_System_Update_test_scope
}  // namespace
