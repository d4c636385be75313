// The infantryman's alert behaviours: the attack's needs, grenade range, give-up rules, frozen unseen
// time in the cover run and dodges; no emplacement against a near threat; the defend's give-up and gun
// abandonment; the investigation's reaction within 20 m, its never-walk after attack and its stimulus
// rules; the suspicious NPC that came from attack, and one with cover in reach: the run to cover, the
// watches, the steps out to look and back, and the crouch after a stand-up in cover.
#include <gtest/gtest.h>

#include "engine/core/Tavik_Random.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Investigate.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Suspicious.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/InfantrySupport.h"

namespace {
namespace KX_AI_Behaviour_IM_test_scope {

// The GUIDs differ from one another and from 999, the value the tests below expect wherever no
// gun, no target or no user is set.
constexpr uint32_t kGuid = 6201;
constexpr uint32_t kThreatGuid = 6290;
constexpr uint32_t kMateGuid = 6202;
constexpr uint32_t kGunGuid = 6280;

// A goal that remembers the requests its behaviours make; its flags are set by the test.
class Goal : public KX_AI_LTG_Infantryman {
public:
    using KX_AI_LTG_Infantryman::KX_AI_LTG_Infantryman;
    // The request is copied into the list before the real goal handles it, so the tests can read
    // what a behaviour asked for whatever the goal then does with it.
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        KX_AI_LTG_Infantryman::RequestStateChange(request);
    }
    // Replaces the whole flag byte, so flags set earlier are lost. Tests call it before they
    // construct a behaviour, because the state and the vision delay are already checked straight
    // after construction.
    void SetFlags(uint8_t flags) { m_ucFlags = flags; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

// Makes the attack's inner steps callable from a test and lets it be placed in a given state. The
// rules themselves stay those of the real behaviour.
class Attack : public KX_AI_Behaviour_IM_AttackEnemies {
public:
    using KX_AI_Behaviour_IM_AttackEnemies::KX_AI_Behaviour_IM_AttackEnemies;
    using KX_AI_Behaviour_IM_AttackEnemies::ChooseEmplacement;
    using KX_AI_Behaviour_IM_AttackEnemies::GrenadeTest;
    using KX_AI_Behaviour_IM_AttackEnemies::MeasureThreat;
    // Only writes the three fields: no action is started and no coverpoint is claimed. It has to
    // come after construction, since the constructor makes its own first decision, and the next
    // Update then works from these values.
    void Set(int32_t state, float unseen, const Tavik_Vector_3& lastSeen) {
        m_iState = state;
        m_fUnseenTime = unseen;
        m_xLastSeenPosition = lastSeen;
    }
    // Sets only the behaviour's side of the bond. The gun's side, its focus, must be taken
    // separately with TakeFocus for the two to agree.
    void Man(uint32_t gun) { m_uEmplacementGuid = gun; }
};

// Keeps the place and facing it was sent to.
class RecordedOrientedWalk : public KX_AI_Action {
public:
    // The untyped parameters must point to a KX_AI_PointAndFacing, as the cast is unchecked. The
    // value is copied, so it outlives both the caller's variable and this action.
    RecordedOrientedWalk(KX_AI_System* owner, void* parameters)
        : KX_AI_Action(owner, KX_AI_ACTION_GET_TO_POINT_ORIENT, "recorded walk") {
        Last() = *static_cast<const KX_AI_PointAndFacing*>(parameters);
    }
    // Moves nobody, so the walk stays where it was ordered and a test can look at the order alone.
    void Update() override {}
    // One value shared by all instances and kept after the action is deleted. The next walk
    // overwrites it, so a test that compares two walks must copy the first.
    static KX_AI_PointAndFacing& Last() {
        static KX_AI_PointAndFacing last;
        return last;
    }
};

class Defend : public KX_AI_Behaviour_IM_Defend {
public:
    using KX_AI_Behaviour_IM_Defend::KX_AI_Behaviour_IM_Defend;
    using KX_AI_Behaviour_IM_Defend::GoBackToCover;
    // As in Attack, this changes fields without doing what entering the state would do. The
    // coverpoint index therefore stays whatever the constructor left, which the lost-cover test
    // relies on.
    void Set(int32_t state, float unseen, const Tavik_Vector_3& lastSeen) {
        m_iState = state;
        m_fUnseenTime = unseen;
        m_xLastSeenPosition = lastSeen;
    }
    void Man(uint32_t gun) { m_uEmplacementGuid = gun; }
};

class Investigate : public KX_AI_Behaviour_IM_Investigate {
public:
    using KX_AI_Behaviour_IM_Investigate::KX_AI_Behaviour_IM_Investigate;
    // Replaces the threat that the constructor took from its message, so a stimulus can be
    // compared with a fully known current one, including its time stamp.
    void SetCurrent(const ThreatDetails& details, int32_t state) {
        m_xCurrent = details;
        m_iState = state;
    }
};

class Behaviours : public infantry_test::InfantryWorld {
protected:
    // The world must exist before NPCs are made in it. The NPC stands at the origin and the threat
    // 20 m ahead on z, so in the tests a z coordinate on that line is also the distance in metres.
    void SetUp() override {
        InfantryWorld::SetUp();
        m_pxNPC = MakeNPC(kGuid, 4, {0, 0, 0});
        m_pxTeam->SetCharType(kGuid, 4);
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxGoal = new Goal(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        m_pxThreat = MakeNPC(kThreatGuid, 4, {0, 0, 20}, false);
    }
    // The target is the threat's GUID in every message, but the position is only what the message
    // claims. A test that wants the threat elsewhere has to move the actor as well.
    KX_AI_TM_SwitchState Message(uint32_t state, const Tavik_Vector_3& position, uint32_t source = 10) const {
        KX_AI_TM_SwitchState message;
        message.m_eState = state;
        message.m_uTargetGuid = kThreatGuid;
        message.m_xPosition = position;
        message.m_eAlertSource = source;
        return message;
    }
    // Null when nothing was requested, so callers assert on it before reading. The pointer leads
    // into the vector and may dangle once another request is added.
    const KX_AI_TM_StateRequest* LastRequest() const {
        return m_pxGoal->m_axRequests.empty() ? nullptr : &m_pxGoal->m_axRequests.back();
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_ServerActor_NPC* m_pxThreat = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
};

// ---- Attack.

struct NeedCase {
    // Becomes the suffix of the generated test's name, so it must be unique in its table and hold
    // only letters and digits.
    const char* name;
    // Squared metres: 9.0 is 3 m, 16.0 is 4 m and 900.0 is 30 m.
    float aimDistanceSq;
    bool visible;
    // The band is handed over ready-made beside the distance, so a row can vary one without the
    // other.
    KX_AI_ThreatRange range;
    bool approaching;
    bool retreating;
    KX_AI_Behaviour_IM_AttackEnemies::Need need;
};

class AttackNeeds : public ::testing::TestWithParam<NeedCase> {};

// DecideNeed is called without an object, so these rows need neither a world nor an NPC.
TEST_P(AttackNeeds, FromDistanceSightAndMovement) {
    const NeedCase& row = GetParam();
    EXPECT_EQ(KX_AI_Behaviour_IM_AttackEnemies::DecideNeed(row.aimDistanceSq, row.visible, row.range, row.approaching,
                                                           row.retreating),
              row.need);
}

using N = KX_AI_Behaviour_IM_AttackEnemies;
// Sight is decisive: 900 in band 5 holds while unseen but closes in once seen. Unseen, only the
// distance matters, with 8.9 fighting and exactly 9.0 holding. Seen, band 1 needs an approaching
// threat to back off and band 4 a retreating one to close in, while bands 0 and 5 give their
// answer without any movement.
INSTANTIATE_TEST_SUITE_P(
    Table, AttackNeeds,
    ::testing::Values(NeedCase{"UnseenWithin3mFights", 8.9f, false, 0, false, false, N::NEED_FIGHT},
                      NeedCase{"UnseenBeyond3mHoldsEvenNear", 9.0f, false, 0, true, false, N::NEED_HOLD},
                      NeedCase{"UnseenFarNeverAdvances", 900.0f, false, 5, false, true, N::NEED_HOLD},
                      NeedCase{"SeenInBandZeroBacksOff", 16.0f, true, 0, false, false, N::NEED_BACK_OFF},
                      NeedCase{"SeenInBandOneApproachingBacksOff", 30.0f, true, 1, true, false, N::NEED_BACK_OFF},
                      NeedCase{"SeenInBandOneStillHolds", 30.0f, true, 1, false, false, N::NEED_HOLD},
                      NeedCase{"SeenBeyondMaximumAdvances", 900.0f, true, 5, false, false, N::NEED_CLOSE_IN},
                      NeedCase{"SeenFarRetreatingAdvances", 600.0f, true, 4, false, true, N::NEED_CLOSE_IN},
                      NeedCase{"SeenFarStillHolds", 600.0f, true, 4, false, false, N::NEED_HOLD}),
    [](const ::testing::TestParamInfo<NeedCase>& info) { return std::string(info.param.name); });

TEST_F(Behaviours, GrenadesOnlyStrictlyBetween15And40Metres) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 20});
    Attack attack(m_pxAI, &message);
    // The grenade count is set on the team first and then carried into the NPC's tactical system
    // by ModifyFromTeamParameters. The order matters, as a later change to the team would not be
    // part of that call.
    m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_GRENADES, 3);
    m_pxAI->GetTacticalSystem().ModifyFromTeamParameters();
    // A throw also depends on chance, so one refusal proves nothing. Twenty tries are counted: a
    // forbidden distance must give exactly 0 and an allowed one at least 1.
    auto passes = [&](float distance) {
        int count = 0;
        for (int draw = 0; draw < 20; ++draw) {
            // The test takes a squared distance. 15 and 40 square to exactly 225 and 1600 in
            // float, so both limits are hit precisely and shown to be excluded.
            count += attack.GrenadeTest(distance * distance) ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(passes(15.0f), 0);
    EXPECT_EQ(passes(40.0f), 0);
    EXPECT_GT(passes(20.0f), 0);
    // A team-mate within 15 m of the target stops every throw.
    MakeNPC(kMateGuid, 4, {0, 0, 10});
    // The mate at z = 10 is 10 m from the target at z = 20, inside the 15 m limit, so the same 20
    // m that passed above now gives none.
    EXPECT_EQ(passes(20.0f), 0);
}

// One row sets up an attacker in cover, runs a single update and says whether it gives up and how
// many lines are spoken.
struct GiveUpCase {
    const char* name;
    float unseen;
    // Compared with the threat, which stands at z = 20: a last sighting at z = 5 is 15 m off and
    // counts as moved away, one at z = 19 is 1 m off and counts as near.
    Tavik_Vector_3 lastSeen;
    bool dead;
    bool ekLive;
    bool givesUp;
    size_t lines;
};

class AttackGiveUp : public Behaviours, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(AttackGiveUp, ByTimeDistanceAndDeath) {
    const GiveUpCase& row = GetParam();
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 20});
    Attack attack(m_pxAI, &message);
    // Set after construction, so that the single update below starts in cover with the row's
    // unseen time and last sighting.
    attack.Set(KX_AI_Behaviour_IM_AttackEnemies::STATE_IN_COVER, row.unseen, row.lastSeen);
    if (row.dead) {
        m_pxThreat->SetHealth(0.0f);
    }
    // With an entry already live the two lines for a dead target are not spoken, but the attacker
    // still gives up.
    if (row.ekLive) {
        m_pxTeam->AddEKEntry();
    }
    attack.Update();
    EXPECT_EQ(attack.IsFinished(), row.givesUp);
    if (row.givesUp) {
        // An assertion rather than an expectation, because the following lines read through the
        // pointer.
        ASSERT_NE(LastRequest(), nullptr);
        EXPECT_EQ(LastRequest()->m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
        EXPECT_EQ(LastRequest()->m_eAlertSource, 8u);
        EXPECT_EQ(LastRequest()->m_uTargetGuid, kThreatGuid);
    }
    EXPECT_EQ(Lines().size(), row.lines);
}

// Unseen time ends the attack at 10 s when the threat is away from its last seen place, and at 45
// s when it is still near it. Each pair of rows sits on either side of one limit: 9 and 10, then
// 44 and 45. The rows below a limit leave a whole second, so the time added by one update cannot
// carry them over it.
INSTANTIATE_TEST_SUITE_P(
    Table, AttackGiveUp,
    ::testing::Values(GiveUpCase{"MovedOffUnseen9s", 9.0f, {0, 0, 5}, false, false, false, 0},
                      GiveUpCase{"MovedOffUnseen10s", 10.0f, {0, 0, 5}, false, false, true, 0},
                      GiveUpCase{"NearUnseen44s", 44.0f, {0, 0, 19}, false, false, false, 0},
                      GiveUpCase{"NearUnseen45s", 45.0f, {0, 0, 19}, false, false, true, 0},
                      GiveUpCase{"DeadTarget", 0.0f, {0, 0, 20}, true, false, true, 2},
                      GiveUpCase{"DeadTargetEnemyKilledMarkerLive", 0.0f, {0, 0, 20}, true, true, true, 0}),
    [](const ::testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

TEST_F(Behaviours, UnseenTimeDoesNotGrowWhileRunningToCover) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 20});
    Attack attack(m_pxAI, &message);
    // The last sighting equals the threat's place, so the 45 s limit applies, and 44.99 leaves
    // only 0.01 s. Had the running update counted any real frame, the attack would end here.
    attack.Set(KX_AI_Behaviour_IM_AttackEnemies::STATE_RUNNING_TO_COVER, 44.99f, {0, 0, 20});
    attack.Update();
    EXPECT_FALSE(attack.IsFinished());
    EXPECT_FLOAT_EQ(attack.GetUnseenTime(), 44.99f);
    // The run is over (no action left in the slot): in cover the time counts again.
    ASSERT_EQ(attack.GetState(), KX_AI_Behaviour_IM_AttackEnemies::STATE_IN_COVER);
    // The first update ended the run and left the time at 44.99. This one adds its frame time in
    // cover, which passes 45, so the attack is given up.
    attack.Update();
    EXPECT_TRUE(attack.IsFinished());
}

TEST_F(Behaviours, DodgesAreAnyWayAloneAndSidewaysAwayFromANearAttackingMate) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 20});
    Attack attack(m_pxAI, &message);
    // Indexed by the direction returned, which must lie in 0 to 3. Forty draws give each of the
    // four directions ample chance to turn up.
    bool seen[4] = {};
    for (int draw = 0; draw < 40; ++draw) {
        seen[attack.GetBestDodgeDirection()] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);

    KX_ServerActor_NPC* const mate = MakeNPC(kMateGuid, 4, {2, 0, 0});
    // Standing near is not enough for this case: the mate is also recorded as attacking, which is
    // what the rule under test looks for.
    m_pxTeam->UpdateMemberState(kMateGuid, KX_AI_STATE_ATTACK, kThreatGuid);
    for (int draw = 0; draw < 10; ++draw) {
        // With the mate 2 m off on the +x side the answer is 0 in each draw, so chance no longer
        // plays a part. Moving it to -x turns the answer to 1.
        EXPECT_EQ(attack.GetBestDodgeDirection(), 0);
    }
    mate->SetPosition({-2, 0, 0});
    EXPECT_EQ(attack.GetBestDodgeDirection(), 1);
    // A mate 4 m away no longer counts as near.
    mate->SetPosition({-4, 0, 0});
    bool anyForwardOrBack = false;
    for (int draw = 0; draw < 40; ++draw) {
        // Directions 2 and 3 are the ones that are not sideways. A single one in forty draws shows
        // that the choice is free again.
        anyForwardOrBack |= attack.GetBestDodgeDirection() >= 2;
    }
    EXPECT_TRUE(anyForwardOrBack);
}

