// The zovadaz-man: its goal's crouch, its state requests in panic, and its defence: bursts when the
// threat is in sight (wide of a target it must miss), the countdown within 15 m that nothing stops,
// the effect, explosion and death in that order, and its patience with a lost threat.
#include "game/ai/goals/KX_AI_Behaviour_LZM_Defend.h"
#include "game/ai/goals/KX_AI_LTG_Zovadazman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Zovadazman_test_scope {

constexpr uint32_t kGuid = 6801;
constexpr uint32_t kThreatGuid = 6890;

using Defend = KX_AI_Behaviour_LZM_Defend;

// Records each state request and hands it on to the real goal, so a test can tell a behaviour that
// asked for nothing from a goal that ignored what was asked.
class Goal : public KX_AI_LTG_Zovadazman {
public:
    using KX_AI_LTG_Zovadazman::KX_AI_LTG_Zovadazman;
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        KX_AI_LTG_Zovadazman::RequestStateChange(request);
    }
    void SetState(int32_t state) { m_iState = state; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

class ZovadazWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        KX_AI_LTG_Zovadazman::RegisterClasses();
        m_pxNPC = MakeNPC(kGuid, 14, {0, 0, 0});
        // The tests of the suicide read his health to see whether he died, so it has to start
        // above zero.
        m_pxNPC->SetHealth(100.0f);
        m_pxTeam->SetCharType(kGuid, 14);
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 5700;
        m_pxGoal = new Goal(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        m_pxThreat = MakeNPC(kThreatGuid, 4, {0, 0, 40}, false);
        m_pxThreat->SetHealth(100.0f);
    }
    void TearDown() override {
        // Behaviours go first, while their AI system still exists; the class tables are static and
        // are cleared at the end for the next test.
        m_pxAI->DeleteAllBehaviours();
        SquadWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_S_SUSPICIOUS);
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_LZM_DEFEND);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_ZOVADAZMAN, nullptr);
    }
    void See(const Tavik_Vector_3& position) {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, position);
    }
    static KX_AI_TM_SwitchState Message(const Tavik_Vector_3& position) {
        KX_AI_TM_SwitchState message;
        message.m_eState = KX_AI_STATE_DEFENDING;
        message.m_uTargetGuid = kThreatGuid;
        message.m_xPosition = position;
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        return message;
    }
    // The place of the first matching entry in the event log, or -1 if there is none. Comparing
    // two places tells which event came first.
    static std::ptrdiff_t IndexOf(const std::string& event) {
        const auto& events = entity_test::Events();
        const auto found = std::find(events.begin(), events.end(), event);
        return found == events.end() ? -1 : found - events.begin();
    }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_ServerActor_NPC* m_pxThreat = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
};

TEST_F(ZovadazWorld, ItIsAlwaysCrouchedAndFearsNeitherGrenadesNorFire) {
    // Cleared beforehand, so the crouch found below can only have been set by ApplyFlags.
    m_pxAI->GetCurrentAnimRequests().ClearAll();
    m_pxGoal->ApplyFlags();
    EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(KX_AI_LTG_Zovadazman::kAnimCrouched));
    EXPECT_FALSE(m_pxGoal->IsAfraidOfGrenades());
    EXPECT_FALSE(m_pxGoal->HasAirTank());
    EXPECT_FALSE(m_pxGoal->RunsAboutWhenBurning());
    EXPECT_TRUE(m_pxGoal->CanBeScrambled());
}

TEST_F(ZovadazWorld, InPanicAnyRequestMakesItSuspiciousButAScriptedOneIsTakenAsAsked) {
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_S_SUSPICIOUS>>(
        KX_AI_BEHAVIOUR_S_SUSPICIOUS, "suspicious");
    m_pxGoal->Update();
    KX_AI_TM_StateRequest request;
    // Asks for guard and gets suspicious: in panic the state named in the request does not count.
    request.m_eState = KX_AI_STATE_GUARD;
    request.m_uTargetGuid = kThreatGuid;
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_SCRAMBLED);
    m_pxGoal->RequestStateChange(request);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    // Scripted, an investigate request is not turned into suspicious: it has no such state.
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_SCRIPTED);
    // The same request object is used again with only the wanted state changed. A goal with no
    // investigating state leaves the scripted state as it is.
    request.m_eState = KX_AI_STATE_INVESTIGATE;
    m_pxGoal->RequestStateChange(request);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
}

