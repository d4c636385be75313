// The EMP soldier: its goal's guard table, polls, state requests and save block, and its defend
// behaviour's discharge timeline, close-range zap, rush limit and give-up.
#include "game/ai/goals/KX_AI_Behaviour_EMP_Defend.h"
#include "game/ai/goals/KX_AI_LTG_Emp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Emp_test_scope {

// Distinct ids, so that a target or request in an expectation can belong to one actor only.
constexpr uint32_t kGuid = 6401;
constexpr uint32_t kMateGuid = 6402;
constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kNPCThreatGuid = 6490;

using Defend = KX_AI_Behaviour_EMP_Defend;

// Behaves as the real goal but keeps a copy of each state request, so a test can inspect what a
// behaviour asked for after the goal has already acted on it.
class Goal : public KX_AI_LTG_Emp {
public:
    using KX_AI_LTG_Emp::KX_AI_LTG_Emp;
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        // The copy is taken first and the base still handles the request, so state changes happen
        // as they would without the recording.
        KX_AI_LTG_Emp::RequestStateChange(request);
    }
    // Writes the state directly and runs no transition, so no behaviour is switched. It serves to
    // start a test from a state such as STATE_SCRIPTED without playing the way there.
    void SetState(int32_t state) { m_iState = state; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

// Gives each test one EMP soldier at the origin, guarding a zone of radius 100, with the recording
// goal in its goal list. Tests of the goal drive m_pxGoal->Update(), while tests of the behaviour
// build a Defend on the stack and update it by hand, so the goal does not run in between.
class EmpWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        // The base comes first because the team and the actors made below depend on the world it
        // sets up.
        SquadWorld::SetUp();
        KX_AI_LTG_Emp::RegisterClasses();
        m_pxNPC = MakeNPC(kGuid, 16, {0, 0, 0});
        m_pxTeam->SetCharType(kGuid, 16);
        m_pxAI = m_pxNPC->GetAISystem();
        KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
        guard.m_uGuardZoneGuid = 5700;
        guard.m_fCombatZoneRadius = 100.0f;
        m_pxGoal = new Goal(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
    }
    void TearDown() override {
        Tavik_AI_Navigation_System::Reset();
        SquadWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_EMP_DEFEND);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_EMP, nullptr);
    }
    // The client twins are what make messages show up in the event log. A test that expects a
    // count above zero needs them, which is why the zap test, having no player, creates the
    // soldier's twin itself.
    KX_ServerActor_Player* MakePlayer(const Tavik_Vector_3& position) {
        KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kPlayerGuid, position, Tavik_Matrix_3x3(), false);
        player->SetHealth(100.0f);
        // The twins that receive what is sent to the player's and the soldier's client halves.
        new entity_test::TestClient(KX_ClientActor_Player::kClassification, kPlayerGuid, "player");
        new entity_test::TestClient(16, kGuid, "emp");
        return player;
    }
    void See(uint32_t guid, const Tavik_Vector_3& position) {
        // Older knowledge is wiped first, so the sighting added next is the only thing the soldier
        // knows.
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, guid, position);
    }
    // Builds the switch message a goal would hand to the defend behaviour, always with a sighting
    // as its source. A test that sees another source later knows it did not come from here.
    static KX_AI_TM_SwitchState Message(uint32_t target, const Tavik_Vector_3& position) {
        KX_AI_TM_SwitchState message;
        message.m_eState = KX_AI_STATE_DEFENDING;
        message.m_uTargetGuid = target;
        message.m_xPosition = position;
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        return message;
    }
    // Matches whole event strings, not parts of them, so the text must be exactly as logged.
    static size_t Count(const std::string& event) {
        return static_cast<size_t>(std::count(entity_test::Events().begin(), entity_test::Events().end(), event));
    }
    // The time one behaviour update stands for. Tests add it up per Update() to measure time, so
    // no measured moment is finer than one slice, and the tolerances allow for that.
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
};

// ---- The goal ----

struct GuardCase {
    // One row of the guard table. The name becomes the test's suffix, so googletest allows only
    // letters, digits and underscores in it. The sound type matters for heard rows, and the others
    // pass 0.
    const char* name;
    KX_AI_Knowledge_Origin origin;
    uint16_t soundType;
    uint32_t state;
    uint32_t alertSource;
};