TEST_F(Behaviours, NoEmplacementAgainstAThreatWithin15MetresEvenAPresetOne) {
    auto* const gun = new KX_ServerEntity_GunEmplacement(kGunGuid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
    gun->SetPosition({0, 0, 2});
    m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 14});
    // The actor is moved to match the message, so the measured distance is 14 m, just inside the
    // 15 m limit.
    m_pxThreat->SetPosition({0, 0, 14});
    Attack attack(m_pxAI, &message);
    // ChooseEmplacement is called directly here, outside Update, so the threat has to be measured
    // first for the distance limit to have something to work on.
    attack.MeasureThreat();
    // The second argument switches the distance limit on. The gun is the preset one and only 2 m
    // away, yet the near threat still rules it out.
    EXPECT_FALSE(attack.ChooseEmplacement(true, true, KX_AI_Behaviour_IM_AttackEnemies::STATE_GOING_TO_EMPLACEMENT));
    // A refusal leaves the behaviour without a gun.
    EXPECT_EQ(attack.GetEmplacementGuid(), 999u);
    // The defending form ignores the limit.
    EXPECT_TRUE(attack.ChooseEmplacement(true, false, KX_AI_Behaviour_IM_AttackEnemies::STATE_GOING_TO_EMPLACEMENT));
    EXPECT_EQ(attack.GetEmplacementGuid(), kGunGuid);
    // Choosing a gun also books it: the NPC's GUID is stored in the gun as its pending user before
    // the NPC has arrived.
    EXPECT_EQ(gun->GetPendingUserGuid(), kGuid);
}

