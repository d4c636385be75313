// Divuro: the goal's coverpoint list, its save part and its survival of a template change; the
// behaviour's hide, rise, aim and burst, the relocate-or-hide when too little time is left to aim, the
// walk back to a single coverpoint and the end with none.
#include "game/ai/goals/KX_AI_Behaviour_Divuro.h"
#include "game/ai/goals/KX_AI_LTG_Divuro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Divuro_test_scope {

constexpr uint32_t kGuid = 6701;

using Divuro = KX_AI_Behaviour_Divuro;

// Each test starts with one NPC at the origin that has the goal in its list, two low coverpoints
// at (0, 0, 2) and (4, 0, 2), and a player 20 m away as the threat. The coverpoints exist in the
// world but not yet in the goal's list. A test adds the ones it wants before it constructs the
// behaviour, because the constructor already decides where to walk, or that there is nowhere to
// go.
class DivuroWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        KX_AI_LTG_Divuro::RegisterClasses();
        KX_AI_Location_System::Shutdown();
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(2, 2));
        for (int index = 0; index < 2; ++index) {
            KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[index];
            point.m_iAllegianceGroup = 6;
            point.m_ucEnabled = 1;
            point.m_ucLowCover = 1;
            point.m_xPosition = {static_cast<float>(4 * index), 0, 2};
        }
        m_pxNPC = MakeNPC(kGuid, 35, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxGoal = new KX_AI_LTG_Divuro(m_pxAI);
        // Exposure 6 s, hiding 0.5 s, aiming 2 s. Once more than about 4 s of exposure are used,
        // too little is left to aim, so the tests let him be seen at 3.0 s and at 4.5 s.
        m_pxGoal->SetTimes(6.0f, 0.5f, 2.0f);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        // The behaviour takes its target from this fixed guid, so the player has to be created
        // under it.
        KX_ServerActor_Player::Create(Divuro::kThreatGuid, {0, 0, 20}, Tavik_Matrix_3x3(), false);
        // What reaches the NPC's client half is logged under this name, which gives the event
        // texts that Count() looks for.
        new entity_test::TestClient(35, kGuid, "divuro");
    }
    void TearDown() override {
        // The behaviours go first, while the AI system and the coverpoints they work with still
        // exist. The class registrations are taken back last, so that they do not carry over into
        // other tests.
        m_pxAI->DeleteAllBehaviours();
        KX_AI_Location_System::Shutdown();
        KX_AI_NPCTemplate_System::Shutdown();
        SquadWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_DIVURO);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_DIVURO, nullptr);
    }
    void PlayerSeen(bool seen) { ai_test::KnowledgeAnswers::Get().m_usRecordClass = seen ? 0x8000 : 0; }
    // Up out of cover after the walk there and the hide time.
    void RiseUp(Divuro& divuro) {
        // With the walk gone from its slot, the next update takes him as arrived although the NPC
        // has not moved. A failed ASSERT in here leaves this helper and not the calling test.
        m_pxAI->DeleteAction(KX_AI_SLOT_0);
        divuro.Update();
        ASSERT_EQ(divuro.GetState(), Divuro::STATE_HIDDEN);
        // The step limit turns a behaviour that never rises into a failed assertion instead of an
        // endless loop.
        for (int step = 0; step < 200 && divuro.GetState() == Divuro::STATE_HIDDEN; ++step) {
            divuro.Update();
        }
        ASSERT_EQ(divuro.GetState(), Divuro::STATE_SEARCHING);
    }
    // Updates while searching until the exposure timer reaches the time.
    void StayUpUntil(Divuro& divuro, float exposure) {
        // Stops one slice short, so that the caller's next update is the one that reaches the
        // exposure asked for. With a slice of 0.25 s and 3.0 s asked for, the loop ends at 2.75 s.
        // It also ends if he stops searching on his own.
        while (divuro.GetState() == Divuro::STATE_SEARCHING && divuro.GetExposureTimer() + Slice() < exposure) {
            divuro.Update();
        }
    }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
    static size_t Count(const std::string& event) {
        return static_cast<size_t>(std::count(entity_test::Events().begin(), entity_test::Events().end(), event));
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    KX_AI_LTG_Divuro* m_pxGoal = nullptr;
};