class EmpGuardTable : public EmpWorld, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(EmpGuardTable, WhatAGuardPerceivesChoosesTheStateAndTheAlertSourceAndPollsTheTeam) {
    const GuardCase& row = GetParam();
    StandInAlertBehaviours();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_EMP_DEFEND>>(
        KX_AI_BEHAVIOUR_EMP_DEFEND, "defend");
    MakeMate(kMateGuid, 16, {0, 0, 3});
    // The first update takes the goal into guard. The log is cleared after it, so the exact
    // comparison below covers only what the perception caused.
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    ai_test::Log().clear();
    Know(*m_pxAI, row.origin, kPlayerGuid, {0, 0, 12}, row.soundType);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), row.state);
    ASSERT_TRUE(squad_test::StandIn::s_xLastSwitch.has_value());
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, row.alertSource);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, kPlayerGuid);
    // The whole log is compared, so a second poll fails the test just as a missing one does.
    EXPECT_EQ(ai_test::Log(), std::vector<std::string>{"poll 1"});
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
}

// Origin decides first: seen leads to defending, heard and felt to suspicion. For heard rows the
// sound type then picks the source, and types 1 and 5 share the movement source.
INSTANTIATE_TEST_SUITE_P(
    Table, EmpGuardTable,
    ::testing::Values(GuardCase{"SeenDefends", KX_AI_KNOWLEDGE_SEEN, 0, KX_AI_STATE_DEFENDING, KX_AI_ALERT_SIGHTING},
                      GuardCase{"SoundType0", KX_AI_KNOWLEDGE_HEARD, 0, KX_AI_STATE_SUSPICIOUS, 5},
                      GuardCase{"Footsteps", KX_AI_KNOWLEDGE_HEARD, 1, KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_MOVEMENT},
                      GuardCase{"SoundType5", KX_AI_KNOWLEDGE_HEARD, 5, KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_MOVEMENT},
                      GuardCase{"Impact", KX_AI_KNOWLEDGE_HEARD, 4, KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_BULLET_IMPACT},
                      GuardCase{"Explosion", KX_AI_KNOWLEDGE_HEARD, 6, KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_EXPLOSION},
                      GuardCase{"Gunfire", KX_AI_KNOWLEDGE_HEARD, 2, KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_GUNFIRE},
                      GuardCase{"Felt", KX_AI_KNOWLEDGE_FELT, 0, KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_HIT_OR_GRENADE}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(EmpWorld, AnInvestigateRequestLeavesAGuardInGuardButMakesAScriptedSoldierSuspicious) {
    StandInAlertBehaviours();
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    KX_AI_TM_StateRequest request;
    request.m_eState = KX_AI_STATE_INVESTIGATE;
    request.m_uTargetGuid = kPlayerGuid;
    request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
    m_pxGoal->RequestStateChange(request);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    // The refused request is consumed, not kept, so it cannot take effect at some later update.
    EXPECT_FALSE(m_pxGoal->IsRequestPending());
    EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsAlerted());

    // The same request is sent again with only the starting state changed, which shows that the
    // state decides the outcome.
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_SCRIPTED);
    m_pxGoal->RequestStateChange(request);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), KX_AI_STATE_SUSPICIOUS);
}

TEST_F(EmpWorld, TeamPollsTakeTheNewestOrTheNearestThreatPosition) {
    StandInAlertBehaviours();
    m_pxGoal->Update();
    // The soldier stands at the origin, so the older entry is the nearer one (40 against 60).
    // Newest and nearest therefore give different targets, and each poll below shows which rule it
    // follows.
    m_pxTeam->AddTPEntry(7001, {0, 0, 40}, KX_AI_ALERT_GUNFIRE);
    m_pxTeam->AddTPEntry(7002, {0, 0, 60}, KX_AI_ALERT_GUNFIRE);
    // A poll of an event the guard does not answer changes nothing.
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_MEMBER_KILLED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_THREAT_POSTED);
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, 7002u) << "entry 0 is the newest";
    // Goes back to guard, since the next poll must be answered from there. Target 999 matches
    // neither entry.
    SwitchTo(*m_pxGoal, KX_AI_STATE_GUARD, 999, {});
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_GUARD_NOTICED);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, 7001u) << "the nearest";
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, KX_AI_ALERT_GUNFIRE);
}

TEST_F(EmpWorld, DefendingReturnsToGuardWhenItsBehaviourHasFinished) {
    StandInAlertBehaviours();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_EMP_DEFEND>>(
        KX_AI_BEHAVIOUR_EMP_DEFEND, "defend");
    m_pxGoal->Update();
    SwitchTo(*m_pxGoal, KX_AI_STATE_DEFENDING, kPlayerGuid, {0, 0, 20});
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
    static_cast<squad_test::StandIn*>(m_pxAI->GetBehaviour(0))->SetFinished();
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
}