// Deciding afresh the NPC walks to the operator place behind the gun; deciding after cover it walks to
// the place and yaw the gun offers its users.
TEST_F(Behaviours, TheWalkToAGunGoesBehindItOrToItsUsePlace) {
    auto* const gun = new KX_ServerEntity_GunEmplacement(kGunGuid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
    gun->SetPosition({0, 0, 30});
    gun->SetUsePosition({1, 0, 28});
    // A quarter turn in radians. Yaw 0 faces +z, so this yaw gives the facing (sin, 0, cos) = (1,
    // 0, 0) checked at the end.
    gun->SetUseOrientY(1.5707964f);
    m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
    // Puts the recording action in place of the walk to a point and facing. It must be registered
    // before ChooseEmplacement, which creates that action through its id.
    KX_AI_Placement_New_Support::RegisterAction<RecordedOrientedWalk>(KX_AI_ACTION_GET_TO_POINT_ORIENT,
                                                                      "recorded walk");
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 20});
    Attack attack(m_pxAI, &message);
    attack.MeasureThreat();

    ASSERT_TRUE(attack.ChooseEmplacement(true, false, KX_AI_Behaviour_IM_AttackEnemies::STATE_GOING_TO_EMPLACEMENT));
    // Copied by value, since the second walk below overwrites the shared record.
    const KX_AI_PointAndFacing behind = RecordedOrientedWalk::Last();
    EXPECT_NEAR(behind.m_xPosition.x, 0.0f, 1e-5f);
    EXPECT_NEAR(behind.m_xPosition.y, 1.28f, 1e-5f);
    // The gun stands at z = 30 and faces +z, so 28.5 is 1.5 m behind it. The NPC is to face the
    // way the gun faces, and this walk asks for a precise arrival.
    EXPECT_NEAR(behind.m_xPosition.z, 28.5f, 1e-5f);
    EXPECT_EQ(behind.m_xFacing, Tavik_Vector_3(0, 0, 1));
    EXPECT_TRUE(behind.m_bPreciseArrival);

    // The first choice booked the gun and started a walk. Both are cleared so that the second
    // choice begins from a free gun and an empty slot.
    gun->SetPendingUserGuid(999);
    m_pxAI->DeleteAllActions();
    // The first argument is now false, the case of deciding after cover: the gun's own use place
    // and yaw are taken and no precise arrival is asked for.
    ASSERT_TRUE(attack.ChooseEmplacement(false, false, KX_AI_Behaviour_IM_AttackEnemies::STATE_GOING_TO_EMPLACEMENT));
    const KX_AI_PointAndFacing usePlace = RecordedOrientedWalk::Last();
    EXPECT_EQ(usePlace.m_xPosition, Tavik_Vector_3(1, 0, 28));
    EXPECT_NEAR(usePlace.m_xFacing.x, 1.0f, 1e-6f);
    EXPECT_NEAR(usePlace.m_xFacing.z, 0.0f, 1e-6f);
    EXPECT_FALSE(usePlace.m_bPreciseArrival);
    m_pxAI->DeleteAllActions();
}

