// The shared combat widgets and the team's member queries: compass vectors, threat tracking (the one
// metre rule, a team-mate's newer sighting), the shoot state's fire-now and melee rules, centroids,
// nearest attackers, covering fire, free compass points and the decoy's attraction.
#include "game/ai/KX_AI_CodeWidgets.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Tavik_Camera.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace {
namespace KX_AI_CodeWidgets_test_scope {

using ai_test::AIWorld;

// The points lie in the xz plane with north at +z and west at -x, so south-east is +x and -z. The
// diagonal is expected with the rounded 0.707f, which makes that vector slightly shorter than 1.
// The value 9 is cast in to stand for an index outside the enumeration and must come back as
// north.
TEST(CodeWidgets, CompassVectorsAndAnOutOfRangePointGivesNorth) {
    EXPECT_EQ(KX_AI_CodeWidgets::GetVectorFromCompassPoint(KX_AI_COMPASS_SE), Tavik_Vector_3(0.707f, 0, -0.707f));
    EXPECT_EQ(KX_AI_CodeWidgets::GetVectorFromCompassPoint(KX_AI_COMPASS_W), Tavik_Vector_3(-1, 0, 0));
    EXPECT_EQ(KX_AI_CodeWidgets::GetVectorFromCompassPoint(KX_AI_COMPASS_N), Tavik_Vector_3(0, 0, 1));
    EXPECT_EQ(KX_AI_CodeWidgets::GetVectorFromCompassPoint(static_cast<KX_AI_CompassPoints>(9)), Tavik_Vector_3(0, 0, 1));
}

// One NPC at the origin, plus fields that the threat calls take by reference. They carry the held
// threat from one call to the next, so the order of calls inside a test matters: an update is
// judged against what the previous call left here.
class Widgets : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_pxNPC = MakeNPC(10, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
    }
    // Plants a record straight into the NPC's knowledge, stamped with the current time. Seen
    // records go to the seen list and records of other origins to the heard list. The returned
    // pointer is the listed record itself, so a test moves the threat by writing to its position.
    KX_AI_Knowledge* Know(uint32_t guid, const Tavik_Vector_3& position, KX_AI_Knowledge_Origin origin) {
        KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
        record->m_eOrigin = origin;
        record->m_uGuid = guid;
        record->m_fDistance = 5.0f;
        record->m_fThreat = 0.5f;
        record->m_usClassification = 0x8000;
        record->m_xPosition = position;
        record->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
        KX_AI_Knowledge_System& knowledge = m_pxAI->GetKnowledgeSystem();
        (origin == KX_AI_KNOWLEDGE_SEEN ? knowledge.GetSeenList() : knowledge.GetHeardList()).AddToFront(record);
        return record;
    }
    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    unsigned m_uThreat = 999;
    Tavik_Vector_3 m_xPosition;
    float m_fTime = 0.0f;
    bool m_bVisible = false;
    float m_fVisibleTime = 0.0f;
};

// The metre is measured from the position held in m_xPosition, not from the last one looked at.
// From x = 5, a step to 5.9 is 0.9 m and is refused, leaving 5 in place; then 6.0 is a full metre
// from 5 and counts, although it is only 0.1 from 5.9. Storing the refused position would let a
// threat creep any distance unnoticed.
TEST_F(Widgets, AThreatMovingLessThanAMetreIsNoChange) {
    KX_AI_System* ai = m_pxAI;
    KX_AI_Knowledge* record = Know(1000, {5, 0, 5}, KX_AI_KNOWLEDGE_SEEN);
    ASSERT_TRUE(KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreat, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime, nullptr));
    EXPECT_EQ(m_uThreat, 1000u);
    EXPECT_TRUE(m_bVisible);
    // Taking up a threat also tells the team, which is how the entry comes to exist without the
    // test adding one.
    ASSERT_NE(m_pxTeam->GetTPEntry(1000), nullptr);
    EXPECT_EQ(m_pxTeam->GetTPEntry(1000)->m_eAlertSource, KX_AI_ALERT_SIGHTING);
    record->m_xPosition = {5.9f, 0, 5};
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreat, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime));
    EXPECT_EQ(m_xPosition, Tavik_Vector_3(5, 0, 5));
    // Time in sight is kept up even by a call that reports no change.
    EXPECT_GT(m_fVisibleTime, 0.0f);
    record->m_xPosition = {6.0f, 0, 5};
    EXPECT_TRUE(KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreat, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime));
    EXPECT_EQ(m_xPosition, Tavik_Vector_3(6, 0, 5));
}

