// The emplacement gunner: his goal's guard rule (anything noticed makes him only suspicious), its guard
// switch to the gun, team polls that leave him be; the guard behaviour's walk to the gun; the defend
// behaviour manning the gun and firing its weapon, giving the gun back, and the second of two gunners
// giving up; the suspicious behaviour's reach rule for news, its quick return to defending and its
// shouts.
#include "game/ai/goals/KX_AI_Behaviour_EM_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_EM_Guard.h"
#include "game/ai/goals/KX_AI_Behaviour_EM_Suspicious.h"
#include "game/ai/goals/KX_AI_LTG_Emplacementman.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Location_System.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Emplacementman_test_scope {

// Guids must differ because they are the only link between NPCs, gun and knowledge records here.
// The tests read 999 as "no one" or "no gun", so none of these may take that value.
constexpr uint32_t kGuid = 6901;
constexpr uint32_t kOtherGunnerGuid = 6902;
constexpr uint32_t kMateGuid = 6903;
constexpr uint32_t kThreatGuid = 6990;
constexpr uint32_t kGunGuid = 6950;

using Defend = KX_AI_Behaviour_EM_Defend;
using Guard = KX_AI_Behaviour_EM_Guard;
using Suspicious = KX_AI_Behaviour_EM_Suspicious;

// Stands in for the real goal so a test can read what a behaviour asked for. Behaviours ask for a
// new state through RequestStateChange, and the record lets tests check the request itself rather
// than only the state that follows.
class Goal : public KX_AI_LTG_Emplacementman {
public:
    using KX_AI_LTG_Emplacementman::KX_AI_LTG_Emplacementman;
    // The request is copied before it is forwarded, so it stays on record whatever the real
    // handling then does with it.
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        KX_AI_LTG_Emplacementman::RequestStateChange(request);
    }
    void SetState(int32_t state) { m_iState = state; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

// The shared scene: the gunner stands at the origin with a recording goal, and the threat stands
// 30 m along +z. The fixture's pointers are plain observers; nothing here deletes through them.
class GunnerWorld : public squad_test::SquadWorld {
protected:
    // The classes have to be registered before the first goal update, since a state switch builds
    // its behaviour by id from that registry. The base set-up comes first because the NPCs are
    // made in its world.
    void SetUp() override {
        SquadWorld::SetUp();
        KX_AI_LTG_Emplacementman::RegisterClasses();
        m_pxNPC = MakeNPC(kGuid, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 5700;
        m_pxGoal = AddGoal(*m_pxAI);
        m_pxThreat = MakeNPC(kThreatGuid, 4, {0, 0, 30}, false);
        m_pxThreat->SetHealth(100.0f);
    }
    void TearDown() override {
        m_pxAI->DeleteAllBehaviours();
        SquadWorld::TearDown();
        for (KX_AI_BEHAVIOUR_ID id : {KX_AI_BEHAVIOUR_EM_GUARD, KX_AI_BEHAVIOUR_EM_SUSPICIOUS, KX_AI_BEHAVIOUR_EM_DEFEND}) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(id);
        }
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_EMPLACEMENTMAN, nullptr);
    }
    // Adds the goal to the list directly instead of going through the factory, because the factory
    // would build the plain class without the request record.
    static Goal* AddGoal(KX_AI_System& ai) {
        auto* const goal = new Goal(&ai);
        ai.GetGoalList().AddToList(goal);
        return goal;
    }
    // A heavy machine gun at the position facing +z (it bears within 45 degrees of that), preset for
    // the gunner.
    KX_ServerEntity_GunEmplacement* MakeGun(const Tavik_Vector_3& position, KX_AI_System& ai) {
        // Every gun gets the same guid, so a test should call this once. The place to stand lies
        // 1.28 further along y than the pivot and 1.5 m behind it: a gun at (0, -1.28, 10) is used
        // from (0, 0, 8.5), and one at z 1.5 from the origin, where the gunner already stands.
        auto* const gun = new KX_ServerEntity_GunEmplacement(kGunGuid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
        gun->SetPosition(position);
        ai.GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
        return gun;
    }
    // Moves the threat as well as the record, so that what he knows and where the body really is
    // agree. Wiping the old knowledge first leaves exactly one record, and no earlier sighting can
    // influence the next update.
    void See(KX_AI_System& ai, const Tavik_Vector_3& position) {
        m_pxThreat->SetPosition(position);
        ai.GetKnowledgeSystem().DestroyAllKnowledge();
        Know(ai, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, position);
    }
    // Same as See, but the record is a sound. Detail 2 is the one that the notice table below maps
    // to gunfire.
    void Hear(KX_AI_System& ai, const Tavik_Vector_3& position) {
        m_pxThreat->SetPosition(position);
        ai.GetKnowledgeSystem().DestroyAllKnowledge();
        Know(ai, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, position, 2);
    }
    // The source is gunfire on purpose: tests look for it again in the follow-up request to tell a
    // source that was carried over from one that was set afresh, such as a sighting.
    static KX_AI_TM_SwitchState Message(uint32_t state, const Tavik_Vector_3& position) {
        KX_AI_TM_SwitchState message;
        message.m_eState = state;
        message.m_uTargetGuid = kThreatGuid;
        message.m_xPosition = position;
        message.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
        return message;
    }
    // Returns null when nothing was asked for. The pointer goes into the vector, so it is valid
    // only until the next request is recorded or the list is cleared.
    static const KX_AI_TM_StateRequest* LastRequest(const Goal& goal) {
        return goal.m_axRequests.empty() ? nullptr : &goal.m_axRequests.back();
    }
    // Null while no behaviour runs. Tests check the id before they cast the result down, since the
    // cast itself is unchecked.
    KX_AI_Behaviour* Slot0() const { return m_pxAI->GetBehaviour(0); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
    KX_ServerActor_NPC* m_pxThreat = nullptr;
};

// ---- The goal ----

TEST_F(GunnerWorld, TheGoalFactoryBuildsTheGunnerForType8) {
    // Uses a fresh NPC that has no goal yet, so the active goal can only be the one the factory
    // built. The cast checks the class, and the type check alone would not.
    KX_AI_System& ai = *MakeNPC(kOtherGunnerGuid, 4, {5, 0, 0})->GetAISystem();
    ai.AddLongTermGoal(KX_AI_LTG_EMPLACEMENTMAN);
    ASSERT_NE(ai.GetActiveGoal(), nullptr);
    EXPECT_NE(dynamic_cast<KX_AI_LTG_Emplacementman*>(ai.GetActiveGoal()), nullptr);
    EXPECT_EQ(ai.GetActiveGoal()->GetType(), KX_AI_LTG_EMPLACEMENTMAN);
}

// The gun at z 10 puts its use place at z 8.5, well away from the gunner at the origin, so the
// switch to guard has to begin with a walk.
TEST_F(GunnerWorld, OnGuardHeWalksToTheGunsUsePlaceAndStandsThere) {
    MakeGun({0, -1.28f, 10}, *m_pxAI);
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    ASSERT_NE(Slot0(), nullptr);
    ASSERT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_EM_GUARD);
    auto* const guard = static_cast<Guard*>(Slot0());
    EXPECT_EQ(guard->GetState(), Guard::STATE_WALKING_TO_GUN);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_GET_TO_POINT_ORIENT);
    // Deleting the action plays the part of a finished walk. The behaviour takes an empty slot as
    // arrival and does not compare positions, so he stands guard although the test never moves
    // him. The tests below use the same shortcut.
    m_pxAI->DeleteAction(KX_AI_SLOT_0);
    guard->Update();
    EXPECT_EQ(guard->GetState(), Guard::STATE_STANDING_GUARD);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_STAND_GUARD_DISCREET);
    EXPECT_FALSE(guard->IsFinished());
}