// A heavy machine gun at the origin resting turned away from the threats ahead (its rest facing decides
// where it can bear).
KX_ServerEntity_GunEmplacement* GunFacingAway() {
    auto* const gun = new KX_ServerEntity_GunEmplacement(kGunGuid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
    gun->SetPosition({0, 0, 0});
    Tavik_Matrix_3x3 backwards;
    // Half a turn about the upright axis: x and z change sign and y stays. The forward direction
    // (0, 0, 1) becomes (0, 0, -1), so a threat at z = 20 lies straight behind the gun. Turning
    // two axes keeps this a true rotation and not a mirror image.
    backwards.SetColumn(0, {-1, 0, 0});
    backwards.SetColumn(1, {0, 1, 0});
    backwards.SetColumn(2, {0, 0, -1});
    gun->SetRestOrientation(backwards);
    gun->SetOrientation(backwards);
    return gun;
}

// Manning a gun that cannot bear on the threat, the attacker drops the weapon manager's target.
TEST_F(Behaviours, AnAttackerOnAGunThatCannotBearDropsItsTarget) {
    KX_ServerEntity_GunEmplacement* const gun = GunFacingAway();
    // The gun must know its user as well as the behaviour knowing its gun, so the focus is taken
    // here and Man is called below.
    ASSERT_TRUE(gun->TakeFocus(kGuid));
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 20});
    Attack attack(m_pxAI, &message);
    attack.Set(KX_AI_Behaviour_IM_AttackEnemies::STATE_ON_EMPLACEMENT, 0.0f, {0, 0, 20});
    attack.Man(kGunGuid);
    // Given a target first, so that finding 999 after the update shows it was dropped and not
    // merely unset.
    m_pxAI->GetWeaponManager().SetTargetGuid(kThreatGuid);
    attack.Update();
    // One update on a gun that cannot bear costs the target but not the place: the attacker is
    // still on the emplacement.
    ASSERT_EQ(attack.GetState(), KX_AI_Behaviour_IM_AttackEnemies::STATE_ON_EMPLACEMENT);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u);
}

// The attacker and the defender keep their threat actor by GUID, not by pointer: a threat deleted
// between two updates (a level script, a respawn) is simply no longer found.
template <class Fighter>
void FightOnAfterTheThreatIsDeleted(KX_AI_System* ai, KX_ServerActor_NPC*& threat, uint32_t state, int32_t standState,
                                    KX_AI_TM_SwitchState message) {
    // The message is the function's own copy, so its state can be changed without touching the
    // caller's.
    message.m_eState = state;
    Fighter fighter(ai, &message);
    // An assertion here returns from this helper only. The calling test goes on, so the defender
    // is still tried if the attacker's part stops early.
    ASSERT_FALSE(fighter.IsFinished());
    fighter.Set(standState, 0.0f, {0, 0, 20});
    // Several updates with a live threat, followed by a move and one more, let the fighter gather
    // whatever it keeps about the actor before that actor is deleted.
    for (int update = 0; update < 3; ++update) {
        fighter.Update();
    }
    threat->SetPosition({4, 0, 12});
    fighter.Update();
    delete threat;
    // The parameter is a reference to the fixture's own pointer, so clearing it leaves no dangling
    // pointer there either.
    threat = nullptr;
    // Makes sure the lookup by GUID really fails now; otherwise the updates below would prove
    // nothing about a missing threat.
    ASSERT_EQ(KX_ServerEntity_Actor::FindEntity(kThreatGuid), nullptr);
    // Giving up within these updates is a valid outcome, so the loop stops there. What counts is
    // that no update touches the deleted actor.
    for (int update = 0; update < 10 && !fighter.IsFinished(); ++update) {
        fighter.Update();
    }
    EXPECT_EQ(fighter.GetThreatGuid(), kThreatGuid) << "the threat is still what it fights, by GUID";
}

TEST_F(Behaviours, AThreatDeletedMidFightLeavesTheNextUpdatesSafe) {
    {
        SCOPED_TRACE("attacker");
        FightOnAfterTheThreatIsDeleted<Attack>(m_pxAI, m_pxThreat, KX_AI_STATE_ATTACK,
                                               KX_AI_Behaviour_IM_AttackEnemies::STATE_STAND_AND_FIGHT,
                                               Message(KX_AI_STATE_ATTACK, {0, 0, 20}));
    }
    // The attacker is gone, but its actions may still be in the AI's slots. They are cleared, and
    // a new threat with the same GUID is made, so the defender starts from a like situation.
    m_pxAI->DeleteAllActions();
    m_pxThreat = MakeNPC(kThreatGuid, 4, {0, 0, 20}, false);
    {
        SCOPED_TRACE("defender");
        FightOnAfterTheThreatIsDeleted<Defend>(m_pxAI, m_pxThreat, KX_AI_STATE_DEFENDING,
                                               KX_AI_Behaviour_IM_Defend::STATE_STAND_AND_FIGHT,
                                               Message(KX_AI_STATE_DEFENDING, {0, 0, 20}));
    }
}

// ---- Defend.

struct DefendGiveUpCase {
    // Serves as the generated test's name, so letters and digits only.
    const char* name;
    Tavik_Vector_3 lastSeen;
    float unseen;
    bool givesUp;
};

class DefendGiveUp : public Behaviours, public ::testing::WithParamInterface<DefendGiveUpCase> {};

TEST_P(DefendGiveUp, AfterOneSecondWhenTheThreatMovedElseTwenty) {
    const DefendGiveUpCase& row = GetParam();
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 20});
    Defend defend(m_pxAI, &message);
    // Applied after construction, which would otherwise leave the defender in the state it chose
    // itself.
    defend.Set(KX_AI_Behaviour_IM_Defend::STATE_IN_COVER, row.unseen, row.lastSeen);
    defend.Update();
    EXPECT_EQ(defend.IsFinished(), row.givesUp);
    if (row.givesUp) {
        ASSERT_NE(LastRequest(), nullptr);
        // A defender that gives up turns suspicious, whereas an attacker goes on to investigate.
        EXPECT_EQ(LastRequest()->m_eState, static_cast<uint32_t>(KX_AI_STATE_SUSPICIOUS));
    }
}