TEST_F(EmpWorld, SaveBlockIsVersionOneOf28BytesVersionZeroAndLaterOnesAreRead) {
    std::vector<uint8_t> bytes(m_pxGoal->GetChunkBufferSize(), 0xEE);
    ASSERT_EQ(bytes.size(), 28u);
    // Set to something other than the default, so the restored goal can have it only from the
    // block.
    m_pxGoal->SetIsBeingScripted(true);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(m_pxGoal->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), 28u);
    Tavik_DataReader version(bytes.data(), 4);
    uint32_t word = 0;
    ASSERT_TRUE(version.ReadU32(word));
    EXPECT_EQ(word, 1u);

    Goal restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_TRUE(restored.GetIsBeingScripted());
    EXPECT_EQ(restored.GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
    EXPECT_FLOAT_EQ(restored.GetFloat(2), 0.34f);

    // A version 0 block is the version word and three floats, 4 + 3 * 4 = 16 bytes. It carries no
    // scripted flag, so the goal loaded from it must come up unscripted.
    std::vector<uint8_t> old(16, 0);
    Tavik_DataWriter oldWriter(old.data(), 16);
    oldWriter.WriteU32(0);
    oldWriter.WriteFloat(0.5f);
    oldWriter.WriteFloat(0.25f);
    oldWriter.WriteFloat(0.125f);
    Goal fromOld(m_pxAI);
    Tavik_DataReader oldReader(old.data(), 16);
    ASSERT_TRUE(fromOld.InitialiseFromChunkBuffer(oldReader));
    EXPECT_FLOAT_EQ(fromOld.GetFloat(0), 0.5f);
    EXPECT_FLOAT_EQ(fromOld.GetFloat(2), 0.125f);
    EXPECT_FALSE(fromOld.GetIsBeingScripted());

    // A later version is read for what version 1 holds.
    std::vector<uint8_t> future = bytes;
    // Byte 3 lies in the version word. Whichever byte order is used, the changed word is greater
    // than 1, while the rest of the block stays as version 1 wrote it.
    future[3] = 2;
    Goal fromFuture(m_pxAI);
    Tavik_DataReader futureReader(future.data(), 28);
    ASSERT_TRUE(fromFuture.InitialiseFromChunkBuffer(futureReader));
    EXPECT_TRUE(fromFuture.GetIsBeingScripted());
    EXPECT_FLOAT_EQ(fromFuture.GetFloat(2), 0.34f);

    Goal fromShort(m_pxAI);
    // Twelve bytes hold the version and two floats, so the third read fails. Float 0 must then
    // keep its default 0.33 and not the 0.5 already read.
    Tavik_DataReader shortReader(old.data(), 12);
    EXPECT_FALSE(fromShort.InitialiseFromChunkBuffer(shortReader)) << "a version 0 block cut short";
    EXPECT_FLOAT_EQ(fromShort.GetFloat(0), 0.33f);
}

// ---- The behaviour ----

TEST_F(EmpWorld, WithoutCoverTheDischargeFriesThePlayersChipsOnceAt675AndCoolsDownAt99) {
    MakePlayer({0, 0, 30});
    See(kPlayerGuid, {0, 0, 30});
    // Fixed seeds make draws from the shared generator repeat from run to run. The cooldown is
    // still checked only as a range, 8.5 to 13.
    Tavik_Random::s_xSharedGenerator.Seed(0x2468ACEu, 0x13579BDu);
    KX_AI_TM_SwitchState message = Message(kPlayerGuid, {0, 0, 30});
    Defend defend(m_pxAI, &message);
    ASSERT_EQ(defend.GetState(), Defend::STATE_DISCHARGING) << "no cover: it discharges where it stands";
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), Defend::kSpeechEngage);
    const float slice = Slice();
    float chipTime = -1.0f;
    float time = 0.0f;
    // The 20 second cap keeps a discharge that never ends from hanging the test; the state check
    // after the loop then fails.
    while (defend.GetState() == Defend::STATE_DISCHARGING && time < 20.0f) {
        defend.Update();
        time += slice;
        EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(Defend::kAnimDischarge));
        // A negative chipTime means not seen yet, so only the first slice with the message is
        // recorded. The final counts prove that nothing is sent again between 6.75 and 9.9.
        if (chipTime < 0.0f && Count("player got 32791") > 0) {
            chipTime = time;
            EXPECT_EQ(Count("client handler 32919"), 1u) << "the flash with the chips";
        }
    }
    EXPECT_NEAR(chipTime, 6.75f, slice + 1e-3f);
    EXPECT_NEAR(time, 9.9f, slice + 1e-3f);
    EXPECT_EQ(Count("player got 32791"), 1u);
    EXPECT_EQ(Count("client handler 32919"), 1u);
    EXPECT_EQ(defend.GetState(), Defend::STATE_IN_THE_OPEN);
    EXPECT_GE(defend.GetCooldown(), 8.5f);
    EXPECT_LE(defend.GetCooldown(), 13.0f);
    // It waits out the cooldown before the next discharge.
    const float cooldown = defend.GetCooldown();
    // Stops short of the cooldown's end. With a cooldown of 10 and a slice of 0.5, say, it makes
    // 19 updates, 9.5 seconds, and the two updates after it carry the time past 10.
    for (float waited = 0.0f; waited + slice < cooldown - 1e-3f; waited += slice) {
        defend.Update();
        ASSERT_EQ(defend.GetState(), Defend::STATE_IN_THE_OPEN) << waited;
    }
    defend.Update();
    defend.Update();
    EXPECT_EQ(defend.GetState(), Defend::STATE_DISCHARGING);
}