TEST_F(Widgets, ALostThreatFollowsATeamMatesNewerSighting) {
    KX_AI_System* ai = m_pxAI;
    Know(1000, {5, 0, 5}, KX_AI_KNOWLEDGE_SEEN);
    ASSERT_TRUE(KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreat, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime, nullptr));
    // With the NPC's own records gone, the team's entry is the one source left for this threat.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    // The clock moves on before the entry is added, which makes the team's sighting a second newer
    // than the one the NPC holds.
    Tavik_Timers::s_fLocalScaledTime += 1.0f;
    m_pxTeam->AddTPEntry(1000, {10, 0, 5}, KX_AI_ALERT_SIGHTING);
    EXPECT_TRUE(KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreat, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime));
    EXPECT_EQ(m_xPosition, Tavik_Vector_3(10, 0, 5));
    EXPECT_FALSE(m_bVisible);
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreat, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime))
        << "the same entry again is no news";
}

// The last four arguments are, in order, leave to start, keep firing, fire now and melee. The
// state and both timers are passed by reference and carried through the whole sequence, so each
// call depends on the one before it. Each call here returns false because no burst runs to its
// end.
TEST_F(Widgets, FireNowFiresAtOnceUnlessMeleeAndAStoppedBurstIsNoCompletedOne) {
    KX_AI_System* ai = m_pxAI;
    KX_AI_CodeWidgets::ShootingState state = KX_AI_CodeWidgets::SHOOTING_NOT_STARTED;
    float burst = 0.0f;
    // A melee pause that is still running. Fire-now is held back by the melee flag in the second
    // call even so.
    float melee = 1.0f;
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(ai, state, burst, melee, 1000, true, true, true, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING) << "not started yet: turned into pausing";
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(ai, state, burst, melee, 1000, true, true, true, true));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING) << "melee wins over fire-now";
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(ai, state, burst, melee, 1000, true, true, true, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_BURST);
    // Keep-firing is withdrawn in the middle of the burst. The state drops back to pausing and the
    // burst timer is loaded with the weapon's full pause, with nothing yet counted off it.
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(ai, state, burst, melee, 1000, true, false, false, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
    EXPECT_EQ(burst, m_pxAI->GetWeaponManager().GetBurstPauseTime());
    burst = 5.0f;
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(ai, state, burst, melee, 1000, false, true, false, false));
    EXPECT_EQ(burst, 0.0f) << "without leave to start, the pause is cleared";
}

class MemberQueries : public Widgets {
protected:
    // The team holds its own char type and state for a member, looked up by guid, so both are set
    // there after the NPC is made. The queries below read the team's figures.
    KX_ServerActor_NPC* Member(uint32_t guid, const Tavik_Vector_3& position, uint32_t state, int32_t charType = 4) {
        KX_ServerActor_NPC* const npc = MakeNPC(guid, charType, position);
        m_pxTeam->SetCharType(guid, charType);
        m_pxTeam->UpdateMemberState(guid, state, 999);
        return npc;
    }
};

TEST_F(MemberQueries, CentroidsAndTheNearestAttacker) {
    // The fixture's NPC stands at the origin and would pull the mean down if counted: (0 + 2 + 4 +
    // 6) / 4 is 3, while the three living members with a state give (2 + 4 + 6) / 3 = 4.
    m_pxTeam->UpdateMemberState(10, KX_AI_STATE_DEAD, 999);
    Member(11, {2, 0, 0}, KX_AI_STATE_ATTACK);
    Member(12, {4, 0, 0}, KX_AI_STATE_GUARD);
    Member(13, {6, 0, 0}, KX_AI_STATE_ATTACK);
    Member(14, {100, 0, 0}, KX_AI_STATE_NONE);
    Tavik_Vector_3 centroid;
    m_pxTeam->CalculateTeamMemberCentroid(centroid);
    EXPECT_EQ(centroid, Tavik_Vector_3(4, 0, 0)) << "the dead and the stateless are left out";
    // Member 13 attacks from exactly 6 m and is left out, and member 12 is on guard, so member 11
    // at x = 2 is the whole selection.
    m_pxTeam->CalculateAttackingTeamMemberCentroid(centroid, {0, 0, 0}, 6.0f);
    EXPECT_EQ(centroid, Tavik_Vector_3(2, 0, 0)) << "strictly within range";
    // Nobody attacks within 1 m. The result is overwritten with a default vector, so the 2 from
    // the call before does not linger.
    m_pxTeam->CalculateAttackingTeamMemberCentroid(centroid, {0, 0, 0}, 1.0f);
    EXPECT_EQ(centroid, Tavik_Vector_3());
    // Members 11 and 13 are both 2 m from x = 4; member 12 stands on the spot but is not
    // attacking. The second argument is a guid to leave out, and 999 matches no member, so the tie
    // is decided by order. Leaving out 11 then yields 13, and the reverse.
    EXPECT_EQ(m_pxTeam->GetNearestAttackingMemberGuid({4, 0, 0}, 999), 11u) << "a tie keeps the first";
    EXPECT_EQ(m_pxTeam->GetNearestAttackingMemberGuid({4, 0, 0}, 11), 13u);
    EXPECT_EQ(m_pxTeam->GetNearestAttackingMemberGuid({4, 0, 0}, 13), 11u);
}