// The threat is at z = 20, so z = 15 means it moved 5 m and z = 16 means 4 m, which still counts
// as staying. The limits are 1 s and 20 s. The rows at 0.95 and 19.9 must stay below them even
// with one update's frame time added.
INSTANTIATE_TEST_SUITE_P(Table, DefendGiveUp,
                         ::testing::Values(DefendGiveUpCase{"Moved5mUnseenUnder1s", {0, 0, 15}, 0.95f, false},
                                           DefendGiveUpCase{"Moved5mUnseen1s", {0, 0, 15}, 1.0f, true},
                                           DefendGiveUpCase{"StillUnseen19s", {0, 0, 16}, 19.9f, false},
                                           DefendGiveUpCase{"StillUnseen20s", {0, 0, 16}, 20.0f, true}),
                         [](const ::testing::TestParamInfo<DefendGiveUpCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Behaviours, ADefenderLeavesAGunThatCannotBearAfterEightUpdates) {
    KX_ServerEntity_GunEmplacement* const gun = GunFacingAway();
    ASSERT_TRUE(gun->TakeFocus(kGuid));
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 20});
    Defend defend(m_pxAI, &message);
    defend.Set(KX_AI_Behaviour_IM_Defend::STATE_ON_EMPLACEMENT, 0.0f, {0, 0, 20});
    defend.Man(kGunGuid);
    // Seven updates pass with the defender still at the gun, and the eighth, after the loop, makes
    // it leave. Checking each one fixes the exact count.
    for (int update = 0; update < 7; ++update) {
        // The update drops the target, so it is set again every time. Without this only the first
        // round would show a drop.
        m_pxAI->GetWeaponManager().SetTargetGuid(kThreatGuid);
        defend.Update();
        ASSERT_EQ(defend.GetState(), KX_AI_Behaviour_IM_Defend::STATE_ON_EMPLACEMENT) << "update " << update;
        EXPECT_FALSE(defend.GetMayShoot());
        EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u) << "the gun's target is dropped";
    }
    defend.Update();
    EXPECT_EQ(defend.GetState(), KX_AI_Behaviour_IM_Defend::STATE_DECIDING);
    EXPECT_EQ(defend.GetEmplacementGuid(), 999u);
    // Leaving frees both sides: the behaviour forgets the gun and the gun forgets its user, so it
    // can be taken by someone else.
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
}

TEST_F(Behaviours, ADefenderOutOfACoverThatWentDecidesAfreshInsteadOfStandingThere) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 20});
    Defend defend(m_pxAI, &message);
    // Stepping out to shoot when blind fire sends it back, but its coverpoint is no more.
    defend.Set(KX_AI_Behaviour_IM_Defend::STATE_STEPPING_OUT_TO_SHOOT, 0.0f, {0, 0, 20});
    // Set claimed no coverpoint, so the index is -1. This stands for a cover that no longer
    // exists.
    ASSERT_EQ(defend.GetCoverpointIndex(), -1);
    defend.GoBackToCover();
    EXPECT_EQ(defend.GetState(), KX_AI_Behaviour_IM_Defend::STATE_DECIDING);
    // Along with the new state the timer and the shooting flags go back to neutral: shooting
    // allowed, no forced fire, not exposed. The fresh decision thus carries nothing over from the
    // step out.
    EXPECT_EQ(defend.GetStateTimer(), 0.0f);
    EXPECT_TRUE(defend.GetMayShoot());
    EXPECT_FALSE(defend.GetKeepFiring());
    EXPECT_FALSE(defend.GetExposed());
}

// ---- Investigate.

TEST_F(Behaviours, ASeenThreatWithin20MetresAsksForTheAttackInTheSameUpdate) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_INVESTIGATE, {0, 0, 60}, 8);
    m_pxThreat->SetPosition({0, 0, 60});
    Investigate investigate(m_pxAI, &message);
    ASSERT_FALSE(investigate.IsFinished());
    // Shows that a delay is really pending, so that finishing below cannot be explained by its
    // having run out.
    EXPECT_GT(investigate.GetVisionDelay(), 0.0f);
    // The clock moves on before the sighting is noted, because a report no newer than the current
    // one is not acted on, as the stimulus rules below show.
    Tavik_Timers::s_fLocalScaledTime += 1.5f;
    // The investigator is at the origin, so a sighting at z = 12 is 12 m off, inside the 20 m
    // within which the delay is skipped.
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, {0, 0, 12});
    investigate.Update();
    EXPECT_TRUE(investigate.IsFinished());
    EXPECT_EQ(investigate.GetState(), KX_AI_Behaviour_IM_Investigate::STATE_FINISHED);
    ASSERT_NE(LastRequest(), nullptr);
    EXPECT_EQ(LastRequest()->m_eState, static_cast<uint32_t>(KX_AI_STATE_ATTACK));
    // The request carries source 10, the sighting, and not the 8 with which the investigation
    // began.
    EXPECT_EQ(LastRequest()->m_eAlertSource, 10u);
}

// At 40 m the sighting is outside the 20 m, so a single update must leave both the behaviour
// running and some delay still to go.
TEST_F(Behaviours, ASeenThreatFarAwayIsReactedToOnlyOnceTheDelayRunsOut) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_INVESTIGATE, {0, 0, 40}, 10);
    m_pxThreat->SetPosition({0, 0, 40});
    Investigate investigate(m_pxAI, &message);
    ASSERT_GT(investigate.GetVisionDelay(), 0.0f);
    Tavik_Timers::s_fLocalScaledTime += 1.5f;
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, {0, 0, 40});
    investigate.Update();
    EXPECT_FALSE(investigate.IsFinished());
    EXPECT_GT(investigate.GetVisionDelay(), 0.0f);
}

TEST_F(Behaviours, AfterAttackTheInvestigatorNeverWalks) {
    tools::NavigationGraph graph;
    // Three waypoints 5 m apart, joined in a row from the NPC to the message's position at z = 10.
    // The graph is loaded before the behaviours are constructed, since their first state is
    // checked at once and already depends on having a route.
    graph.waypoints = {ai_test::At(0, 0, 0, 2.0f), ai_test::At(0, 0, 5, 2.0f), ai_test::At(0, 0, 10, 2.0f)};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    ai_test::LoadGraph(graph);
    // The flag must be on the goal before construction, because both the choice to run and the
    // zero delay are made there.
    m_pxGoal->SetFlags(KX_AI_LTG_Soldier::FLAG_CAME_FROM_ATTACK);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_INVESTIGATE, {0, 0, 10}, 9);
    Investigate investigate(m_pxAI, &message);
    EXPECT_EQ(investigate.GetState(), KX_AI_Behaviour_IM_Investigate::STATE_RUNNING);
    EXPECT_EQ(investigate.GetVisionDelay(), 0.0f);

    // The same message and graph with the flag cleared now give a walk, so the flag alone makes
    // the difference.
    m_pxGoal->SetFlags(0);
    Investigate walker(m_pxAI, &message);
    EXPECT_EQ(walker.GetState(), KX_AI_Behaviour_IM_Investigate::STATE_WALKING);
    // The navigation data is shared by the whole process and would otherwise remain for later
    // tests. Only expectations stand above, which do not return early, so this line is reached
    // even if one fails.
    Tavik_AI_Navigation_System::Reset();
}