TEST_F(GunnerWorld, TheUsePlaceIsBehindTheGunBelowItsPivotFacingAlongIt) {
    KX_ServerEntity_GunEmplacement* const gun = MakeGun({3, -1.1f, 2}, *m_pxAI);
    // Half a turn about y. Column 2 is the forward axis, so the gun now faces -z; negating both x
    // and z keeps this a rotation and not a mirror image.
    Tavik_Matrix_3x3 backwards;
    backwards.SetColumn(0, {-1, 0, 0});
    backwards.SetColumn(1, {0, 1, 0});
    backwards.SetColumn(2, {0, 0, -1});
    gun->SetOrientation(backwards);
    KX_AI_PointAndFacing place;
    KX_AI_LTG_Emplacementman::UsePlace(*gun, place);
    // With the gun at (3, -1.1, 2) facing -z, 1.5 m behind it means z 2 + 1.5 = 3.5, and y becomes
    // -1.1 + 1.28 = 0.18. The turned gun shows that the offset follows its orientation and not the
    // world axes.
    EXPECT_NEAR(place.m_xPosition.x, 3.0f, 1e-5f);
    EXPECT_NEAR(place.m_xPosition.y, 0.18f, 1e-5f);
    EXPECT_NEAR(place.m_xPosition.z, 3.5f, 1e-5f);
    EXPECT_EQ(place.m_xFacing, Tavik_Vector_3(0, 0, -1));
    EXPECT_TRUE(place.m_bPreciseArrival);
}

TEST_F(GunnerWorld, WithoutAGunTheGuardSwitchBuildsNothingButTellsTheTeam) {
    // The team is first told something else, so the guard state found at the end must have been
    // written by the switch and cannot be left over.
    m_pxTeam->UpdateMemberState(kGuid, KX_AI_STATE_SUSPICIOUS, kThreatGuid);
    m_pxGoal->Update();
    // The goal's state stays at none because no behaviour was built, yet the team entry changes:
    // the report to the team does not depend on the build succeeding.
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_NONE);
    EXPECT_EQ(Slot0(), nullptr);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_GUARD));
}

// One way of noticing the threat. The origin and detail go into the knowledge record; source is
// the alert source the team's entry for the threat must then hold.
struct NoticeCase {
    const char* name;
    KX_AI_Knowledge_Origin origin;
    uint16_t detail;
    uint32_t source;
    bool speaks;
};