// With no entry, the right to move falls to the attacking member of type 18 and not to member 10
// of type 4. Once member 10 has an entry, it takes the right and member 11 loses it, though member
// 11's type and state are unchanged.
TEST_F(MemberQueries, CoveringFireGoesToTheUnderCoveringFireHolderOrTheAttackingArmour) {
    Member(11, {2, 0, 0}, KX_AI_STATE_ATTACK, 18);
    EXPECT_FALSE(m_pxTeam->CoveringFireNeeded()) << "no goal wants to move yet";
    EXPECT_TRUE(m_pxTeam->ShouldMoveDuringCoveringFire(11));
    EXPECT_FALSE(m_pxTeam->ShouldMoveDuringCoveringFire(10));
    m_pxTeam->AddUCFEntry(10);
    EXPECT_TRUE(m_pxTeam->ShouldMoveDuringCoveringFire(10));
    EXPECT_FALSE(m_pxTeam->ShouldMoveDuringCoveringFire(11));
}

TEST_F(MemberQueries, TheNearestFreeCompassPointSkipsReservedOnes) {
    EXPECT_EQ(m_pxTeam->GetNearestUnusedCompassPoint({1, 0, 0}, 4242), KX_AI_COMPASS_E);
    // The reservation belongs to member 10 while 4242 does the asking, so east is closed to the
    // asker. North-east and south-east are then both 45 degrees off +x, and north-east is met
    // first.
    m_pxTeam->AddRCPEntry(10, KX_AI_COMPASS_E);
    EXPECT_EQ(m_pxTeam->GetNearestUnusedCompassPoint({1, 0, 0}, 4242), KX_AI_COMPASS_NE) << "the first of two equals";
    m_pxTeam->RemoveRCPEntry(10);
    EXPECT_EQ(m_pxTeam->GetNearestUnusedCompassPoint({1, 0, 0}, 4242), KX_AI_COMPASS_E);
}

TEST_F(MemberQueries, ADecoyDrawsACalmTeamByNearnessAndCameraFacing) {
    Tavik_Camera::SetNumberOfCameras(1);
    // SetOrientation takes no camera index, so the camera it applies to is chosen beforehand.
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
    // The NPC 10 at the origin; a decoy 20 m behind it along the camera's forward axis.
    EXPECT_FLOAT_EQ(m_pxTeam->GetZoruAttractScore({0, 0, -20}), 0.5f + 1.0f);
    // At 20 m the nearness part is 0.5 on either side of the NPC. The camera part adds 1.0 at z =
    // -20 and nothing at z = 20, and by 60 m nearness has fallen to zero as well.
    EXPECT_FLOAT_EQ(m_pxTeam->GetZoruAttractScore({0, 0, 20}), 0.5f);
    EXPECT_FLOAT_EQ(m_pxTeam->GetZoruAttractScore({0, 0, 60}), 0.0f);
    // The spot asked about next scored 1.5 a moment ago; one investigating member brings the whole
    // team's score to zero.
    Member(11, {0, 0, 50}, KX_AI_STATE_INVESTIGATE);
    EXPECT_EQ(m_pxTeam->GetZoruAttractScore({0, 0, -20}), 0.0f) << "a member pursues something";
}

// Threat details from a switch message or the best knowledge, burst pacing with fire-now and melee.
constexpr uint32_t kGuid = 6301;
// No entity is made with this guid. The threat exists just as knowledge records, a message and
// team entries, which is all the widgets need.
constexpr uint32_t kThreat = 6390;

// Like the fixture above, but with a fixed clock and a single threat guid. The fields are again
// the held threat, and m_uGuid starts at 999, a guid that differs from kThreat, so the first
// sighting counts as a new threat.
class ThreatWidgets : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_pxAI = MakeNPC(kGuid, 4, {0, 0, 0})->GetAISystem();
        // Seen stamps its records with this 50. Tests write 40 or 60 into m_fTime to make the held
        // details older or newer than that.
        Tavik_Timers::s_fLocalScaledTime = 50.0f;
    }
    // Each call adds another record for the same guid. To move the threat, write to the returned
    // record instead of calling this again.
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
    // Runs one update on the held details. True means they changed enough to matter; on false the
    // visibility and time in sight may still have been altered.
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