// A current threat and a new report about it or another one, with the expected decision. The
// sources are raw numbers; 6 takes the part of no source at all.
struct StimulusCase {
    const char* name;
    uint32_t currentSource;
    // The raw state number. The rows use 1 as walking and 12 and 13 as searching, so renumbering
    // the behaviour's states would change what they test.
    int32_t state;
    uint32_t newSource;
    uint32_t newGuid;
    float newTime;
    Tavik_Vector_3 newPosition;
    bool act;
};

class StimulusRules : public Behaviours, public ::testing::WithParamInterface<StimulusCase> {};

TEST_P(StimulusRules, ActOnIt) {
    const StimulusCase& row = GetParam();
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_INVESTIGATE, {0, 0, 10}, 8);
    Investigate investigate(m_pxAI, &message);
    KX_AI_Behaviour_IM_Investigate::ThreatDetails current;
    current.m_uThreatGuid = kThreatGuid;
    current.m_xPosition = {0, 0, 10};
    current.m_eAlertSource = row.currentSource;
    // The fixed point for the rows' times: 20 is newer, 10 is equal and 5 is older.
    current.m_fTimeStamp = 10.0f;
    // Must follow construction, since it replaces the threat details taken from the message.
    investigate.SetCurrent(current, row.state);
    KX_AI_Behaviour_IM_Investigate::ThreatDetails details;
    details.m_uThreatGuid = row.newGuid;
    details.m_xPosition = row.newPosition;
    details.m_eAlertSource = row.newSource;
    details.m_fTimeStamp = row.newTime;
    // Despite its name the method is used as a question: its result says whether the new details
    // should be acted on.
    EXPECT_EQ(investigate.SetShouldActionThreatDetails(details), row.act);
}

// The current threat is at z = 10, so this is 10 m away from it and kNear only 0.5 m.
constexpr Tavik_Vector_3 kFar{0, 0, 20};
constexpr Tavik_Vector_3 kNear{0, 0, 10.5f};
// Another threat is taken even with the older time 5, while for the same threat an equal time is
// refused. A report of source 4 needs some movement: 0.05 m is too little and 0.2 m enough.
// Gunfire close to the known place is ignored while walking but taken while searching, and gunfire
// far from it is taken in either case shown by its row.
INSTANTIATE_TEST_SUITE_P(
    Table, StimulusRules,
    ::testing::Values(StimulusCase{"NoneNever", 6, 1, 6, kThreatGuid, 20, kFar, false},
                      StimulusCase{"FirstAlways", 6, 1, 7, kThreatGuid, 20, kFar, true},
                      StimulusCase{"OtherThreat", 8, 1, 7, 1, 5, kFar, true},
                      StimulusCase{"NotNewer", 8, 1, 10, kThreatGuid, 10, kFar, false},
                      StimulusCase{"SightingNear", 8, 1, 10, kThreatGuid, 20, kNear, true},
                      StimulusCase{"MeleeBarelyMoved", 4, 1, 4, kThreatGuid, 20, {0, 0, 10.05f}, false},
                      StimulusCase{"MeleeMoved", 4, 1, 4, kThreatGuid, 20, {0, 0, 10.2f}, true},
                      StimulusCase{"HitAfterGunfire", 8, 1, 2, kThreatGuid, 20, kFar, false},
                      StimulusCase{"HitAfterImpact", 3, 1, 2, kThreatGuid, 20, kFar, true},
                      StimulusCase{"ExplosionWhileWalking", 8, 1, 7, kThreatGuid, 20, kFar, false},
                      StimulusCase{"ExplosionWhileSearching", 8, 12, 7, kThreatGuid, 20, kFar, true},
                      StimulusCase{"ImpactAfterGunfire", 8, 1, 3, kThreatGuid, 20, kFar, false},
                      StimulusCase{"FiveAfterImpact", 3, 1, 5, kThreatGuid, 20, kFar, true},
                      StimulusCase{"GunfireNearWhileWalking", 8, 1, 8, kThreatGuid, 20, kNear, false},
                      StimulusCase{"GunfireNearWhileSearching", 8, 13, 8, kThreatGuid, 20, kNear, true},
                      StimulusCase{"GunfireFar", 8, 1, 8, kThreatGuid, 20, kFar, true}),
    [](const ::testing::TestParamInfo<StimulusCase>& info) { return std::string(info.param.name); });

// ---- Suspicious.

TEST_F(Behaviours, ASuspiciousNpcFromAttackAsksToDefendAtFirstSight) {
    m_pxGoal->SetFlags(KX_AI_LTG_Soldier::FLAG_CAME_FROM_ATTACK);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 40}, 8);
    KX_AI_Behaviour_IM_Suspicious suspicious(m_pxAI, &message);
    // This fixture lays out no coverpoints, so the NPC goes straight to crouching in the open.
    EXPECT_EQ(suspicious.GetState(), KX_AI_Behaviour_IM_Suspicious::STATE_CROUCHED_IN_OPEN);
    // An update without any sighting must change nothing. This shows that the flag alone does not
    // trigger the request.
    suspicious.Update();
    EXPECT_FALSE(suspicious.IsFinished());
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, {0, 0, 40});
    // The first update after the sighting ends the behaviour, with no delay to wait out even at 40
    // m.
    suspicious.Update();
    EXPECT_TRUE(suspicious.IsFinished());
    ASSERT_NE(LastRequest(), nullptr);
    EXPECT_EQ(LastRequest()->m_eState, static_cast<uint32_t>(KX_AI_STATE_DEFENDING));
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_Behaviour_IM_Suspicious::kLineSeen);
}

// The same 40 m sighting without the flag: the first update must not finish, but a later one must.
TEST_F(Behaviours, AnOrdinarySuspiciousNpcWaitsOutTheVisionDelay) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 40}, 8);
    KX_AI_Behaviour_IM_Suspicious suspicious(m_pxAI, &message);
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, {0, 0, 40});
    suspicious.Update();
    EXPECT_FALSE(suspicious.IsFinished());
    // The limit keeps a behaviour that does not finish from hanging the test; the check after the
    // loop then fails.
    for (int update = 0; update < 600 && !suspicious.IsFinished(); ++update) {
        suspicious.Update();
    }
    EXPECT_TRUE(suspicious.IsFinished());
}