class GunnerNotices : public GunnerWorld, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(GunnerNotices, AGuardGrowsOnlySuspiciousSpeaksUnlessHitAndPollsHisTeam) {
    const NoticeCase& row = GetParam();
    MakeGun({0, -1.28f, 10}, *m_pxAI);
    MakeMate(kMateGuid, 4, {-5, 0, 0});
    // The first update puts him on guard. The log is cleared and the speech count taken only after
    // it, so the checks below measure what the noticing alone causes.
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    ai_test::Log().clear();
    const uint32_t spoken = m_pxNPC->GetSpeechCount();
    Know(*m_pxAI, row.origin, kThreatGuid, {0, 0, 25}, row.detail);
    m_pxGoal->Update();
    // Even a clear sighting or a hit takes him no further than suspicious; from guard he does not
    // go straight to defending or attacking.
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    ASSERT_NE(Slot0(), nullptr);
    EXPECT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_EM_SUSPICIOUS);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_SUSPICIOUS));
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken + (row.speaks ? 1u : 0u));
    if (row.speaks) {
        EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Emplacementman::kSpeechNoticed);
    }
    EXPECT_EQ(ai_test::Log(), std::vector<std::string>{"poll 1"});
    // A missing entry reads as 0 here, so the comparison is made without following a null pointer.
    EXPECT_EQ(m_pxTeam->GetTPEntry(kThreatGuid) != nullptr ? m_pxTeam->GetTPEntry(kThreatGuid)->m_eAlertSource : 0u,
              row.source);
}

// The two heard rows differ only in their detail, which decides the alert source: 2 gives gunfire
// and 4 a bullet impact. The felt row is the one in which he stays silent.
INSTANTIATE_TEST_SUITE_P(
    Table, GunnerNotices,
    ::testing::Values(NoticeCase{"Seen", KX_AI_KNOWLEDGE_SEEN, 0, KX_AI_ALERT_SIGHTING, true},
                      NoticeCase{"HeardGunfire", KX_AI_KNOWLEDGE_HEARD, 2, KX_AI_ALERT_GUNFIRE, true},
                      NoticeCase{"HeardImpact", KX_AI_KNOWLEDGE_HEARD, 4, KX_AI_ALERT_BULLET_IMPACT, true},
                      NoticeCase{"FeltAHit", KX_AI_KNOWLEDGE_FELT, 0, KX_AI_ALERT_HIT_OR_GRENADE, false}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

TEST_F(GunnerWorld, AScriptedGunnerThatKeepsHisScriptGrowsSuspiciousSilentlyWithoutAPoll) {
    MakeGun({0, -1.28f, 10}, *m_pxAI);
    MakeMate(kMateGuid, 4, {-5, 0, 0});
    m_pxGoal->Update();
    // Set after the first update, so he is already on guard when the script flag goes up. The flag
    // suppresses the line and the poll but not the switch itself.
    m_pxGoal->SetIsBeingScripted(true);
    ai_test::Log().clear();
    const uint32_t spoken = m_pxNPC->GetSpeechCount();
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, {0, 0, 25});
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_TRUE(m_pxGoal->GetIsBeingScripted());
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken);
    EXPECT_TRUE(ai_test::Log().empty());
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_SUSPICIOUS))
        << "the team hears of a scripted gunner's switches too";
}

TEST_F(GunnerWorld, AFallenBodyMakesHimSuspiciousOfItsPlace) {
    MakeGun({0, -1.28f, 10}, *m_pxAI);
    m_pxGoal->Update();
    ai_test::KnowledgeAnswers& answers = ai_test::KnowledgeAnswers::Get();
    answers.m_usRecordClass = 37;
    answers.m_xRecord.m_xPosition = Tavik_Vector_3(4, 0, 6);
    StandInAlertBehaviours();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_EM_SUSPICIOUS>>(
        KX_AI_BEHAVIOUR_EM_SUSPICIOUS, "suspicious");
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    ASSERT_TRUE(squad_test::StandIn::s_xLastSwitch.has_value());
    // A body gives him a place to look at and no one to aim at, so the message carries the
    // position-only target instead of a guid.
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, KX_AI_LTG_Infantryman::kPositionOnlyTarget);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_xPosition, Tavik_Vector_3(4, 0, 6));
    EXPECT_EQ(Lines(), std::vector<std::string>{Line(kGuid, KX_AI_LTG_Infantryman::kLineBody)});
}

TEST_F(GunnerWorld, TeamPollsLeaveHimAtHisPost) {
    MakeGun({0, -1.28f, 10}, *m_pxAI);
    m_pxGoal->Update();
    // The team is given a real threat first, so the polls have something to act on and his staying
    // put is not merely for want of a target.
    m_pxTeam->AddTPEntry(kThreatGuid, {0, 0, 20}, KX_AI_ALERT_GUNFIRE);
    for (KX_AI_Team_Event event : {KX_AI_TEAM_EVENT_GUARD_NOTICED, KX_AI_TEAM_EVENT_THREAT_POSTED,
                                   KX_AI_TEAM_EVENT_MEMBER_KILLED, KX_AI_TEAM_EVENT_THREAT_DROPPED}) {
        // The same goal takes all the events in turn without a reset, so a switch caused by one of
        // them would also show in the later checks.
        Poll(*m_pxGoal, event);
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD) << event;
    }
}