// About 3 s of the 6 s exposure are left when he is seen, more than the 2 s aiming needs, so he
// may aim.
TEST_F(DivuroWorld, SeenWithTimeToAimHeAimsSendsTheAimPointAndFiresAfterTheAimTime) {
    m_pxGoal->AddSpecificCoverpoint(0);
    m_pxGoal->AddSpecificCoverpoint(1);
    Divuro divuro(m_pxAI, nullptr);
    ASSERT_EQ(divuro.GetState(), Divuro::STATE_MOVING);
    RiseUp(divuro);
    StayUpUntil(divuro, 3.0f);
    ASSERT_EQ(divuro.GetState(), Divuro::STATE_SEARCHING) << "unseen, he only searches";
    PlayerSeen(true);
    divuro.Update();
    ASSERT_EQ(divuro.GetState(), Divuro::STATE_AIMING);
    EXPECT_EQ(Count("divuro got 32910"), 1u) << "the aim point to his client half";
    float aimed = 0.0f;
    while (divuro.GetState() == Divuro::STATE_AIMING && aimed < 5.0f) {
        divuro.Update();
        aimed += Slice();
    }
    EXPECT_EQ(divuro.GetState(), Divuro::STATE_FIRING);
    // Time passes in whole slices, so the change to firing can come up to one slice away from the
    // 2 s.
    EXPECT_NEAR(aimed, 2.0f, Slice() + 1e-3f);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), Divuro::kThreatGuid);
}

// Seen at about 4.5 s, he has 1.5 s of exposure left, less than the 2 s aiming needs.
TEST_F(DivuroWorld, SeenTooLateToAimHeRelocatesOrHides) {
    m_pxGoal->AddSpecificCoverpoint(0);
    m_pxGoal->AddSpecificCoverpoint(1);
    Divuro divuro(m_pxAI, nullptr);
    RiseUp(divuro);
    StayUpUntil(divuro, 4.5f);
    PlayerSeen(true);
    divuro.Update();
    // Either way of breaking off is accepted. Both must set the hide timer back to the full 0.5 s
    // and send no aim point.
    EXPECT_TRUE(divuro.GetState() == Divuro::STATE_HIDDEN || divuro.GetState() == Divuro::STATE_MOVING)
        << divuro.GetState();
    EXPECT_FLOAT_EQ(divuro.GetHideTimer(), 0.5f);
    EXPECT_EQ(Count("divuro got 32910"), 0u);
}

TEST_F(DivuroWorld, WithOneCoverpointHeWalksBackToItAndWithNoneHeIsDone) {
    {
        Divuro none(m_pxAI, nullptr);
        // An empty list ends the behaviour in its constructor, before any update.
        EXPECT_TRUE(none.IsFinished());
    }
    m_pxGoal->AddSpecificCoverpoint(1);
    Divuro divuro(m_pxAI, nullptr);
    ASSERT_EQ(divuro.GetState(), Divuro::STATE_MOVING);
    // This is the position in the goal's list, not the coverpoint's number: coverpoint 1 is the
    // first and sole entry, so the index is 0.
    EXPECT_EQ(divuro.GetCurrentIndex(), 0);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_GET_TO_POINT);
    // Out of time up there, a relocation walks back to the same coverpoint.
    RiseUp(divuro);
    // The player is never seen here, so the 6 s of exposure run out while he searches.
    for (int step = 0; step < 2000 && divuro.GetState() == Divuro::STATE_SEARCHING; ++step) {
        divuro.Update();
    }
    EXPECT_FALSE(divuro.IsFinished());
    EXPECT_EQ(divuro.GetCurrentIndex(), 0);
}