TEST_F(ZovadazWorld, ItFiresWhenItSeesItsThreatAndPausesFiveToTenSeconds) {
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message({0, 0, 40});
    Defend defend(m_pxAI, &message);
    ASSERT_EQ(defend.GetState(), Defend::STATE_WAITING);
    // The constructor only sets up the waiting state; the first update sees the threat and fires
    // without any pause.
    defend.Update();
    EXPECT_EQ(defend.GetState(), Defend::STATE_FIRING) << "the first burst at once";
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), kThreatGuid);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetWeaponTargetPosition(), Tavik_Vector_3(0, 0, 40));
    defend.Update();
    EXPECT_EQ(defend.GetState(), Defend::STATE_FIRING) << "while the burst runs";
    // However the burst ends (here called off), the pause starts.
    m_pxAI->GetWeaponManager().AbortAllCommands();
    defend.Update();
    EXPECT_EQ(defend.GetState(), Defend::STATE_WAITING);
    // The pause is drawn anew from 5 s up to but not including 10 s.
    EXPECT_GE(defend.GetTimer(), 5.0f);
    EXPECT_LT(defend.GetTimer(), 10.0f);
}

TEST_F(ZovadazWorld, AShotMeantToMissLandsSevenAndAHalfToTwelveAndAHalfMetresOffOnEachAxis) {
    m_pxAI->GetTacticalSystem().SetShootToMissMode(1);
    // Checked first, because without the mode the shots would go straight at the target and the
    // ranges below would test nothing.
    ASSERT_TRUE(m_pxAI->GetTacticalSystem().GetShouldShootToMiss(kThreatGuid));
    // The offset is random, so 20 separate defences each fire their first burst to sample it.
    for (int round = 0; round < 20; ++round) {
        See({0, 0, 40});
        KX_AI_TM_SwitchState message = Message({0, 0, 40});
        Defend defend(m_pxAI, &message);
        defend.Update();
        const Tavik_Vector_3 aim = m_pxAI->GetWeaponManager().GetWeaponTargetPosition();
        // The offset may fall on either side, hence the absolute values; x is measured from 0 and
        // z from the target's 40. An aim of x = -9 and z = 49 passes, while the height must stay
        // as it was.
        EXPECT_GE(std::fabs(aim.x), 7.5f);
        EXPECT_LE(std::fabs(aim.x), 12.5f);
        EXPECT_GE(std::fabs(aim.z - 40.0f), 7.5f);
        EXPECT_LE(std::fabs(aim.z - 40.0f), 12.5f);
        EXPECT_FLOAT_EQ(aim.y, 0.0f);
    }
}

TEST_F(ZovadazWorld, FirstSeenWithinFifteenMetresItCountsDownWithoutABurstAndLeavingDoesNotStopIt) {
    // 10 m is inside the 15 m limit from the first sight on, so the countdown must win over the
    // burst that a visible threat would otherwise draw.
    m_pxThreat->SetPosition({0, 0, 10});
    See({0, 0, 10});
    KX_AI_TM_SwitchState message = Message({0, 0, 10});
    Defend defend(m_pxAI, &message);
    defend.Update();
    ASSERT_EQ(defend.GetState(), Defend::STATE_COUNTDOWN);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), Defend::kSpeechCountdown);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u) << "no burst";
    // The threat runs off and out of sight: the countdown goes on.
    m_pxThreat->SetPosition({0, 0, 60});
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    // Starts at one slice to count the update above, which began the countdown.
    float time = Slice();
    while (defend.GetState() == Defend::STATE_COUNTDOWN && time < 10.0f) {
        // Cleared before every update, so the animation has to be asked for again each time and
        // cannot be left over from an earlier one.
        m_pxAI->GetCurrentAnimRequests().ClearAll();
        defend.Update();
        time += Slice();
        // Asked only while still counting, as the update that sets off the blast need not request
        // the animation.
        if (defend.GetState() == Defend::STATE_COUNTDOWN) {
            EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(Defend::kAnimCountdown));
        }
    }
    EXPECT_EQ(defend.GetState(), Defend::STATE_EXPLODED);
    EXPECT_NEAR(time, 5.0f, Slice() + 1e-3f);
    EXPECT_TRUE(defend.IsFinished());
    EXPECT_TRUE(m_pxGoal->m_axRequests.empty()) << "a lost threat does not end a countdown";
    // The blast takes him with it.
    EXPECT_LE(m_pxNPC->GetHealth(), 0.0f);
}