TEST_F(ThreatWidgets, DetailsFromTheMessageOrTheBestKnowledgeAndTheTeamIsTold) {
    // With neither a message nor any knowledge there is nothing to take up: the call fails and the
    // held guid keeps its 999.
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
    // The message names a threat the NPC has not seen itself, so it is taken up as not visible.
    EXPECT_FALSE(m_bVisible);
    // Besides filling the out-parameters, the call records the threat against this member and adds
    // the team's entry at the message's position.
    EXPECT_EQ(m_pxTeam->GetMemberThreatGuid(kGuid), kThreat);
    ASSERT_NE(m_pxTeam->GetTPEntry(kThreat), nullptr);
    EXPECT_EQ(m_pxTeam->GetTPEntry(kThreat)->m_xPosition.z, 7.0f);

    Seen({0, 0, 9});
    // Without a message the NPC's own sighting decides: visible, at z = 9, and with the record's
    // stamp of 50 as its time.
    ASSERT_TRUE(KX_AI_CodeWidgets::GetThreatDetails(m_pxAI, m_uGuid, m_xPosition, m_fTime, m_bVisible, m_fVisibleTime,
                                                    nullptr));
    EXPECT_TRUE(m_bVisible);
    EXPECT_EQ(m_xPosition.z, 9.0f);
    EXPECT_EQ(m_fTime, 50.0f);
}

TEST_F(ThreatWidgets, AMoveUnderAMetreIsNoChangeAndAMetreIs) {
    KX_AI_Knowledge* const record = Seen({0, 0, 10});
    EXPECT_TRUE(Refresh());
    EXPECT_TRUE(m_bVisible);
    record->m_xPosition = {0, 0, 10.9f};
    EXPECT_FALSE(Refresh());
    EXPECT_EQ(m_xPosition.z, 10.0f);
    EXPECT_GT(m_fVisibleTime, 0.0f);
    // 10 and 11 are exact as floats, so the distance is exactly 1, which shows that the limit
    // itself counts as a move.
    record->m_xPosition = {0, 0, 11.0f};
    EXPECT_TRUE(Refresh());
    EXPECT_EQ(m_xPosition.z, 11.0f);
}

TEST_F(ThreatWidgets, LostFromSightTheThreatFollowsATeamMatesNewerEntry) {
    // Set by hand as a threat last seen at time 40 and in sight for 2 seconds. The NPC has no
    // record of it, so the first refresh finds it lost.
    m_uGuid = kThreat;
    m_xPosition = {0, 0, 10};
    m_fTime = 40.0f;
    m_bVisible = true;
    m_fVisibleTime = 2.0f;
    m_pxTeam->AddTPEntry(kThreat, {0, 0, 10.5f}, 10);
    EXPECT_FALSE(Refresh());  // within a metre
    // Losing sight clears the flag and the time in sight even though the call returns false, the
    // entry being just 0.5 m away.
    EXPECT_FALSE(m_bVisible);
    EXPECT_EQ(m_fVisibleTime, 0.0f);
    m_pxTeam->AddTPEntry(kThreat, {5, 0, 10}, 10);
    EXPECT_TRUE(Refresh());
    EXPECT_EQ(m_xPosition.x, 5.0f);
    EXPECT_FALSE(m_bVisible);
    // Not newer than what the NPC holds: kept.
    m_pxTeam->AddTPEntry(kThreat, {9, 0, 10}, 10);
    // A held time of 60 lies beyond the clock's 50, so the entry at x = 9 is the older one and its
    // 4 m move is ignored.
    m_fTime = 60.0f;
    EXPECT_FALSE(Refresh());
    EXPECT_EQ(m_xPosition.x, 5.0f);
}