TEST_F(GunnerWorld, TheSwitchRemembersWhetherItLeftDefending) {
    StandInAlertBehaviours();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_EM_SUSPICIOUS>>(
        KX_AI_BEHAVIOUR_EM_SUSPICIOUS, "suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_EM_DEFEND>>(
        KX_AI_BEHAVIOUR_EM_DEFEND, "defend");
    SwitchTo(*m_pxGoal, KX_AI_STATE_DEFENDING, kThreatGuid, {0, 0, 20});
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
    EXPECT_FALSE(m_pxGoal->GetCameFromDefending());
    SwitchTo(*m_pxGoal, KX_AI_STATE_SUSPICIOUS, kThreatGuid, {0, 0, 20});
    EXPECT_TRUE(m_pxGoal->GetCameFromDefending());
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kThreatGuid, {0, 0, 20});
    EXPECT_FALSE(m_pxGoal->GetCameFromDefending());
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_ATTACK);
}

TEST_F(GunnerWorld, AFinishedAlertBehaviourStandsHimDownWithTheAttackLineAfterAFight) {
    StandInAlertBehaviours();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_EM_DEFEND>>(
        KX_AI_BEHAVIOUR_EM_DEFEND, "defend");
    // The gun is needed for the stand-down at the end: without one the guard switch builds no
    // behaviour and the goal would not reach the guard state.
    MakeGun({0, -1.28f, 10}, *m_pxAI);
    m_pxNPC->SetCharType(4);
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kThreatGuid, {0, 0, 20});
    SwitchTo(*m_pxGoal, KX_AI_STATE_DEFENDING, kThreatGuid, {0, 0, 20});
    static_cast<squad_test::StandIn*>(Slot0())->SetFinished();
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_LTG_Infantryman::kLineNothingAfterAttack);
}

TEST_F(GunnerWorld, HisSaveBlockIsTheSoldiers) {
    m_pxGoal->SetIsBeingScripted(true);
    std::vector<uint8_t> bytes(m_pxGoal->GetChunkBufferSize());
    // The gunner adds nothing of his own to the soldier's block. A field added to his class would
    // have to be saved too, and this size check would then need to change with the format.
    ASSERT_EQ(bytes.size(), KX_AI_LTG_Soldier::kChunkBytes);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(m_pxGoal->FillInChunkBuffer(writer));
    // A second goal on the same AI system, kept off the goal list so that it only reads the block.
    // The script flag must come back, and the state with it as scripted.
    Goal restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_TRUE(restored.GetIsBeingScripted());
    EXPECT_EQ(restored.GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
}

// ---- Defending on the gun ----

TEST_F(GunnerWorld, HeMansTheGunFiresItsWeaponAndGivesItBackWhenDone) {
    // The use place is at z 0.5, so defending begins with a short walk. The inner block below
    // matters: giving the gun back happens when the behaviour is destroyed, and the checks after
    // the block look at exactly that.
    KX_ServerEntity_GunEmplacement* const gun = MakeGun({0, -1.28f, 2}, *m_pxAI);
    See(*m_pxAI, {0, 0, 30});
    KX_AI_Weapon_Manager& weapons = m_pxAI->GetWeaponManager();
    {
        KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 30});
        Defend defend(m_pxAI, &message);
        ASSERT_FALSE(defend.IsFinished());
        EXPECT_EQ(defend.GetState(), Defend::STATE_WALKING_TO_GUN);
        EXPECT_EQ(defend.GetEmplacementGuid(), kGunGuid);
        m_pxAI->DeleteAction(KX_AI_SLOT_0);
        // Arrival takes one update, which mans the gun, hands its weapon to the weapon manager and
        // turns avoidance off. Permission to shoot is checked after a further update.
        defend.Update();
        ASSERT_EQ(defend.GetState(), Defend::STATE_ON_GUN);
        EXPECT_EQ(gun->GetTakeFocusGuid(), kGuid);
        EXPECT_EQ(weapons.GetEmplacementGuid(), kGunGuid);
        ASSERT_NE(gun->GetWeapon(), nullptr);
        EXPECT_EQ(weapons.GetWeapon(), gun->GetWeapon()) << "the gun's own weapon, not the NPC's";
        EXPECT_FALSE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_AVOIDANCE));
        defend.Update();
        EXPECT_TRUE(defend.GetCanShoot());
        // The manager's own update must keep the gun's weapon and not fall back to the one the NPC
        // carries.
        weapons.Update();
        EXPECT_EQ(weapons.GetWeapon(), gun->GetWeapon());
    }
    // Everything taken at arrival is undone: the gun has no user, the manager has the NPC's own
    // weapon again and avoidance is back on. Leaving out one of these would affect whatever
    // behaviour comes next.
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
    EXPECT_EQ(weapons.GetEmplacementGuid(), 999u);
    EXPECT_EQ(weapons.GetWeapon(), m_pxNPC->GetWeapon());
    EXPECT_TRUE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_AVOIDANCE));
}

