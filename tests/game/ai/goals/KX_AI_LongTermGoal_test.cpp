/*
 * Exercises how an NPC's AI system chooses, stacks, saves and rebuilds its long-term goals. The
 * fixture registers goal classes for two types and creates one NPC. Goals then reach it one at a
 * time or through a template, and the most recently added one is the active goal. Some tests drive
 * a goal list directly, to check ownership and block use. Goal class registrations and templates
 * are static state, so each test must leave them empty for the next.
 */
#include <gtest/gtest.h>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/goals/KX_AI_LTG_Default.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace {
namespace KX_AI_LongTermGoal_test_scope {

using ai_test::AIWorld;
using ai_test::Log;
using ai_test::RecordingGoal;

// RespawnAI takes no template argument and relies on the hash stored on the NPC, so tests that
// respawn from a template give the NPC this same value.
constexpr uint32_t kTemplateHash = 0xBEEF;

// Goal classes for two types, named by the type they were built for.
KX_AI_LongTermGoal* MakeTypeGoal(KX_AI_System* owner, KX_AI_LTG_TYPE type) {
    return new RecordingGoal(owner, type, "type " + std::to_string(type));
}

class Goals : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_INFANTRYMAN, &MakeTypeGoal);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_SERGEANT, &MakeTypeGoal);
        m_pxNPC = MakeNPC(5301);
        m_pxAI = m_pxNPC->GetAISystem();
    }
    void TearDown() override {
        // The registrations are static and would outlive the fixture; setting them to null stops
        // later tests from getting recording goals for these types.
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_INFANTRYMAN, nullptr);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_SERGEANT, nullptr);
        KX_AI_NPCTemplate_System::Shutdown();
        AIWorld::TearDown();
    }
    // The stored count is separate from the list so that a test can make the two disagree. The
    // reference points into the static template array, so it must not be used after Shutdown.
    static KX_AI_NPCTemplate& OneTemplate(uint32_t storedCount, std::vector<int32_t> types) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(KX_AI_NPCTemplate_System::AllocateSpace(1));
        KX_AI_NPCTemplate& npcTemplate = KX_AI_NPCTemplate_System::s_pxTemplates[0];
        npcTemplate.SetNameHash(kTemplateHash);
        npcTemplate.SetCharType(11);
        npcTemplate.SetSightRange(20.0f);
        npcTemplate.SetHearingRange(30.0f);
        npcTemplate.SetVisionFOV(90.0f);
        npcTemplate.SetTouchIgnoresDamage(true);
        npcTemplate.SetGoals(storedCount, types.data(), static_cast<uint32_t>(types.size()));
        return npcTemplate;
    }
    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
};

TEST_F(Goals, TypesWithoutAClassGetTheDefaultGoalWhichReadsType10) {
    // The values are cast without a check, -1 included; an unknown type still leaves the NPC with
    // a goal to run.
    for (int32_t type : {4, 10, 14, 21, -1}) {
        m_pxAI->AddLongTermGoal(static_cast<KX_AI_LTG_TYPE>(type));
        ASSERT_NE(m_pxAI->GetActiveGoal(), nullptr);
        EXPECT_EQ(m_pxAI->GetActiveGoal()->GetType(), KX_AI_LTG_DEFAULT) << type;
        EXPECT_FALSE(m_pxAI->GetActiveGoal()->Update()) << type;
    }
    m_pxAI->AddLongTermGoal(KX_AI_LTG_SERGEANT);
    EXPECT_EQ(m_pxAI->GetActiveGoal()->GetType(), KX_AI_LTG_SERGEANT);
}

TEST_F(Goals, TheLastAddedIsActiveAndRemovalUncoversThePrevious) {
    KX_AI_LTG_List list;
    auto* first = new RecordingGoal(m_pxAI, KX_AI_LTG_INFANTRYMAN, "first");
    auto* second = new RecordingGoal(m_pxAI, KX_AI_LTG_INFANTRYMAN, "second");
    auto* third = new RecordingGoal(m_pxAI, KX_AI_LTG_INFANTRYMAN, "third");
    for (KX_AI_LongTermGoal* goal : {static_cast<KX_AI_LongTermGoal*>(first), static_cast<KX_AI_LongTermGoal*>(second),
                                     static_cast<KX_AI_LongTermGoal*>(third)}) {
        ASSERT_TRUE(list.AddToList(goal));
    }
    EXPECT_EQ(list.GetHead(), third);
    EXPECT_EQ(list.CountGoals(), 3u);
    // One block cannot hold all three goals, so this list also covers removal across a block
    // boundary.
    EXPECT_EQ(list.CountBlocks(), 2u);
    list.RemoveHead();
    EXPECT_EQ(list.GetHead(), second);
    EXPECT_EQ(Log(), (std::vector<std::string>{"third destroyed"}));
    list.RemoveHead();
    list.RemoveHead();
    // Three removals have already emptied the list; this fourth must do nothing on an empty one.
    list.RemoveHead();
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.CountBlocks(), 0u);
}

TEST_F(Goals, PushingAndPoppingNeverKeepsAnUnusedBlock) {
    KX_AI_LTG_List list;
    // Repeated on the same list, so a block left over from one round would show up in the next.
    for (int round = 0; round < 5; ++round) {
        list.AddToList(new KX_AI_LTG_Default(m_pxAI));
        list.AddToList(new KX_AI_LTG_Default(m_pxAI));
        list.AddToList(new KX_AI_LTG_Default(m_pxAI));
        list.RemoveHead();
        EXPECT_LE(list.CountBlocks(), 2u);
        list.RemoveHead();
        EXPECT_EQ(list.CountBlocks(), 1u);
        list.RemoveHead();
        EXPECT_EQ(list.CountBlocks(), 0u);
    }
}

