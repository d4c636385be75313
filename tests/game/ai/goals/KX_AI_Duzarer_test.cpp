// The Duzarer: who it turns on, its guard point held while grazing and freed when it attacks, wandering
// on when every point is taken, the bite that lands 0.35 s after it starts, and the return to grazing
// after a scripted walk.
#include "game/ai/goals/KX_AI_Behaviour_Duzarer_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_Duzarer_Graze.h"
#include "game/ai/goals/KX_AI_LTG_Duzarer.h"

#include <gtest/gtest.h>

#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Duzarer_test_scope {

constexpr uint32_t kGuid = 6601;
constexpr uint32_t kZoneGuid = 6650;
// Stands for whoever did the hurting. Only the bite test puts an actor behind this guid; elsewhere
// it exists just as a knowledge record.
constexpr uint32_t kAttackerGuid = 6690;

using Graze = KX_AI_Behaviour_Duzarer_Graze;
using Bite = KX_AI_Behaviour_Duzarer_AttackEnemies;

// Sets up one Duzarer at the origin, without a team, and a guard zone with points 8 m and 4 m
// away. The goal chooses between grazing and attacking in its Update(), and the tests steer it
// through the knowledge records it finds there.
class DuzarerWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        KX_AI_LTG_Duzarer::RegisterClasses();
        m_pxZone = new KX_ServerEntity_AI_GuardZone(kZoneGuid);
        m_pxZone->AddPoint({0, 0, 8}, {0, 0, 1}, 5.0f, 1.0f);
        m_pxZone->AddPoint({0, 0, 4}, {0, 0, 1}, 5.0f, 1.0f);
        // Duzarers need no team.
        m_pxNPC = MakeNPC(kGuid, 22, {0, 0, 0}, false);
        m_pxAI = m_pxNPC->GetAISystem();
        // Grazing finds its points through this guid, so it is set before the goal first updates.
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = kZoneGuid;
        m_pxGoal = new KX_AI_LTG_Duzarer(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
    }
    void TearDown() override {
        // Behaviours are deleted while the NPC and the zone still exist, because a grazing one may
        // hold a guard point that it frees when it ends.
        m_pxAI->DeleteAllBehaviours();
        SquadWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_DUZARER_ATTACK_ENEMIES);
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_DUZARER_GRAZE);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_DUZARER, nullptr);
    }
    // Leaves exactly one felt record, so that an earlier attacker cannot influence the next
    // update. The classification written into it is what tells the goal whether an NPC or a player
    // did the hurting.
    KX_AI_Knowledge* Hurt(uint16_t classification) {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        KX_AI_Knowledge* const record = Know(*m_pxAI, KX_AI_KNOWLEDGE_FELT, kAttackerGuid, {0, 0, 6});
        record->m_usClassification = classification;
        return record;
    }
    // Null when slot 0 holds another behaviour, such as the attack, so callers check it before
    // use.
    Graze* Grazing() const { return dynamic_cast<Graze*>(m_pxAI->GetBehaviour(0)); }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

    KX_ServerEntity_AI_GuardZone* m_pxZone = nullptr;
    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    KX_AI_LTG_Duzarer* m_pxGoal = nullptr;
};

TEST_F(DuzarerWorld, HurtByAnNPCItGrazesOnButAPlayersHitMakesPlayersItsEnemies) {
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_GRAZING);
    ASSERT_NE(Grazing(), nullptr);
    EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsAlerted());

    Hurt(KX_ServerActor_NPC::kClassification);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_GRAZING);

    Hurt(KX_ServerActor_Player::kClassification);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_ATTACKING);
    // The hit changes the standing of the whole player group, not just that of the one attacker.
    EXPECT_EQ(m_pxAI->GetTacticalSystem().GetAllegianceLevelOfGroup(KX_AI_LTG_Duzarer::kPlayerGroup), 0);
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_DUZARER_ATTACK_ENEMIES);

    // With no threat to be had the attack ends and it grazes again.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    // The order matters: the attack's own update finds no threat and finishes, and only then can
    // the goal's update see that and start grazing again.
    m_pxAI->GetBehaviour(0)->Update();
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_GRAZING);
    EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsAlerted());
}