TEST_F(GunnerWorld, OnTheGunHeTurnsToASeenThreatWhoseBodyHasNoPosedHead) {
    MakeGun({0, -1.28f, 2}, *m_pxAI);
    // The threat is about 11 degrees to the right (6 across, 30 ahead), inside the 45 degrees the
    // gun can bear, so turning towards it is allowed.
    See(*m_pxAI, {6, 0, 30});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {6, 0, 30});
    Defend defend(m_pxAI, &message);
    m_pxAI->DeleteAction(KX_AI_SLOT_0);
    defend.Update();
    ASSERT_EQ(defend.GetState(), Defend::STATE_ON_GUN);
    defend.Update();
    ASSERT_TRUE(defend.GetCanShoot());
    // The threat stands ahead and to the right: he turns that way, not towards the world's origin
    // (where he himself stands) for want of a head position.
    for (int step = 0; step < 20; ++step) {
        defend.Update();
    }
    const Tavik_Vector_3 forward = m_pxAI->GetMovementSystem().GetOrientation().GetColumn(2);
    // A forward x of 0.05 is only about 3 degrees. The check asks for a turn in the right
    // direction and leaves the turning speed open.
    EXPECT_GT(forward.x, 0.05f);
}

TEST_F(GunnerWorld, AGunTakenOverByAnotherLeavesTheManagerHisOwnWeaponAndTheGunToItsNewHolder) {
    KX_ServerEntity_GunEmplacement* const gun = MakeGun({0, -1.28f, 2}, *m_pxAI);
    ASSERT_TRUE(gun->TakeFocus(kGuid));
    KX_AI_Weapon_Manager& weapons = m_pxAI->GetWeaponManager();
    // The manager is driven directly, without a defend behaviour, so the result depends only on
    // how it tracks who holds the gun.
    weapons.UseGunEmplacement(kGunGuid);
    ASSERT_EQ(weapons.GetWeapon(), gun->GetWeapon());
    MakeNPC(kOtherGunnerGuid, 4, {5, 0, 0});
    // Taking the gun succeeds although someone holds it, and the previous holder's manager is not
    // told. It has to notice the change itself when asked for its weapon.
    ASSERT_TRUE(gun->TakeFocus(kOtherGunnerGuid));
    ASSERT_NE(m_pxNPC->GetWeapon(), nullptr);
    EXPECT_EQ(weapons.GetWeapon(), m_pxNPC->GetWeapon()) << "his own at once: never the new holder's, nor a destroyed one";
    // He no longer turns the gun: it is the new holder's to aim.
    const Tavik_Matrix_3x3 aimed = gun->GetOrientation();
    // The target stands at x 5, well off the gun's +z facing, so if the manager still aimed the
    // gun its orientation would change here.
    weapons.SetTargetGuid(kOtherGunnerGuid);
    weapons.Update();
    EXPECT_EQ(gun->GetOrientation(), aimed);
    EXPECT_EQ(weapons.GetWeapon(), m_pxNPC->GetWeapon());
    // Finishing with a gun he has already lost must be harmless and leave his own weapon in place.
    weapons.FinishedWithGunEmplacement(kGunGuid);
    EXPECT_EQ(weapons.GetWeapon(), m_pxNPC->GetWeapon());
}

TEST_F(GunnerWorld, OfTwoGunnersSentToOneGunTheSecondToArriveInvestigates) {
    KX_ServerEntity_GunEmplacement* const gun = MakeGun({0, -1.28f, 2}, *m_pxAI);
    KX_AI_System& other = *MakeNPC(kOtherGunnerGuid, 4, {2, 0, 0})->GetAISystem();
    other.GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
    Goal* const otherGoal = AddGoal(other);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 30});
    // Both behaviours are built while the gun is still free, so both start walking. Setting out
    // does not reserve it; it goes to the first to arrive.
    Defend first(m_pxAI, &message);
    Defend second(&other, &message);
    ASSERT_EQ(second.GetState(), Defend::STATE_WALKING_TO_GUN);
    m_pxAI->DeleteAction(KX_AI_SLOT_0);
    first.Update();
    ASSERT_EQ(gun->GetTakeFocusGuid(), kGuid);
    // The second gunner's walk has not been ended, so he gives up on the way as soon as he finds
    // the gun taken. He forgets the gun and passes the gunfire source from his own message on to
    // the investigate request.
    second.Update();
    EXPECT_TRUE(second.IsFinished());
    EXPECT_EQ(second.GetEmplacementGuid(), 999u);
    ASSERT_NE(LastRequest(*otherGoal), nullptr);
    EXPECT_EQ(LastRequest(*otherGoal)->m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
    EXPECT_EQ(LastRequest(*otherGoal)->m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
    EXPECT_EQ(gun->GetTakeFocusGuid(), kGuid) << "the first keeps it";
}

TEST_F(GunnerWorld, WithoutAFreePresetGunDefendingAsksToInvestigate) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 30});
    // No preset gun was set, so the constructor itself makes the request and finishes. Callers
    // must therefore be ready for a defend behaviour that is over before its first update.
    Defend defend(m_pxAI, &message);
    EXPECT_TRUE(defend.IsFinished());
    ASSERT_NE(LastRequest(*m_pxGoal), nullptr);
    EXPECT_EQ(LastRequest(*m_pxGoal)->m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
    EXPECT_EQ(LastRequest(*m_pxGoal)->m_uTargetGuid, kThreatGuid);
}