// Goals are added in template order, so SERGEANT, the last, ends on top. The backup is held top
// first: SERGEANT, INFANTRYMAN. Adding them again in that order puts INFANTRYMAN on top, which is
// the active goal after the respawn.
TEST_F(Goals, TemplateGoalsLastIsActiveAtSetUpAndFirstAfterRespawn) {
    const KX_AI_NPCTemplate& npcTemplate = OneTemplate(2, {KX_AI_LTG_INFANTRYMAN, KX_AI_LTG_SERGEANT});
    m_pxNPC->SetTemplateHash(kTemplateHash);
    m_pxAI->InitialiseFromTemplate(&npcTemplate);
    EXPECT_EQ(m_pxAI->GetActiveGoal()->GetType(), KX_AI_LTG_SERGEANT);
    EXPECT_EQ(m_pxAI->GetGoalList().CountGoals(), 2u);
    ASSERT_EQ(m_pxAI->GetGoalBackupCount(), 2u);
    EXPECT_EQ(m_pxAI->GetGoalBackup()[0], KX_AI_LTG_SERGEANT);
    EXPECT_EQ(m_pxAI->GetGoalBackup()[1], KX_AI_LTG_INFANTRYMAN);
    // The sight range is held squared: 20 becomes 400.
    EXPECT_EQ(m_pxAI->GetKnowledgeSystem().GetSightRangeSq(), 400.0f);
    EXPECT_EQ(m_pxAI->GetKnowledgeSystem().GetHearingFactor(), 2.0f);
    EXPECT_FLOAT_EQ(m_pxAI->GetKnowledgeSystem().GetVision().GetFieldOfView(), 90.0f * KX_AI_Vision::kDegreesToRadians);
    EXPECT_TRUE(m_pxAI->GetKnowledgeSystem().GetTouchIgnoresDamage());

    m_pxAI->RespawnAI();
    EXPECT_EQ(m_pxAI->GetActiveGoal()->GetType(), KX_AI_LTG_INFANTRYMAN);
    EXPECT_EQ(m_pxAI->GetGoalList().CountGoals(), 2u);
}

TEST_F(Goals, ATemplateWithoutGoalsGivesTheDefaultGoal) {
    m_pxAI->InitialiseFromTemplate(&OneTemplate(0, {}));
    ASSERT_NE(m_pxAI->GetActiveGoal(), nullptr);
    EXPECT_EQ(m_pxAI->GetActiveGoal()->GetType(), KX_AI_LTG_DEFAULT);
    EXPECT_EQ(m_pxAI->GetGoalList().CountGoals(), 1u);
    // The fallback goal is not written to the backup; only goals named by the template are.
    EXPECT_EQ(m_pxAI->GetGoalBackupCount(), 0u);
}

TEST_F(Goals, ADamagedGoalCountBuildsNoMoreThanEightGoals) {
    // The count claims over four billion goals while the list has eight entries. Repeated types
    // are not merged: each entry builds its own goal.
    m_pxAI->InitialiseFromTemplate(&OneTemplate(0xFFFFFFFFu, {0, 5, 0, 5, 0, 5, 0, 5}));
    EXPECT_EQ(m_pxAI->GetGoalList().CountGoals(), 8u);
    EXPECT_EQ(m_pxAI->GetGoalBackupCount(), 8u);
    m_pxNPC->SetTemplateHash(kTemplateHash);
    m_pxAI->RespawnAI();
    EXPECT_EQ(m_pxAI->GetGoalList().CountGoals(), 8u);
}

TEST_F(Goals, SetUpFromATemplateEmptiesTheSlotsBeforeTheGoalsGo) {
    PushGoal(*m_pxAI, "old");
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, nullptr);
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_0, nullptr);
    // Drops whatever the setup logged, so that only the destruction order remains to compare.
    Log().clear();
    m_pxAI->InitialiseFromTemplate(&OneTemplate(1, {KX_AI_LTG_SERGEANT}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"X destroyed", "A destroyed", "old destroyed"}));
    EXPECT_EQ(m_pxAI->GetBehaviour(0), nullptr);
}

TEST_F(Goals, RespawnWithoutATemplateChangesNothing) {
    PushGoal(*m_pxAI, "kept");
    // No template carries this hash, so the respawn must stop before it removes the goal already
    // there.
    m_pxNPC->SetTemplateHash(0x5555);
    m_pxAI->RespawnAI();
    EXPECT_EQ(m_pxAI->GetGoalList().CountGoals(), 1u);
    EXPECT_TRUE(Log().empty());
}

TEST(GoalBase, ItsSaveBlockIsTheVersionWord) {
    // A null owner is enough here, since saving and loading the base block need nothing from the
    // AI system.
    KX_AI_LTG_Default goal(nullptr);
    uint8_t bytes[4] = {};
    Tavik_DataWriter writer(bytes, 4);
    EXPECT_TRUE(goal.FillInChunkBuffer(writer));
    // The version is a 32-bit word with its high byte first, so version 4 shows in the last byte.
    EXPECT_EQ(bytes[3], 4);
    Tavik_DataReader reader(bytes, 4);
    EXPECT_TRUE(goal.InitialiseFromChunkBuffer(reader));
    Tavik_DataReader shortReader(bytes, 3);
    EXPECT_FALSE(goal.InitialiseFromChunkBuffer(shortReader));
}

}  // namespace KX_AI_LongTermGoal_test_scope
}  // namespace