TEST_F(DuzarerWorld, ItsGuardPointIsHeldWhileGrazingAndFreedWhenItAttacks) {
    m_pxGoal->Update();
    Graze* const graze = Grazing();
    ASSERT_NE(graze, nullptr);
    // The state is forced, so that the test need not wait for the grazing behaviour to choose a
    // walk by itself.
    graze->SwitchToState(Graze::STATE_WALKING_TO_POINT);
    ASSERT_NE(graze->GetOccupiedPoint(), nullptr);
    EXPECT_EQ(graze->GetOccupiedPoint()->m_xPosition, Tavik_Vector_3(0, 0, 4)) << "the nearest free point";
    EXPECT_TRUE(graze->GetOccupiedPoint()->m_bOccupied);
    graze->SwitchToState(Graze::STATE_GRAZING);
    // The grazing time varies, so the test checks its bounds of 10 to 15 s and not one value.
    EXPECT_GE(graze->GetTimer(), 10.0f);
    EXPECT_LE(graze->GetTimer(), 15.0f);
    // The point belongs to the zone and outlives the grazing behaviour, which the attack replaces.
    // After that, graze must not be used, but this pointer still may.
    const KX_AI_GuardPoint* const point = graze->GetOccupiedPoint();
    ASSERT_NE(point, nullptr);

    Hurt(KX_ServerActor_Player::kClassification);
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_ATTACKING);
    EXPECT_FALSE(point->m_bOccupied) << "free again for another Duzarer";
}

TEST_F(DuzarerWorld, WithEveryPointTakenItWandersOn) {
    for (KX_AI_GuardPoint* point = m_pxZone->GetFirstPoint(); point != nullptr; point = point->m_pxNext) {
        m_pxZone->SetPointOccupied(point);
    }
    m_pxGoal->Update();
    Graze* const graze = Grazing();
    ASSERT_NE(graze, nullptr);
    graze->SwitchToState(Graze::STATE_WALKING_TO_POINT);
    // No update runs in between: the switch itself finds no free point and passes straight on to
    // wandering, with a walk already in the action slot.
    EXPECT_EQ(graze->GetState(), Graze::STATE_WANDERING);
    EXPECT_EQ(graze->GetOccupiedPoint(), nullptr);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_GET_TO_POINT);
}

TEST_F(DuzarerWorld, TheBiteLands035sAfterItStartsThoughTheTargetSteppedBack) {
    KX_ServerActor_NPC* const prey = MakeNPC(kAttackerGuid, 4, {0, 0, 1.0f}, false);
    prey->SetHealth(100.0f);
    // With the other records gone, the prey is the one threat the bite can choose. It gets no
    // switch message and takes its target from knowledge.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kAttackerGuid, prey->GetPosition());
    Bite bite(m_pxAI, nullptr);
    bite.Update();
    ASSERT_EQ(bite.GetThreatGuid(), kAttackerGuid);
    ASSERT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(Bite::kAnimBite));
    // The hit delay counts in game time per update, not in AI time slices.
    const float step = Tavik_Timers::s_fGameTime;
    EXPECT_FLOAT_EQ(bite.GetHitDelay(), Bite::kHitDelay - step) << "the delay runs from the update that starts it";
    // The target steps back out of reach at once.
    prey->SetPosition({0, 0, 2.9f});
    // Starts at one step because the update above has already used one. With a step of 0.1 s the
    // delay of 0.35 s runs out in the fourth update, at 0.4 s, which is within the one step
    // allowed below.
    float time = step;
    while (prey->GetHealth() == 100.0f && time < 1.0f) {
        bite.Update();
        time += step;
    }
    // The loop stops at the first loss of health, so this is the damage of a single bite.
    EXPECT_FLOAT_EQ(prey->GetHealth(), 100.0f - Bite::kBiteDamage);
    EXPECT_NEAR(time, Bite::kHitDelay, step + 1e-4f);
}

TEST_F(DuzarerWorld, AScriptedWalkEndingInArrivalActionSevenReturnsItToGrazingWithoutATeam) {
    m_pxGoal->Update();
    Tavik_Message order;
    // An empty message is enough here, as just the goal's change to its scripted state is tested,
    // not the walk.
    m_pxGoal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, &order);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_SCRIPTED);
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
    // Another arrival action leaves the goal scripted, so arriving does not by itself end the
    // script.
    m_pxGoal->ProcessArrivalAction(3);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_SCRIPTED);
    m_pxGoal->ProcessArrivalAction(KX_AI_LTG_Duzarer::kArrivalActionGraze);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Duzarer::STATE_GRAZING);
    // The arrival is used up by the return to grazing, so it cannot act again on a later update.
    EXPECT_FALSE(m_pxGoal->HasArrived());
    EXPECT_NE(Grazing(), nullptr);
}

}  // namespace KX_AI_Duzarer_test_scope
}  // namespace