// A suspicious NPC with cover in reach, made suspicious through its goal and run by its AI frame by
// frame: a coverpoint 3.6 m off facing the threat 20 m ahead, with one emerge point beside it, on a
// waypoint line the runs follow. The NPC's body is put where a walk ends.
class SuspiciousInCover : public Behaviours {
protected:
    using Suspicious = KX_AI_Behaviour_IM_Suspicious;
    static constexpr int32_t kRunning = Suspicious::STATE_RUNNING_TO_COVER;
    static constexpr int32_t kCrouched = Suspicious::STATE_CROUCHED_IN_COVER;
    static constexpr int32_t kStanding = Suspicious::STATE_STANDING;
    static constexpr int32_t kSteppingOut = Suspicious::STATE_STEPPING_OUT;
    static constexpr int32_t kSteppingBack = Suspicious::STATE_STEPPING_BACK;
    inline static const Tavik_Vector_3 kCover{3, 0, 2};
    // 2 m to the side of the cover at the same depth, so both the step out and the step back are
    // pure sideways moves.
    inline static const Tavik_Vector_3 kEmerge{5, 0, 2};
    inline static const Tavik_Vector_3 kThreat{0, 0, 20};

    void SetUp() override {
        Behaviours::SetUp();
        tools::NavigationGraph graph;
        // One waypoint each for the start, the cover and the emerge point, so the run and the
        // steps all have a route.
        graph.waypoints = {ai_test::At(0, 0, 0, 2.0f), ai_test::At(3, 0, 2, 2.0f), ai_test::At(5, 0, 2, 2.0f)};
        tools::NavigationWriter::Connect(graph, 0, 1);
        tools::NavigationWriter::Connect(graph, 1, 2);
        ai_test::LoadGraph(graph);
        // The location arrays are shared by the process, so whatever is left in them goes before
        // new sizes are set.
        KX_AI_Location_System::Shutdown();
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(1, 1));
        KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = kEmerge;
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
        KX_AI_Coverpoint& point = Coverpoint();
        point.m_iAllegianceGroup = 6;
        point.m_xPosition = kCover;
        point.m_xFacing = {0, 0, 1};
        // A coverpoint names its emerge points by first index and count, here index 0 and one
        // entry. The range must lie within the array sized above.
        point.m_iFirstEmergePoint = 0;
        point.m_iNumEmergePoints = 1;
        m_pxThreat->SetPosition(kThreat);
        // Cover is sought within the NPC's combat zone.
        m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, 0};
        m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 30.0f;
    }
    void TearDown() override {
        // The order matters. A behaviour releases its coverpoint when it is deleted, so the
        // behaviours go while the location arrays still exist. The AI itself belongs to the world,
        // which is taken down last.
        m_pxAI->DeleteAllBehaviours();
        m_pxAI->DeleteAllActions();
        KX_AI_Location_System::Shutdown();
        Tavik_AI_Navigation_System::Reset();
        Behaviours::TearDown();
    }
    // A reference into the shared array: valid only until the array is resized or shut down.
    static KX_AI_Coverpoint& Coverpoint() { return KX_AI_Location_System::s_pxCoverpoints[0]; }

    Suspicious* GrowSuspicious() {
        KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, kThreat, 8);
        // Sent through the goal and not built on the stack, so the behaviour sits in the AI's slot
        // 0 and is run and deleted by the AI.
        m_pxGoal->HandleMessage(&message);
        // Null if the slot is empty or holds another kind of behaviour. The pointer must not be
        // used after the slots are emptied.
        return dynamic_cast<Suspicious*>(m_pxAI->GetBehaviour(0));
    }
    // One frame of the AI; the body stays where the test puts it.
    void Frame() { ai_test::ThinkFrame(*m_pxAI, false); }
    // Frames until the behaviour leaves its state (a walk's end puts the body where it was going); the
    // game time that took.
    float Watch(Suspicious& suspicious, int limit = 1200) {
        const int32_t start = suspicious.GetState();
        float time = 0.0f;
        for (int frame = 0; frame < limit && suspicious.GetState() == start; ++frame) {
            // The body is put at the walk's goal before each frame, so arrival can be noticed
            // within that frame. Running and stepping back both end at the cover, stepping out at
            // the emerge point.
            if (start == kRunning || start == kSteppingBack) {
                m_pxNPC->SetPosition(kCover);
            } else if (start == kSteppingOut) {
                m_pxNPC->SetPosition(kEmerge);
            }
            Frame();
            // Added after the frame, so the frame that changes the state is counted as well. At
            // the limit the function returns with the state unchanged, which the callers' state
            // checks then catch.
            time += Tavik_Timers::s_fGameTime;
        }
        return time;
    }
    bool Crouched() const { return m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED); }
    bool DirectionalMoves() const {
        return m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS);
    }
};

// A high cover always sends the NPC out to its emerge point when a watch ends: out, a watch there,
// back, a watch in cover, and out again.
TEST_F(SuspiciousInCover, ItRunsToCoverWatchesStepsOutToLookAndBack) {
    Suspicious* const suspicious = GrowSuspicious();
    ASSERT_NE(suspicious, nullptr);
    ASSERT_EQ(suspicious->GetState(), kRunning);
    EXPECT_EQ(suspicious->GetCoverpointIndex(), 0);
    EXPECT_TRUE(Coverpoint().IsOccupied());
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_RUN) << "a high cover is run to upright";
    // The length of one frame, used as the tolerance for the watches: the time grows in whole
    // frames, so it can miss the watch time by a frame or so at either end.
    const float frame = Tavik_Timers::s_fGameTime;

    Watch(*suspicious);
    ASSERT_EQ(suspicious->GetState(), kCrouched);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr) << "the run's action is gone";
    // The second round shows that timers, flags and exposure are properly set back after the first
    // and that the cycle can repeat.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_NEAR(Watch(*suspicious), Suspicious::kWatchTime, 2.0f * frame) << "a watch in cover";
        ASSERT_EQ(suspicious->GetState(), kSteppingOut);
        EXPECT_TRUE(DirectionalMoves());
        Watch(*suspicious);
        ASSERT_EQ(suspicious->GetState(), kStanding) << "at the emerge point";
        EXPECT_FALSE(DirectionalMoves());
        EXPECT_NEAR(Watch(*suspicious), Suspicious::kWatchTime, 2.0f * frame) << "a watch at the emerge point";
        ASSERT_EQ(suspicious->GetState(), kSteppingBack) << "exposed: back into cover";
        EXPECT_TRUE(DirectionalMoves());
        Watch(*suspicious);
        ASSERT_EQ(suspicious->GetState(), kCrouched);
        EXPECT_FALSE(DirectionalMoves());
    }
    EXPECT_FALSE(suspicious->IsFinished());
    EXPECT_TRUE(Coverpoint().IsOccupied());
    // The goal ends the behaviour: the coverpoint is let go.
    m_pxAI->DeleteAllBehaviours();
    // The behaviour was destroyed by the call above, so only the coverpoint may be looked at from
    // here on.
    EXPECT_FALSE(Coverpoint().IsOccupied());
}