// The threat's position once he is on the gun, and what a single update must then decide. Shooting
// and leaving are separate answers, and one row has both true.
struct ReachCase {
    const char* name;
    Tavik_Vector_3 threat;
    bool canShoot;
    bool leaves;
};

class GunReach : public GunnerWorld, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(GunReach, HeFiresWhileTheGunBearsAndLeavesItWhenTheThreatIsClose) {
    const ReachCase& row = GetParam();
    // A gun at z 1.5 is used from the origin, where he stands, so the distances in the table count
    // from the gunner himself.
    MakeGun({0, -1.28f, 1.5f}, *m_pxAI);
    See(*m_pxAI, {0, 0, 30});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 30});
    Defend defend(m_pxAI, &message);
    m_pxAI->DeleteAction(KX_AI_SLOT_0);
    defend.Update();
    ASSERT_EQ(defend.GetState(), Defend::STATE_ON_GUN);
    // The threat moves only after the gun is manned, so each row starts from the same state and
    // differs in this one look.
    See(*m_pxAI, row.threat);
    defend.Update();
    EXPECT_EQ(defend.GetCanShoot(), row.canShoot);
    EXPECT_EQ(defend.IsFinished(), row.leaves);
}

// Ahead he leaves at 9 m but still may shoot in that update. (25, 0, 10) is about 68 degrees off
// the gun's facing, beyond its 45, so he holds fire but stays, as it is 27 m away. Behind him the
// gun never bears; there 16 m is far enough to stay and 14 m is not.
INSTANTIATE_TEST_SUITE_P(
    Table, GunReach,
    ::testing::Values(ReachCase{"AheadFar", {0, 0, 30}, true, false},
                      ReachCase{"AheadWithin10", {0, 0, 9}, true, true},
                      ReachCase{"WideOfTheArc", {25, 0, 10}, false, false},
                      ReachCase{"BehindBeyond15", {0, 0, -16}, false, false},
                      ReachCase{"BehindWithin15", {0, 0, -14}, false, true}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

// ---- Suspicious ----

struct NewsCase {
    const char* name;
    Tavik_Vector_3 news;
    bool investigates;
};

class SuspiciousNews : public GunnerWorld, public ::testing::WithParamInterface<NewsCase> {};

// With neither gun nor cover he crouches where he is, so the reach rule is tested by itself. The
// first sound at 30 m lies outside it, and only the second one can send him off.
TEST_P(SuspiciousNews, NewsCloseAheadOrBehindSendsHimToInvestigate) {
    const NewsCase& row = GetParam();
    Hear(*m_pxAI, {0, 0, 30});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 30});
    Suspicious suspicious(m_pxAI, &message);
    ASSERT_EQ(suspicious.GetState(), Suspicious::STATE_CROUCHED_IN_PLACE) << "no gun, no cover";
    Hear(*m_pxAI, row.news);
    suspicious.Update();
    EXPECT_EQ(suspicious.IsFinished(), row.investigates);
    if (row.investigates) {
        ASSERT_NE(LastRequest(*m_pxGoal), nullptr);
        EXPECT_EQ(LastRequest(*m_pxGoal)->m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
        EXPECT_EQ(LastRequest(*m_pxGoal)->m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
    } else {
        EXPECT_EQ(LastRequest(*m_pxGoal), nullptr);
    }
}

// The pair at 12 m shows that the rule is wider behind than ahead: the same distance keeps him in
// place in front and sends him off from the rear.
INSTANTIATE_TEST_SUITE_P(Table, SuspiciousNews,
                         ::testing::Values(NewsCase{"Ahead12Stays", {0, 0, 12}, false},
                                           NewsCase{"Ahead9Investigates", {0, 0, 9}, true},
                                           NewsCase{"Behind12Investigates", {0, 0, -12}, true},
                                           NewsCase{"Behind16Stays", {0, 0, -16}, false}),
                         [](const ::testing::TestParamInfo<NewsCase>& info) { return std::string(info.param.name); });

TEST_F(GunnerWorld, FromDefendingHeAsksToDefendAtFirstSightWithoutTheVisionDelay) {
    StandInAlertBehaviours();
    // Only defending is replaced, so the switch away from it can be made without a gun. The
    // suspicious behaviour under test is the real one, built by the goal so that it learns where
    // he came from.
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_EM_DEFEND>>(
        KX_AI_BEHAVIOUR_EM_DEFEND, "defend");
    SwitchTo(*m_pxGoal, KX_AI_STATE_DEFENDING, kThreatGuid, {0, 0, 30});
    SwitchTo(*m_pxGoal, KX_AI_STATE_SUSPICIOUS, kThreatGuid, {0, 0, 30});
    ASSERT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_EM_SUSPICIOUS);
    auto* const suspicious = static_cast<Suspicious*>(Slot0());
    ASSERT_TRUE(suspicious->GetCameFromDefending());
    See(*m_pxAI, {0, 0, 30});
    // One update is enough after defending. The behaviour is read again below, so making the
    // request must not destroy it on the spot.
    suspicious->Update();
    EXPECT_TRUE(suspicious->IsFinished());
    ASSERT_NE(LastRequest(*m_pxGoal), nullptr);
    EXPECT_EQ(LastRequest(*m_pxGoal)->m_eState, static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
    // The source is the sighting itself and not the one from the message that made him suspicious.
    EXPECT_EQ(LastRequest(*m_pxGoal)->m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_SIGHTING));
}

TEST_F(GunnerWorld, OtherwiseHeWaitsOutTheVisionDelayThenDefendsAtTheGunOrAttacksAwayFromIt) {
    // The order matters: the gun is made in the first pass and still exists in the second, where
    // clearing the preset is what takes it away from him.
    for (const bool atGun : {true, false}) {
        m_pxGoal->m_axRequests.clear();
        if (atGun) {
            MakeGun({0, -1.28f, 1.5f}, *m_pxAI);
        } else {
            m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = 999;
        }
        See(*m_pxAI, {0, 0, 30});
        KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 30});
        Suspicious suspicious(m_pxAI, &message);
        if (atGun) {
            ASSERT_EQ(suspicious.GetState(), Suspicious::STATE_GOING_TO_GUN);
            suspicious.Update();
            EXPECT_FALSE(suspicious.IsFinished()) << "walking, he does not look at what he knows";
            m_pxAI->DeleteAction(KX_AI_SLOT_0);
            // This update only registers the arrival. The look at what he knows starts with the
            // next one, which is why a separate update follows before the delay is tested.
            suspicious.Update();
            ASSERT_EQ(suspicious.GetState(), Suspicious::STATE_AT_GUN);
        }
        suspicious.Update();
        EXPECT_FALSE(suspicious.IsFinished()) << "one look is not enough at 30 m";
        const float delay = m_pxAI->GetTacticalSystem().GetVisionDelayTime(30.0f);
        // The cap keeps a behaviour that never finishes from hanging the test. The delay's length
        // is not checked, only that one look is too few and 600 updates are enough; the value
        // appears in the failure message.
        for (int update = 0; update < 600 && !suspicious.IsFinished(); ++update) {
            suspicious.Update();
        }
        ASSERT_TRUE(suspicious.IsFinished()) << "delay " << delay;
        ASSERT_NE(LastRequest(*m_pxGoal), nullptr);
        EXPECT_EQ(LastRequest(*m_pxGoal)->m_eState,
                  static_cast<uint32_t>(atGun ? KX_AI_STATE_DEFENDING : KX_AI_STATE_ATTACK));
    }
}