TEST_F(EmpWorld, ItRunsToCoverCrouchedDischargesFromItStepsBackAndFreesTheCoverWhenItGoes) {
    ai_test::LoadLine();
    KX_AI_Location_System::Shutdown();
    // Old points are dropped before the arrays are sized, and coverpoint 0 may be touched only
    // after that. The reference stays in use until the last Shutdown().
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    KX_AI_Coverpoint& cover = KX_AI_Location_System::s_pxCoverpoints[0];
    cover.m_iAllegianceGroup = 6;
    cover.m_ucLowCover = 1;
    cover.m_xPosition = {0, 0, 10};
    MakePlayer({0, 0, 30});
    See(kPlayerGuid, {0, 0, 30});
    KX_AI_TM_SwitchState message = Message(kPlayerGuid, {0, 0, 30});
    {
        // The inner scope destroys the behaviour while the coverpoint still exists, so the check
        // after it can see the claim released.
        Defend defend(m_pxAI, &message);
        ASSERT_EQ(defend.GetState(), Defend::STATE_GOING_TO_COVER);
        EXPECT_EQ(defend.GetClaimedCoverpoint(), 0);
        EXPECT_TRUE(cover.IsOccupied());
        EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_CROUCH_RUN) << "low cover";
        // There: with no emerge point it discharges from the cover at once.
        m_pxAI->DeleteAction(KX_AI_SLOT_0);
        defend.Update();
        ASSERT_EQ(defend.GetState(), Defend::STATE_IN_COVER);
        defend.Update();
        ASSERT_EQ(defend.GetState(), Defend::STATE_DISCHARGING);
        for (float time = 0.0f; time < 11.0f && defend.GetState() == Defend::STATE_DISCHARGING; time += Slice()) {
            defend.Update();
        }
        EXPECT_EQ(defend.GetState(), Defend::STATE_STEPPING_BACK);
        EXPECT_EQ(defend.GetMoveTarget(), cover.m_xPosition);
        EXPECT_EQ(Count("player got 32791"), 1u);
    }
    EXPECT_FALSE(cover.IsOccupied());
    KX_AI_Location_System::Shutdown();
}

TEST_F(EmpWorld, ANonPlayerThreatIsNeverChipFriedNorFlashed) {
    KX_ServerActor_NPC* const threat = MakeNPC(kNPCThreatGuid, 4, {0, 0, 30}, false);
    threat->SetHealth(100.0f);
    See(kNPCThreatGuid, {0, 0, 30});
    KX_AI_TM_SwitchState message = Message(kNPCThreatGuid, {0, 0, 30});
    Defend defend(m_pxAI, &message);
    // The 11 seconds outlast the 9.9 second discharge, so the loop should end by the change of
    // state and not by the cap.
    for (float time = 0.0f; time < 11.0f && defend.GetState() == Defend::STATE_DISCHARGING; time += Slice()) {
        defend.Update();
    }
    EXPECT_EQ(defend.GetState(), Defend::STATE_IN_THE_OPEN);
    EXPECT_EQ(Count("client handler 32919"), 0u);
}