// A low cover sends the NPC out at the end of a watch on one coin in two, and otherwise has it stand up
// in cover. A stand-up at the emerge point always ends with the step back; one in cover, even the first
// after a step back, ends crouching again in cover.
TEST_F(SuspiciousInCover, AfterAStepOutAndBackTheNextStandUpInCoverCrouchesAgain) {
    // Set before the NPC grows suspicious, because the way it runs to cover is chosen at that
    // moment.
    Coverpoint().m_ucLowCover = 1;
    Suspicious* const suspicious = GrowSuspicious();
    ASSERT_NE(suspicious, nullptr);
    ASSERT_EQ(suspicious->GetState(), kRunning);
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_CROUCH_RUN)
        << "a low cover is run to crouching";
    Watch(*suspicious);
    ASSERT_EQ(suspicious->GetState(), kCrouched);

    // The coins are tossed from the generator's start: the run to cover may have drawn a number that
    // depends on what earlier tests left, and the cases below must be reached in every order.
    Tavik_Random::Initialise();
    // Two memories carry the history: how the current stand-up began, and how the last crouch in
    // cover began. The crouch at this point came from the run, hence the second one's starting
    // value.
    int32_t enteredStandingFrom = -1;
    int32_t lastCrouchedFrom = kRunning;
    int standUpsInCover = 0;
    int standUpsRightAfterAStepBack = 0;
    int stepsOut = 0;
    // Each pass follows one change of state. Eighty passes give the coin tosses room to reach
    // every case that is counted.
    for (int change = 0; change < 80 && !suspicious->IsFinished(); ++change) {
        const int32_t from = suspicious->GetState();
        Watch(*suspicious);
        const int32_t to = suspicious->GetState();
        SCOPED_TRACE(testing::Message() << "change " << change << ": " << from << " to " << to);
        if (from == kCrouched) {
            ASSERT_TRUE(to == kSteppingOut || to == kStanding);
            stepsOut += to == kSteppingOut ? 1 : 0;
            if (to == kStanding) {
                EXPECT_FALSE(Crouched()) << "it stands up in cover";
            }
        }
        if (to == kStanding) {
            enteredStandingFrom = from;
        }
        if (from == kStanding) {
            // Standing looks the same at the emerge point and in cover; only the way it was
            // entered tells them apart, and with it where it must lead.
            if (enteredStandingFrom == kSteppingOut) {
                EXPECT_EQ(to, kSteppingBack);
            } else {
                EXPECT_EQ(to, kCrouched) << "not exposed: it crouches where it stands";
                EXPECT_TRUE(Crouched());
                ++standUpsInCover;
                standUpsRightAfterAStepBack += lastCrouchedFrom == kSteppingBack ? 1 : 0;
            }
        }
        // Must come after the block above. For stepping back, crouched, standing, crouched, the
        // last change still finds stepping back here and is counted. If this ran first, the value
        // would already be standing and the count would stay at 0.
        if (to == kCrouched) {
            lastCrouchedFrom = from;
        }
    }
    EXPECT_FALSE(suspicious->IsFinished());
    // Guards against an empty pass: without these counts the loop could succeed without having met
    // the cases at all.
    EXPECT_GT(stepsOut, 0);
    EXPECT_GT(standUpsInCover, 0);
    EXPECT_GT(standUpsRightAfterAStepBack, 0) << "the case after a step back was reached";
}

// Coverpoints that go while the NPC stands at its emerge point: at the end of that watch it crouches
// where it is and watches from there.
TEST_F(SuspiciousInCover, ACoverThatWentLeavesItCrouchingInTheOpen) {
    Suspicious* const suspicious = GrowSuspicious();
    ASSERT_NE(suspicious, nullptr);
    // Three changes lead to the emerge point: the run ends, the watch in cover ends, the step out
    // ends. The cover is high by default, so no coin decides the way.
    Watch(*suspicious);
    Watch(*suspicious);
    Watch(*suspicious);
    ASSERT_EQ(suspicious->GetState(), kStanding);
    // Empties the array while the behaviour still holds index 0, so that index no longer names a
    // coverpoint and Coverpoint() must not be called any more.
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(0, 0));
    Watch(*suspicious);
    EXPECT_EQ(suspicious->GetState(), Suspicious::STATE_CROUCHED_IN_OPEN);
    // The stale index is dropped too, so later steps do not take it for a cover.
    EXPECT_EQ(suspicious->GetCoverpointIndex(), -1);
    EXPECT_FALSE(suspicious->IsFinished());
}

}  // namespace KX_AI_Behaviour_IM_test_scope
}  // namespace

namespace {
namespace KX_AI_Behaviour_IM_test_scope {

// The alert behaviours keep their goal as a plain pointer: it stays valid because the AI empties its
// slots before goals go. A template change in the middle of an attack takes the attack down first.
TEST_F(Behaviours, ATemplateChangeMidAttackEmptiesTheSlotsBeforeTheGoalsGo) {
    ASSERT_TRUE(KX_AI_NPCTemplate_System::AllocateSpace(1));
    KX_AI_NPCTemplate& npcTemplate = KX_AI_NPCTemplate_System::s_pxTemplates[0];
    npcTemplate.SetNameHash(0x1234);
    const int32_t goals[] = {KX_AI_LTG_INFANTRYMAN};
    npcTemplate.SetGoals(1, goals, 1);
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_ATTACK, {0, 0, 20});
    // Started through the goal, so the attack lies in the AI's slot and points back to that goal,
    // the situation in which the order of deletion matters.
    m_pxGoal->HandleMessage(&message);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    ASSERT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES);
    // The NPC's goals are replaced here, so m_pxGoal must not be used below this line.
    m_pxAI->InitialiseFromTemplate(&npcTemplate);
    EXPECT_EQ(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    const auto* const fresh = dynamic_cast<const KX_AI_LTG_Infantryman*>(m_pxAI->GetActiveGoal());
    ASSERT_NE(fresh, nullptr);
    // The old goal would also pass the cast above. Its state tells them apart: it had taken the
    // attack message, while a new goal has no state yet.
    EXPECT_EQ(fresh->GetState(), KX_AI_LTG_Soldier::STATE_NONE);
    // The templates are shared by the process and are removed so that later tests start without
    // them.
    KX_AI_NPCTemplate_System::Shutdown();
}

}  // namespace KX_AI_Behaviour_IM_test_scope
}  // namespace