// Here the behaviour runs inside the AI system's own update, unlike the tests that call it by
// hand. He dies while that update is still at work on his behaviour, so the order of events and
// the moment the slots are emptied both matter.
TEST_F(ZovadazWorld, InsideItsOwnUpdateTheSuicideSendsTheEffectThenTheBlastThenKillsItSparingItself) {
    new entity_test::TestClient(14, kGuid, "zovadaz");
    m_pxThreat->SetPosition({0, 0, 10});
    See({0, 0, 10});
    KX_AI_TM_SwitchState message = Message({0, 0, 10});
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_LZM_DEFEND, KX_AI_SLOT_0, &message);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    // Forgets what was logged during set-up, so the places found later belong to the suicide.
    entity_test::Events().clear();
    // Proves that he was alive when the loop began; with no health the loop would be skipped and
    // his death would mean nothing.
    const float healthBefore = m_pxNPC->GetHealth();
    for (int frame = 0; frame < 600 && m_pxNPC->GetHealth() > 0.0f; ++frame) {
        See({0, 0, 10});
        m_pxAI->Update(false);
        // No engine loop runs here, so the test moves the scaled clock on by one game step per
        // frame itself.
        Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
    }
    ASSERT_LE(m_pxNPC->GetHealth(), 0.0f);
    // The behaviour brings about his death from within its own Update. Deleting it at that moment
    // would destroy an object whose method is still running, so it must be gone only after the
    // system's update has come back.
    EXPECT_EQ(m_pxAI->GetBehaviour(0), nullptr) << "the slots are emptied once the update returned";
    const std::ptrdiff_t effect = IndexOf("client handler " + std::to_string(KX_Msg_GlobalPFX::kMessageID));
    const std::ptrdiff_t blast = IndexOf("client handler " + std::to_string(KX_Msg_ClientExplosion::kMessageID));
    // Both have to be found before they are compared: a missing effect would be -1 and would pass
    // as earlier than the blast.
    ASSERT_GE(effect, 0);
    ASSERT_GE(blast, 0);
    EXPECT_LT(effect, blast);
    EXPECT_GT(healthBefore, 0.0f);
    EXPECT_FLOAT_EQ(Defend::s_xSuicideExplosionDamage[1], 0.0f) << "no fire";
    EXPECT_FLOAT_EQ(Defend::s_xSuicideExplosionDamage[0], 5.0f);
    EXPECT_FLOAT_EQ(Defend::s_xSuicideExplosionDamage[4], 150.0f);
}

TEST_F(ZovadazWorld, ALostThreatThatRunsOffIsGivenUpAfterASecondButNotByAnInjuredMan) {
    for (const bool injured : {false, true}) {
        m_pxGoal->m_axRequests.clear();
        // The round before left the threat at (10, 0, 40), so it is put back to where the sighting
        // says it is.
        m_pxThreat->SetPosition({0, 0, 40});
        See({0, 0, 40});
        KX_AI_TM_SwitchState message = Message({0, 0, 40});
        Defend defend(m_pxAI, &message);
        m_pxAI->GetTacticalSystem().SetInjured(injured);
        defend.Update();
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        // Lets him notice the loss while the threat is still at its old place; the move that
        // follows is then what counts as running off.
        defend.Update();
        m_pxThreat->SetPosition({10, 0, 40});
        float time = 0.0f;
        // Three seconds is well past the one second of patience, so an injured man who is still
        // defending at the end has truly not given up.
        while (!defend.IsFinished() && time < 3.0f) {
            defend.Update();
            time += Slice();
        }
        if (injured) {
            EXPECT_FALSE(defend.IsFinished());
            EXPECT_TRUE(m_pxGoal->m_axRequests.empty());
        } else {
            EXPECT_TRUE(defend.IsFinished());
            // Two slices of tolerance: one for the update made before counting began, one because
            // giving up can only happen on an update.
            EXPECT_NEAR(time, 1.0f, 2.0f * Slice() + 1e-3f);
            ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
            EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, KX_AI_STATE_SUSPICIOUS);
        }
    }
}

}  // namespace KX_AI_Zovadazman_test_scope
}  // namespace