TEST_F(EmpWorld, CloseUpItZapsHalfASecondAfterTheAnimationAndAgainEveryFiveSeconds) {
    ai_test::LoadLine();
    KX_ServerActor_NPC* const threat = MakeNPC(kNPCThreatGuid, 4, {0, 0, 6}, false);
    threat->SetHealth(100.0f);
    new entity_test::TestClient(16, kGuid, "emp");
    See(kNPCThreatGuid, {0, 0, 6});
    KX_AI_TM_SwitchState message = Message(kNPCThreatGuid, {0, 0, 6});
    Defend defend(m_pxAI, &message);
    ASSERT_EQ(defend.GetState(), Defend::STATE_RUSHING);
    defend.Update();
    ASSERT_EQ(defend.GetState(), Defend::STATE_ZAPPING) << "within 7.5 m and in sight";
    // Drops requests raised before zapping began, so the first flag found in the loop comes from
    // the zapping state itself.
    m_pxAI->GetCurrentAnimRequests().ClearAll();
    const float slice = Slice();
    std::vector<float> animTimes;
    std::vector<float> hitTimes;
    float time = 0.0f;
    float health = threat->GetHealth();
    // Long enough for several rounds: animations at about 0, 5 and 10 seconds, with hits half a
    // second after each. The time is recorded before the slice is added, so the first animation
    // falls at exactly 0.
    while (time < 11.0f) {
        defend.Update();
        if (m_pxAI->GetCurrentAnimRequests().CheckFlag(Defend::kAnimZap)) {
            animTimes.push_back(time);
            // Cleared after each sighting, or the same request would be counted again on the next
            // pass.
            m_pxAI->GetCurrentAnimRequests().ClearAll();
        }
        if (threat->GetHealth() < health) {
            EXPECT_FLOAT_EQ(health - threat->GetHealth(), Defend::kZapDamage);
            health = threat->GetHealth();
            hitTimes.push_back(time);
        }
        time += slice;
    }
    ASSERT_GE(animTimes.size(), 2u);
    ASSERT_GE(hitTimes.size(), 2u);
    EXPECT_FLOAT_EQ(animTimes[0], 0.0f) << "at its first update in the zapping state";
    EXPECT_NEAR(hitTimes[0] - animTimes[0], 0.5f, slice + 1e-3f);
    EXPECT_NEAR(hitTimes[1] - hitTimes[0], 5.0f, slice + 1e-3f);
    EXPECT_EQ(Count("emp got 32869"), hitTimes.size()) << "one zap message per hit";
    EXPECT_EQ(Count("client handler 32919"), 0u);
}

TEST_F(EmpWorld, ARushThatDoesNotCloseInFiveSecondsBacksOff) {
    ai_test::LoadLine();
    KX_ServerActor_NPC* const threat = MakeNPC(kNPCThreatGuid, 4, {0, 0, 12}, false);
    threat->SetHealth(100.0f);
    See(kNPCThreatGuid, {0, 0, 12});
    KX_AI_TM_SwitchState message = Message(kNPCThreatGuid, {0, 0, 12});
    Defend defend(m_pxAI, &message);
    ASSERT_EQ(defend.GetState(), Defend::STATE_RUSHING);
    const float slice = Slice();
    float time = 0.0f;
    // Only the behaviour is updated, and nothing here moves either actor. The distance stays at
    // 12, beyond the 7.5 needed to zap, until the rush limit runs out.
    while (defend.GetState() == Defend::STATE_RUSHING && time < 10.0f) {
        defend.Update();
        time += slice;
    }
    EXPECT_EQ(defend.GetState(), Defend::STATE_BACKING_OFF);
    EXPECT_NEAR(time, 5.0f, slice + 1e-3f);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_GET_AWAY_FROM_POINT);
}

TEST_F(EmpWorld, AThreatUnseenAndDeadMakesItGiveUpAsSuspicious) {
    KX_ServerActor_NPC* const threat = MakeNPC(kNPCThreatGuid, 4, {0, 0, 30}, false);
    threat->SetHealth(100.0f);
    See(kNPCThreatGuid, {0, 0, 30});
    KX_AI_TM_SwitchState message = Message(kNPCThreatGuid, {0, 0, 30});
    Defend defend(m_pxAI, &message);
    // The behaviour keeps its target without any knowledge of it. Being out of sight is not enough
    // to give up; the target must also be dead.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    defend.Update();
    EXPECT_FALSE(defend.IsFinished()) << "a live threat out of sight is still tracked";
    EXPECT_FALSE(defend.IsThreatVisible());
    threat->SetHealth(0.0f);
    defend.Update();
    EXPECT_TRUE(defend.IsFinished());
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, KX_AI_STATE_SUSPICIOUS);
    // The message that started the behaviour named a sighting, so this source is chosen on giving
    // up and not passed through. The target is kept.
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, KX_AI_ALERT_GUNFIRE);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_uTargetGuid, kNPCThreatGuid);
}

TEST_F(EmpWorld, WithoutAThreatTheBehaviourIsFinishedAtOnce) {
    // A null message leaves it without a target. It must be finished straight from the
    // constructor, before any update.
    Defend defend(m_pxAI, nullptr);
    EXPECT_TRUE(defend.IsFinished());
}

}  // namespace KX_AI_Emp_test_scope
}  // namespace