TEST_F(DivuroWorld, TheSavePartReadsVersionsZeroOneAndLaterAndRefusesCountsTheDataCannotHold) {
    // The world has just two coverpoints. Numbers 7 and 9 are still saved and restored, since the
    // list holds bare indices that are not looked up here.
    m_pxGoal->AddSpecificCoverpoint(7);
    m_pxGoal->AddSpecificCoverpoint(9);
    std::vector<uint8_t> bytes(m_pxGoal->GetChunkBufferSize());
    // Three header words (12 bytes), two indices (8) and three times (12) make 32.
    ASSERT_EQ(bytes.size(), 32u);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(m_pxGoal->FillInChunkBuffer(writer));
    KX_AI_LTG_Divuro restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    ASSERT_EQ(restored.GetCoverpointCount(), 2);
    EXPECT_EQ(restored.GetCoverpoint(1), 9u);
    EXPECT_FLOAT_EQ(restored.GetExposureTime(), 6.0f);
    EXPECT_FLOAT_EQ(restored.GetAimTime(), 2.0f);

    // A later version is read as the first one with the times.
    std::vector<uint8_t> later = bytes;
    // Byte 7 is the last byte of the second word, the version. Count, indices and times stay as
    // they were written.
    later[7] = 2;
    KX_AI_LTG_Divuro fromLater(m_pxAI);
    Tavik_DataReader laterReader(later.data(), static_cast<uint32_t>(later.size()));
    ASSERT_TRUE(fromLater.InitialiseFromChunkBuffer(laterReader));
    ASSERT_EQ(fromLater.GetCoverpointCount(), 2);
    EXPECT_EQ(fromLater.GetCoverpoint(1), 9u);
    EXPECT_FLOAT_EQ(fromLater.GetExposureTime(), 6.0f);

    // The count is what the block claims, while indices is how many numbers really follow it. The
    // refused rows claim 3 with one present, and -1.
    struct Case {
        const char* name;
        uint32_t version;
        int32_t count;
        uint32_t indices;
        bool accepted;
    };
    for (const Case& row : {Case{"version 0", 0, 1, 1, true}, Case{"count past the data", 0, 3, 1, false},
                            Case{"negative count", 0, -1, 1, false}}) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> block(12 + 4 * row.indices);
        Tavik_DataWriter blockWriter(block.data(), static_cast<uint32_t>(block.size()));
        blockWriter.WriteU32(4);
        blockWriter.WriteU32(row.version);
        blockWriter.WriteS32(row.count);
        for (uint32_t index = 0; index < row.indices; ++index) {
            blockWriter.WriteU32(5);
        }
        KX_AI_LTG_Divuro goal(m_pxAI);
        // Times and list are filled beforehand, so that the checks below can tell kept values from
        // ones that were read.
        goal.SetTimes(1.0f, 2.0f, 3.0f);
        goal.AddSpecificCoverpoint(8);
        Tavik_DataReader blockReader(block.data(), static_cast<uint32_t>(block.size()));
        EXPECT_EQ(goal.InitialiseFromChunkBuffer(blockReader), row.accepted);
        EXPECT_FLOAT_EQ(goal.GetHideTime(), 2.0f) << "version 0 keeps the times";
        // One entry in every row: an accepted list replaces the old one instead of being added to
        // it.
        ASSERT_EQ(goal.GetCoverpointCount(), 1);
        EXPECT_EQ(goal.GetCoverpoint(0), row.accepted ? 5u : 8u) << "a refused list leaves the old one";
    }
}

TEST_F(DivuroWorld, ATemplateChangeKeepsHisCoverpoints) {
    m_pxAI->GetGoalList().RemoveAll();
    auto* const goal = new KX_AI_LTG_Divuro(m_pxAI);
    goal->AddSpecificCoverpoint(1);
    // Added in the order 1, 0, so that a rebuilt list in sorted order would fail the checks below.
    goal->AddSpecificCoverpoint(0);
    m_pxAI->GetGoalList().AddToList(goal);
    ASSERT_TRUE(KX_AI_NPCTemplate_System::AllocateSpace(1));
    KX_AI_NPCTemplate& npcTemplate = KX_AI_NPCTemplate_System::s_pxTemplates[0];
    const int32_t types[] = {KX_AI_LTG_DIVURO};
    npcTemplate.SetGoals(1, types, 1);
    m_pxAI->InitialiseFromTemplate(&npcTemplate);
    // The goal is fetched again from the AI system, since the template change rebuilds the goals
    // and the earlier pointer must not be relied on.
    const auto* const rebuilt = dynamic_cast<const KX_AI_LTG_Divuro*>(m_pxAI->GetActiveGoal());
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_EQ(rebuilt->GetCoverpointCount(), 2);
    EXPECT_EQ(rebuilt->GetCoverpoint(0), 1u);
    EXPECT_EQ(rebuilt->GetCoverpoint(1), 0u);
}

}  // namespace KX_AI_Divuro_test_scope
}  // namespace