TEST_F(GunnerWorld, HeShoutsAtMostOnceInSixToNineSecondsHoweverOftenNewsComes) {
    Hear(*m_pxAI, {0, 0, 30});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 30});
    Suspicious suspicious(m_pxAI, &message);
    // Counted after construction, so a line spoken by the constructor would not be mistaken for
    // the shout.
    const uint32_t spoken = m_pxNPC->GetSpeechCount();
    for (int update = 0; update < 30; ++update) {
        // Switching sides each time makes every update bring a new position. At about 30 m the
        // news stays out of reach, so he does not leave to investigate halfway through.
        Hear(*m_pxAI, {(update % 2 == 0) ? 3.0f : -3.0f, 0, 30});
        suspicious.Update();
    }
    ASSERT_FALSE(suspicious.IsFinished());
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), spoken + 1);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), Suspicious::kSpeechShout);
    // The timer starts at 6 seconds or more, and at most 30 behaviour time slices can have passed
    // since the shout, which gives the lower limit.
    EXPECT_GE(suspicious.GetShoutTimer(), 6.0f - 30 * m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS));
}

TEST_F(GunnerWorld, ASuspiciousGunnerAtHisGunHandsItBackIfHeHeldIt) {
    KX_ServerEntity_GunEmplacement* const gun = MakeGun({0, -1.28f, 1.5f}, *m_pxAI);
    Hear(*m_pxAI, {0, 0, 30});
    {
        KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 30});
        Suspicious suspicious(m_pxAI, &message);
        ASSERT_EQ(suspicious.GetEmplacementGuid(), kGunGuid);
        EXPECT_EQ(gun->GetTakeFocusGuid(), 999u) << "going to the gun is not manning it";
        // Set by hand to put him down as the gun's pending user. The behaviour must withdraw this
        // when it is destroyed at the end of the block, along with its walk in slot 0.
        gun->SetPendingUserGuid(kGuid);
    }
    EXPECT_EQ(gun->GetPendingUserGuid(), 999u);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
}