TEST_F(ThreatWidgets, FireNowShootsAtOnceButNotInMeleeAndAnInterruptedBurstIsNoEnd) {
    m_pxAI->GetWeaponManager().Update();  // takes up the NPC's weapon, if it has one
    KX_AI_CodeWidgets::ShootingState state = KX_AI_CodeWidgets::SHOOTING_NOT_STARTED;
    float burstPause = 5.0f;
    float meleePause = 0.0f;
    // The first call just turns not-started into pausing, whatever fire-now says, so a burst takes
    // a second call at the earliest.
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, false, false,
                                                     true, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
    // Fire-now with melee: a blow instead, and the pause runs.
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, true, true, true,
                                                     true));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
    EXPECT_GT(meleePause, 0.0f);
    // The blow started a melee pause and gave the weapon manager work. Both are cleared so that
    // the next call shows fire-now by itself.
    meleePause = 0.0f;
    m_pxAI->GetWeaponManager().AbortAllCommands();
    // Leave to start and keep-firing are both false here, and the burst begins all the same:
    // fire-now overrides the two of them.
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, false, false,
                                                     true, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_BURST);
    // Keep-firing gone: the burst is stopped, which is not a burst that ran out.
    EXPECT_FALSE(KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, true, false,
                                                     false, false));
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
    EXPECT_EQ(burstPause, m_pxAI->GetWeaponManager().GetBurstPauseTime());
}

// This has leave to start but not keep-firing, the reverse of the case in the earlier fire-now
// test. Either one missing clears the pause, here from 3 to 0, instead of counting it down.
TEST_F(ThreatWidgets, PausingWithoutBothPermissionsHoldsThePauseAtZero) {
    KX_AI_CodeWidgets::ShootingState state = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    float burstPause = 3.0f;
    float meleePause = 0.0f;
    KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, true, false, false, false);
    EXPECT_EQ(burstPause, 0.0f);
    EXPECT_EQ(state, KX_AI_CodeWidgets::SHOOTING_PAUSING);
}

// Pausing draws a melee pause only where one is set, and a fresh one for each: the melee timer and the
// burst timer of one update differ, and an update that sets neither leaves the shared generator alone.
struct MeleeDrawCase {
    const char* name;
    // Zero lets a blow fall in this update; a positive value means the pause after an earlier blow
    // still runs.
    float meleeTimer;
    bool melee;
    bool keepFiring;
    // How many steps the shared generator must have taken after the update.
    int draws;
};

// WithParamInterface is used because the fixture already derives from the test base class;
// TestWithParam would bring in a second one.
class MeleePauseDraws : public ThreatWidgets, public ::testing::WithParamInterface<MeleeDrawCase> {};

TEST_P(MeleePauseDraws, OneDrawForEachPauseSet) {
    const MeleeDrawCase& row = GetParam();
    // The lengths the next draws give, taken from a copy of the generator's state.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    const float first = m_pxAI->GetTacticalSystem().GetMeleePauseTime();
    const float second = m_pxAI->GetTacticalSystem().GetMeleePauseTime();
    // Equal lengths would hide which draw went to which timer, so the checks below need them to
    // differ.
    ASSERT_NE(first, second);
    // Puts the generator back, so the update draws the same two lengths again, in the same order.
    Tavik_Random::s_xSharedGenerator = before;

    KX_AI_CodeWidgets::ShootingState state = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    float burstPause = 2.0f;
    float meleePause = row.meleeTimer;
    KX_AI_CodeWidgets::UpdateShootState(m_pxAI, state, burstPause, meleePause, kThreat, true, row.keepFiring, false,
                                        row.melee);
    // Steps a copy from the same start and compares both state words, which catches a draw whose
    // result was thrown away.
    Tavik_RandomGenerator expected = before;
    for (int draw = 0; draw < row.draws; ++draw) {
        expected.Step();
    }
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uB, expected.m_uB);
    // A blow is due, so the melee timer takes the first draw. With keep-firing the burst timer
    // takes the second; without it there is no second draw.
    if (row.melee && row.meleeTimer <= 0.0f) {
        EXPECT_EQ(meleePause, first);
        if (row.keepFiring) {
            EXPECT_EQ(burstPause, second);
        }
    } else if (row.melee && row.keepFiring) {
        // The melee pause still runs, so no blow falls and the burst timer gets the first draw.
        EXPECT_EQ(burstPause, first);
    }
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Widgets, MeleePauseDraws,
    ::testing::Values(MeleeDrawCase{"NoMelee", 0.0f, false, true, 0},
                      MeleeDrawCase{"NoMeleeNotFiring", 0.0f, false, false, 0},
                      MeleeDrawCase{"BlowAndHold", 0.0f, true, true, 2},
                      MeleeDrawCase{"BlowWithoutPermission", 0.0f, true, false, 1},
                      MeleeDrawCase{"MeleeTimerRunning", 1.0f, true, true, 1}),
    [](const ::testing::TestParamInfo<MeleeDrawCase>& info) { return std::string(info.param.name); });

}  // namespace KX_AI_CodeWidgets_test_scope
}  // namespace
