// The shared combat widgets: threat details from a switch message or the best knowledge, refreshed by
// moves of at least a metre or by a team-mate's newer sighting; burst pacing with fire-now and melee;
// the compass vectors.
#include "game/ai/KX_AI_CodeWidgets.h"

#include <gtest/gtest.h>

#include "game/ai/KX_AI_Knowledge.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace {
namespace KX_AI_CodeWidgets_test_scope {

constexpr uint32_t kGuid = 6301;
constexpr uint32_t kThreat = 6390;

class Widgets : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_pxAI = MakeNPC(kGuid, 4, {0, 0, 0})->GetAISystem();
        Tavik_Timers::s_fLocalScaledTime = 50.0f;
    }
    KX_AI_Knowledge* Seen(const Tavik_Vector_3& position) {
        KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
        record->m_eOrigin = KX_AI_KNOWLEDGE_SEEN;
        record->m_uGuid = kThreat;
        record->m_xPosition = position;
        record->m_fThreat = KX_AI_Knowledge_System::s_fHighThreat;
        record->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
        m_pxAI->GetKnowledgeSystem().GetSeenList().AddToFront(record);
        return record;
    }
    bool Refresh() {
        return KX_AI_CodeWidgets::UpdateThreatDetails(m_pxAI, m_uGuid, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime);
    }

    KX_AI_System* m_pxAI = nullptr;
    uint32_t m_uGuid = 999;
    Tavik_Vector_3 m_xPosition;
    float m_fTime = 0.0f;
    bool m_bVisible = false;
    float m_fVisibleTime = 0.0f;
};

TEST_F(Widgets, DetailsFromTheMessageOrTheBestKnowledgeAndTheTeamIsTold) {
    EXPECT_FALSE(KX_AI_CodeWidgets::GetThreatDetails(m_pxAI, m_uGuid, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime,
                                                     nullptr));
    EXPECT_EQ(m_uGuid, 999u);
    KX_AI_TM_SwitchState message;
    message.m_uTargetGuid = kThreat;
    message.m_xPosition = {0, 0, 7};
    message.m_eAlertSource = 8;
    ASSERT_TRUE(KX_AI_CodeWidgets::GetThreatDetails(m_pxAI, m_uGuid, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime,
                                                    &message));
    EXPECT_EQ(m_uGuid, kThreat);
    EXPECT_FALSE(m_bVisible);
    EXPECT_EQ(m_pxTeam->GetMemberThreatGuid(kGuid), kThreat);
    ASSERT_NE(m_pxTeam->GetTPEntry(kThreat), nullptr);
    EXPECT_EQ(m_pxTeam->GetTPEntry(kThreat)->m_xPosition.z, 7.0f);

    Seen({0, 0, 9});
    ASSERT_TRUE(KX_AI_CodeWidgets::GetThreatDetails(m_pxAI, m_uGuid, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime,
                                                    nullptr));
    EXPECT_TRUE(m_bVisible);
    EXPECT_EQ(m_xPosition.z, 9.0f);
    EXPECT_EQ(m_fTime, 50.0f);
}

TEST_F(Widgets, AMoveUnderAMetreIsNoChangeAndAMetreIs) {
    KX_AI_Knowledge* const record = Seen({0, 0, 10});
    EXPECT_TRUE(Refresh());
    EXPECT_TRUE(m_bVisible);
    record->m_xPosition = {0, 0, 10.9f};
    EXPECT_FALSE(Refresh());
    EXPECT_EQ(m_xPosition.z, 10.0f);
    EXPECT_GT(m_fVisibleTime, 0.0f);
    record->m_xPosition = {0, 0, 11.0f};
    EXPECT_TRUE(Refresh());
    EXPECT_EQ(m_xPosition.z, 11.0f);
}

TEST_F(Widgets, LostFromSightTheThreatFollowsATeamMatesNewerEntry) {
    m_uGuid = kThreat;
    m_xPosition = {0, 0, 10};
    m_fTime = 40.0f;
    m_bVisible = true;
    m_fVisibleTime = 2.0f;
    m_pxTeam->AddTPEntry(kThreat, {0, 0, 10.5f}, 10);
    EXPECT_FALSE(Refresh());  // within a metre
    EXPECT_FALSE(m_bVisible);
    EXPECT_EQ(m_fVisibleTime, 0.0f);
    m_pxTeam->AddTPEntry(kThreat, {5, 0, 10}, 10);
    EXPECT_TRUE(Refresh());
    EXPECT_EQ(m_xPosition.x, 5.0f);
    EXPECT_FALSE(m_bVisible);
    // Not newer than what the NPC holds: kept.
    m_pxTeam->AddTPEntry(kThreat, {9, 0, 10}, 10);
    m_fTime = 60.0f;
    EXPECT_FALSE(Refresh());
    EXPECT_EQ(m_xPosition.x, 5.0f);
}

TEST_F(Widgets, FireNowShootsAtOnceButNotInMeleeAndAnInterruptedBurstIsNoEnd) {
    m_pxAI->GetWeaponManager().Update();  // takes up the NPC's weapon, if it has one
    KX_AI_CodeWidgets::ShootingState state = KX_AI_CodeWidgets::SHOOTING_NOT_STARTED;
    float burstPause = 5.0f;
    float meleePause = 0.0f;
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, false, false,
                                                     true, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
    // Fire-now with melee: a blow instead, and the pause runs.
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, true, true, true,
                                                     true));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
    EXPECT_GT(meleePause, 0.0f);
    meleePause = 0.0f;
    m_pxAI->GetWeaponManager().AbortAllCommands();
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, false, false,
                                                     true, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_BURST);
    // Keep-firing gone: the burst is stopped, which is not a burst that ran out.
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, true, false,
                                                     false, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
    EXPECT_EQ(burstPause, m_pxAI->GetWeaponManager().GetBurstPauseTime());
}

TEST_F(Widgets, PausingWithoutBothPermissionsHoldsThePauseAtZero) {
    KX_AI_CodeWidgets::ShootingState state = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    float burstPause = 3.0f;
    float meleePause = 0.0f;
    KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, true, false, false, false);
    EXPECT_EQ(burstPause, 0.0f);
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
}

TEST(CodeWidgets, CompassPointsBeyondSevenArePointZero) {
    EXPECT_EQ(KX_AI_CodeWidgets::GetVectorFromCompassPoint(9), Tavik_Vector_3(0, 0, 1));
    EXPECT_EQ(KX_AI_CodeWidgets::GetVectorFromCompassPoint(3), Tavik_Vector_3(0.707f, 0, -0.707f));
}

}  // namespace KX_AI_CodeWidgets_test_scope
}  // namespace