// One low coverpoint 5 m up the waypoint line, shielding from a threat down the line behind the gunners.
class GunnersAndCover : public GunnerWorld {
protected:
    // The coverpoint faces -z, towards the threat, which is what makes it shield. There are no
    // emerge points, so stepping out is impossible, and the combat zone is made wide enough to
    // include the cover.
    void SetUp() override {
        GunnerWorld::SetUp();
        ai_test::LoadLine();
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
        KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
        point.m_iAllegianceGroup = 6;
        point.m_ucLowCover = 1;
        point.m_xPosition = {0.0f, 0.0f, 5.0f};
        point.m_xFacing = {0.0f, 0.0f, -1.0f};
        m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 100.0f;
    }
    // The behaviours must go while the coverpoint array still exists, because a behaviour releases
    // its claim on a coverpoint as it is destroyed. The base tear-down deletes behaviours again
    // and then finds none left.
    void TearDown() override {
        m_pxAI->DeleteAllBehaviours();
        KX_AI_Location_System::SetSizeOfCoverpointArray(0, 0);
        Tavik_AI_Navigation_System::Reset();
        GunnerWorld::TearDown();
    }
    // 25 m behind the origin: beyond the distance at which news from behind would send him off to
    // investigate, so he looks for cover instead.
    static constexpr Tavik_Vector_3 kThreat{0.0f, 0.0f, -25.0f};
    // Updates until the state changes (at most a minute of updates).
    static int32_t UpdateUntilStateChanges(Suspicious& suspicious) {
        const int32_t state = suspicious.GetState();
        for (int update = 0; update < 3600 && suspicious.GetState() == state && !suspicious.IsFinished(); ++update) {
            suspicious.Update();
        }
        return suspicious.GetState();
    }
};

TEST_F(GunnersAndCover, TwoSuspiciousGunnersNeverClaimTheSameCoverpoint) {
    KX_AI_System& other = *MakeNPC(kOtherGunnerGuid, 4, {0, 0, 1})->GetAISystem();
    other.GetGuardParameters().m_fCombatZoneRadius = 100.0f;
    AddGoal(other);
    Hear(*m_pxAI, kThreat);
    Hear(other, kThreat);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, kThreat);
    {
        // The claim is made in the constructor, before he has moved, and that is what stops the
        // second gunner, built right after, from choosing the same point. An index of -1 means he
        // holds none.
        Suspicious first(m_pxAI, &message);
        ASSERT_EQ(first.GetState(), Suspicious::STATE_MOVING_TO_COVER);
        EXPECT_EQ(first.GetCoverpointIndex(), 0);
        EXPECT_TRUE(KX_AI_Location_System::s_pxCoverpoints[0].IsOccupied());
        Suspicious second(&other, &message);
        EXPECT_EQ(second.GetState(), Suspicious::STATE_CROUCHED_IN_PLACE) << "the only cover is taken";
        EXPECT_EQ(second.GetCoverpointIndex(), -1);
    }
    EXPECT_FALSE(KX_AI_Location_System::s_pxCoverpoints[0].IsOccupied()) << "released when the behaviour goes";
}

TEST_F(GunnersAndCover, InCoverHeCrouchesFiveSecondsThenStandsFiveAndCrouchesAgain) {
    Hear(*m_pxAI, kThreat);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, kThreat);
    Suspicious suspicious(m_pxAI, &message);
    ASSERT_EQ(suspicious.GetState(), Suspicious::STATE_MOVING_TO_COVER);
    m_pxAI->DeleteAction(KX_AI_SLOT_0);
    suspicious.Update();
    ASSERT_EQ(suspicious.GetState(), Suspicious::STATE_IN_COVER_CROUCHED);
    // The timer starts on arrival and not when the walk begins, so a long way to the cover does
    // not shorten the first crouch.
    EXPECT_FLOAT_EQ(suspicious.GetCoverTimer(), Suspicious::kCoverTime);
    // A low coverpoint without emerge points: he stands up where he is rather than stepping out.
    EXPECT_EQ(UpdateUntilStateChanges(suspicious), Suspicious::STATE_IN_COVER_STANDING);
    EXPECT_FALSE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED));
    EXPECT_EQ(UpdateUntilStateChanges(suspicious), Suspicious::STATE_IN_COVER_CROUCHED);
    EXPECT_TRUE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED));
    EXPECT_FALSE(suspicious.IsFinished());
}

TEST_F(GunnersAndCover, ACoverpointThatStopsShieldingSendsHimToCrouchWhereHeStands) {
    Hear(*m_pxAI, kThreat);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, kThreat);
    Suspicious suspicious(m_pxAI, &message);
    m_pxAI->DeleteAction(KX_AI_SLOT_0);
    suspicious.Update();
    ASSERT_EQ(UpdateUntilStateChanges(suspicious), Suspicious::STATE_IN_COVER_STANDING);
    // The coverpoint turns its back on the threat and there is no other.
    KX_AI_Location_System::s_pxCoverpoints[0].m_xFacing = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(UpdateUntilStateChanges(suspicious), Suspicious::STATE_CROUCHED_IN_PLACE);
    EXPECT_EQ(suspicious.GetCoverpointIndex(), -1);
    EXPECT_FALSE(KX_AI_Location_System::s_pxCoverpoints[0].IsOccupied());
}

}  // namespace KX_AI_Emplacementman_test_scope
}  // namespace
