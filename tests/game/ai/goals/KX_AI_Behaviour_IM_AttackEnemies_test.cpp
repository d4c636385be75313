// An infantryman's attack, set off by his goal and run frame by frame on a waypoint grid: the opening
// grenade and the first burst; what a threat's distance, sight and movement make him do (stand and fight,
// back off, hold); the crouch or run to cover under a player's blind fire; the choices of a fresh decision
// (a gun, cover, a dodge when asked out of the way, a grenade, a dodge or a crouch); the round of cover,
// stepping out to shoot or throw and back; the advance after a spell out of cover; the dodges; the gun
// emplacement walked to, manned and left; and the threat lost, dead or gone. What the attack shares with
// the defence is tested for both in KX_AI_Behaviour_IM_CoverFighter_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/KX_AI_Action.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Investigate.h"
#include "tests/game/ai/goals/InfantryFightSupport.h"

namespace {
namespace KX_AI_Behaviour_IM_AttackEnemies_test_scope {

using Attack = KX_AI_Behaviour_IM_AttackEnemies;
using infantry_fight::kEnemyGuid;
using infantry_fight::kFighterGuid;
using infantry_fight::kGunGuid;
constexpr uint32_t kMateGuid = 6602;

class AttackFight : public infantry_fight::InfantryFight {
protected:
    Attack* Start() { return SetOn<Attack>(KX_AI_STATE_ATTACK); }
    std::function<int32_t()> StateOf() const {
        return [this] {
            const auto* const attack = dynamic_cast<const Attack*>(m_pxAI->GetBehaviour(0));
            return attack != nullptr ? attack->GetState() : -1;
        };
    }
    bool Reach(int32_t state, float limit = 30.0f) { return InfantryFight::Reach(StateOf(), state, limit); }
    float Stay(float limit = 30.0f) { return InfantryFight::Stay(StateOf(), limit); }
    // His health low enough to count as injured: deciding in the open he then always crouches where he is.
    void Injure() { m_pxNPC->SetHealth(20.0f); }
    // An attacking team-mate 2 m to his side asks him out of his line of fire: at his next decision he
    // dodges, sideways since the mate is so near.
    void AskOutOfTheWay() {
        MakeNPC(kMateGuid, 4, {2, 0, 0});
        m_pxTeam->SetCharType(kMateGuid, 4);
        m_pxTeam->UpdateMemberState(kMateGuid, KX_AI_STATE_ATTACK, m_uThreatGuid);
        m_pxTeam->AddOOTWEntry(kFighterGuid);
    }
};

// ---- The opening grenade -------------------------------------------------------------------------------

struct OpeningCase {
    const char* name;
    float distance;
    bool markerLive;    // a team-mate threw one lately
    bool mateNearThreat;
    int32_t state;
};

class AttackOpening : public AttackFight, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(AttackOpening, AGrenadeOnlyBetween15And40MetresWhenNoneWasThrownLatelyAndNoMateIsNear) {
    const OpeningCase& row = GetParam();
    Injure();
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    Enemy({0, 0, row.distance});
    if (row.markerLive) {
        m_pxTeam->AddGTEntry();
    }
    if (row.mateNearThreat) {
        MakeNPC(kMateGuid, 4, {3, 0, row.distance});
    }
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(Attack::kAnimAttackStart)) << "the attack's first request";
    EXPECT_EQ(attack->GetState(), row.state);
    EXPECT_EQ(WeaponCommandRunning(), row.state == Attack::STATE_THROWING);
    EXPECT_EQ(attack->GetMayShoot(), row.state != Attack::STATE_THROWING);
    if (row.state == Attack::STATE_THROWING) {
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GT));
        EXPECT_EQ(LastLine(), Attack::kLineGrenade) << "no leader to talk it over with";
        // The throw runs its course in the weapon manager; then he decides.
        ASSERT_TRUE(Reach(Attack::STATE_DECIDING, 5.0f));
        EXPECT_EQ(m_pxAI->GetWeaponManager().GetLastGrenadeVelocity().z > 0.0f, true) << "thrown at the threat";
        EXPECT_TRUE(attack->GetMayShoot());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttackOpening,
    ::testing::Values(OpeningCase{"At20Metres", 20.0f, false, false, Attack::STATE_THROWING},
                      OpeningCase{"At40MetresNone", 40.0f, false, false, Attack::STATE_DECIDING},
                      OpeningCase{"At10MetresNone", 10.0f, false, false, Attack::STATE_DECIDING},
                      OpeningCase{"ThrownLatelyNone", 20.0f, true, false, Attack::STATE_DECIDING},
                      OpeningCase{"MateNearTheThreatNone", 20.0f, false, true, Attack::STATE_DECIDING}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

// With a leader in the team, one throw in ten is talked over: the leader's order and pause, then this
// soldier's answer, in the team's conversation; the others are announced by the thrower alone.
TEST_F(AttackFight, AGrenadeIsSometimesTalkedOverWithTheLeader) {
    MakeNPC(kMateGuid, 4, {0, 0, -10});
    m_pxTeam->SetAsLeader(kMateGuid);
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    Enemy({0, 0, 20});
    KX_AI_TM_SwitchState message;
    message.m_eState = KX_AI_STATE_ATTACK;
    message.m_uTargetGuid = kEnemyGuid;
    message.m_xPosition = {0, 0, 20};
    message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
    int alone = 0;
    std::vector<std::string> talk;
    for (int throwCount = 0; throwCount < 200 && talk.empty(); ++throwCount) {
        // The grenade marker lapses between throws.
        Tavik_Timers::s_fLocalScaledTime += 11.0f;
        m_pxTeam->Update();
        const uint32_t before = SpeechCount();
        Attack attack(m_pxAI, &message);
        ASSERT_EQ(attack.GetState(), Attack::STATE_THROWING);
        talk = Lines();
        if (talk.empty()) {
            EXPECT_EQ(SpeechCount(), before + 1);
            EXPECT_EQ(LastLine(), Attack::kLineGrenade);
            ++alone;
        } else {
            EXPECT_EQ(SpeechCount(), before) << "talked over, not announced";
        }
        m_pxAI->GetWeaponManager().AbortAllCommands();
    }
    const std::string leader = std::to_string(kMateGuid) + ":";
    const std::string self = std::to_string(kFighterGuid) + ":";
    EXPECT_EQ(talk, (std::vector<std::string>{leader + "24", leader + "38", self + "0"}));
    EXPECT_GT(alone, 2) << "most throws are announced alone";
}

// ---- Distance, sight and movement ------------------------------------------------------------------

struct NeedCase {
    const char* name;
    float distance;
    float threatSpeed;  // along z: negative comes on, positive draws away
    bool seen;
    int32_t state;
    int32_t movementMode;  // a decision in the open crouches him, and a crouch runs crouching
};

class AttackerNeeds : public AttackFight, public ::testing::WithParamInterface<NeedCase> {};

// Injured, so that a decision in the open always ends crouching where he is.
TEST_P(AttackerNeeds, MakeHimFightBackOffOrHold) {
    const NeedCase& row = GetParam();
    Injure();
    Enemy({0, 0, row.distance})->SetLinVelocity({0, 0, row.threatSpeed});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    m_bThreatSeen = row.seen;
    for (float time = 0.0f; time < 0.25f; time += Tavik_Timers::s_fGameTime) {
        PutThreat({0, 0, row.distance});
        m_pxNPC->SetPosition({0, 0, 0});
        Frame();
    }
    EXPECT_EQ(attack->GetState(), row.state);
    EXPECT_EQ(Movement().GetMovementMode(), row.movementMode);
    EXPECT_EQ(Action(), nullptr);
    EXPECT_FALSE(FacesTravel()) << "he faces the threat";
    if (row.state == Attack::STATE_BACKING_AWAY) {
        EXPECT_TRUE(attack->GetKeepFiring()) << "bursts back to back as he goes";
        EXPECT_LT(Closing(), -1.0f) << "away from the threat";
    } else {
        EXPECT_EQ(Velocity(), Tavik_Vector_3());
    }
}

using A = Attack;
INSTANTIATE_TEST_SUITE_P(
    Table, AttackerNeeds,
    ::testing::Values(NeedCase{"Within3MetresFights", 2.5f, 0.0f, true, A::STATE_STAND_AND_FIGHT, KX_AI_MOVE_RUN},
                      NeedCase{"UnseenWithin3MetresFights", 2.5f, 0.0f, false, A::STATE_STAND_AND_FIGHT,
                               KX_AI_MOVE_RUN},
                      NeedCase{"SeenCloseBacksOff", 4.0f, 0.0f, true, A::STATE_BACKING_AWAY, KX_AI_MOVE_SPRINT},
                      NeedCase{"UnseenCloseHolds", 4.0f, 0.0f, false, A::STATE_DECIDING, KX_AI_MOVE_CROUCH_RUN},
                      NeedCase{"SeenNearComingOnBacksOff", 6.5f, -3.0f, true, A::STATE_BACKING_AWAY, KX_AI_MOVE_SPRINT},
                      NeedCase{"SeenNearStandingHolds", 6.5f, 0.0f, true, A::STATE_DECIDING, KX_AI_MOVE_CROUCH_RUN},
                      NeedCase{"SeenNearDrawingAwayHolds", 6.5f, 3.0f, true, A::STATE_DECIDING, KX_AI_MOVE_CROUCH_RUN}),
    [](const ::testing::TestParamInfo<NeedCase>& info) { return std::string(info.param.name); });

// Backing away he runs from the threat, firing, until it is out of the two nearest bands (8.125 m for an
// infantryman); then he stands and decides after a second.
TEST_F(AttackFight, ABackingSoldierRunsUntilOutOfTheNearBandsThenStandsToDecide) {
    Injure();
    Enemy({0, 0, 4});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_BACKING_AWAY, 0.5f));
    while (attack->GetState() == Attack::STATE_BACKING_AWAY && Position().DistanceTo({0, 0, 4}) < 12.0f) {
        EXPECT_LE(Closing(), 0.0f) << "never towards the threat";
        Frame();
    }
    ASSERT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_GE(Position().DistanceTo({0, 0, 4}), 8.125f);
    EXPECT_EQ(Velocity(), Tavik_Vector_3()) << "he stands";
    EXPECT_FALSE(attack->GetKeepFiring());
    EXPECT_NEAR(attack->GetStateTimer(), 1.0f, 2.0f * Slice());
}

struct RetreatCallCase {
    const char* name;
    int32_t charType;
    bool cornered;  // at the edge of the waypoints: he cannot get away, and his own speed stays nil
    size_t calls;
};

class AttackRetreatCall : public AttackFight, public ::testing::WithParamInterface<RetreatCallCase> {};

// A Norther backing away for over a second at speed calls his retreat, once in ten seconds.
TEST_P(AttackRetreatCall, OnlyANortherOnTheMoveCallsHisRetreat) {
    const RetreatCallCase& row = GetParam();
    m_pxNPC->SetCharType(row.charType);
    Injure();
    // The last waypoint's edge is 24 m behind the origin.
    const Tavik_Vector_3 start = row.cornered ? Tavik_Vector_3(0, 0, -23.95f) : Tavik_Vector_3();
    m_pxNPC->SetPosition(start);
    KX_ServerActor_NPC* const enemy = Enemy(start + Tavik_Vector_3(0, 0, 3.5f));
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_BACKING_AWAY, 0.5f));
    // The threat keeps 3.5 m behind him for twelve seconds.
    for (float time = 0.0f; time < 12.0f; time += Tavik_Timers::s_fGameTime) {
        enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 3.5f));
        Frame();
        ASSERT_EQ(attack->GetState(), Attack::STATE_BACKING_AWAY);
    }
    EXPECT_EQ(Said(Attack::kLineRetreatA) + Said(Attack::kLineRetreatB), row.calls);
}

INSTANTIATE_TEST_SUITE_P(Table, AttackRetreatCall,
                         ::testing::Values(RetreatCallCase{"Norther", 4, false, 2},
                                           RetreatCallCase{"NortherCornered", 4, true, 0},
                                           RetreatCallCase{"NotANorther", 21, false, 0}),
                         [](const ::testing::TestParamInfo<RetreatCallCase>& info) {
                             return std::string(info.param.name);
                         });

// A threat that comes within 3 m takes him out of his cover to stand and fight; once it is further off
// he decides afresh.
TEST_F(AttackFight, AThreatWithinThreeMetresTakesHimOutOfCoverToFightThenHeDecides) {
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 5}, {0, 0, 20});
    KX_ServerActor_NPC* const enemy = Enemy({0, 0, 20});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_IN_COVER));
    ASSERT_TRUE(Cover(0).IsOccupied());
    enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 2.5f));
    Frame();
    EXPECT_EQ(attack->GetState(), Attack::STATE_STAND_AND_FIGHT);
    EXPECT_FALSE(Cover(0).IsOccupied()) << "the cover is let go";
    EXPECT_EQ(attack->GetCoverpointIndex(), -1);
    EXPECT_TRUE(attack->GetMayShoot());
    EXPECT_EQ(Velocity(), Tavik_Vector_3());
    Run(1.0f);
    EXPECT_EQ(attack->GetState(), Attack::STATE_STAND_AND_FIGHT);
    enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 12.0f));
    Frame();
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(attack->GetStateTimer(), 0.0f) << "he decides at his next update";
}

// ---- Blind fire ----------------------------------------------------------------------------------------

// A player 20 m ahead (or where the case puts him) blind-fires at the soldier once he is in the state the
// case brings about; a cover 5 m off to the side hides from him when the case wants one.
struct BlindFireCase {
    const char* name;
    float distance;
    bool cover;
    bool injured;
    void (*bringAbout)(AttackFight& fight);  // sets the scene; null when the start is the state
    int32_t stateBefore;
    int32_t stateUnderFire;
};

class AttackUnderBlindFire : public AttackFight, public ::testing::WithParamInterface<BlindFireCase> {
public:
    static void AskedOutOfTheWay(AttackFight& fight) { static_cast<AttackUnderBlindFire&>(fight).AskOutOfTheWay(); }
    static void MateWentIntoCoverLately(AttackFight& fight) {
        static_cast<AttackUnderBlindFire&>(fight).m_pxTeam->AddGICEntry();
    }
};

TEST_P(AttackUnderBlindFire, CrouchesHimOrSendsHimToCoverInTheOpenStatesOnly) {
    const BlindFireCase& row = GetParam();
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, row.distance}).m_ucEnabled = row.cover ? 1 : 0;
    if (row.injured) {
        Injure();
    }
    Player({0, 0, row.distance});
    if (row.bringAbout != nullptr) {
        row.bringAbout(*this);
    }
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(row.stateBefore, 15.0f)) << "got to " << attack->GetState();
    const uint32_t speech = SpeechCount();
    const bool markerWasLive = m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC);
    BlindFire(true);
    Frame();
    EXPECT_EQ(attack->GetState(), row.stateUnderFire);
    if (row.stateUnderFire == Attack::STATE_CROUCHED_UNDER_FIRE) {
        EXPECT_TRUE(Crouched());
        EXPECT_EQ(Velocity(), Tavik_Vector_3());
        EXPECT_EQ(Action(), nullptr);
        EXPECT_TRUE(attack->GetMayShoot());
        EXPECT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC));
        // Once his senses have let the fire go (a couple of seconds after the last shot) he gets up to
        // decide.
        BlindFire(false);
        float time = 0.0f;
        while (time < 5.0f && attack->GetState() == Attack::STATE_CROUCHED_UNDER_FIRE) {
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        EXPECT_GT(time, 1.5f);
        EXPECT_LT(time, 3.5f);
    } else if (row.stateUnderFire == Attack::STATE_RUNNING_TO_COVER && row.stateBefore != row.stateUnderFire) {
        EXPECT_EQ(attack->GetCoverpointIndex(), 0);
        EXPECT_TRUE(Cover(0).IsOccupied());
        ASSERT_NE(Action(), nullptr);
        EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC));
        if (markerWasLive) {
            EXPECT_EQ(SpeechCount(), speech) << "a mate said so lately";
        } else {
            EXPECT_EQ(SpeechCount(), speech + 1);
            EXPECT_EQ(LastLine(), Attack::kLineTakingCover);
        }
        EXPECT_FALSE(DirectionalMoves());
    }
}

using B = BlindFireCase;
INSTANTIATE_TEST_SUITE_P(
    Table, AttackUnderBlindFire,
    ::testing::Values(
        B{"DecidingInTheOpen", 20.0f, false, true, nullptr, A::STATE_DECIDING, A::STATE_CROUCHED_UNDER_FIRE},
        B{"DecidingWithCoverNear", 20.0f, true, true, nullptr, A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER},
        B{"BackingAway", 4.0f, false, true, nullptr, A::STATE_BACKING_AWAY, A::STATE_CROUCHED_UNDER_FIRE},
        B{"DodgingInTheOpen", 20.0f, false, false, &AttackUnderBlindFire::AskedOutOfTheWay, A::STATE_DODGE_SIDEWAYS,
          A::STATE_CROUCHED_UNDER_FIRE},
        B{"StandingAndFighting", 2.5f, false, true, nullptr, A::STATE_STAND_AND_FIGHT, A::STATE_STAND_AND_FIGHT},
        B{"RunningToCover", 20.0f, true, false, nullptr, A::STATE_RUNNING_TO_COVER, A::STATE_RUNNING_TO_COVER},
        // Out of his cover to shoot, he advances on a far threat in the open, and runs back to it.
        B{"AdvancingInTheOpen", 32.0f, true, false, nullptr, A::STATE_ADVANCING, A::STATE_RUNNING_TO_COVER},
        B{"DecidingWithCoverNearAMateSaidSoLately", 20.0f, true, true, &AttackUnderBlindFire::MateWentIntoCoverLately,
          A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER}),
    [](const ::testing::TestParamInfo<BlindFireCase>& info) { return std::string(info.param.name); });

// ---- A fresh decision ------------------------------------------------------------------------------------

// What he does when he decides afresh, in the order he tries it; injured, so that with nothing else to
// do he crouches where he stands.
struct DecisionCase {
    const char* name;
    float distance;     // of the threat, straight ahead
    int32_t cover;  // 0 none; 1 a high cover 5 m off with a clear run; 2 a low one; 3 one reached only past the threat
    bool presetGun;
    bool askedOutOfTheWay;
    bool grenades;
    int32_t state;
};

class AttackDecisions : public AttackFight, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(AttackDecisions, TryAGunThenCoverThenADodgeWhenAskedThenAGrenade) {
    const DecisionCase& row = GetParam();
    Injure();
    const Tavik_Vector_3 threat{0, 0, row.distance};
    RoomForCover(1, 1);
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = {10, 0, 0};
    switch (row.cover) {
        case 1: behaviour_test::PlaceCover(0, {5, 0, 0}, threat, 0); break;
        case 2: behaviour_test::PlaceCover(0, {5, 0, 0}, threat); break;
        case 3:
            LoadWayPastTheThreat(row.distance);
            behaviour_test::PlaceCover(0, {0, 0, row.distance + 8.0f}, threat);
            break;
        default: Cover(0).m_ucEnabled = 0; break;
    }
    KX_ServerEntity_GunEmplacement* const gun =
        row.presetGun ? Gun({0, 0, 5}, {0, 0, 1}) : nullptr;
    if (gun != nullptr) {
        m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
    }
    if (row.askedOutOfTheWay) {
        AskOutOfTheWay();
    }
    Enemy(threat);
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(row.grenades ? 1.0f : 0.0f);
    Frame();
    EXPECT_EQ(attack->GetState(), row.state);
    const KX_AI_Action* const action = Action();
    switch (row.state) {
        case Attack::STATE_GOING_TO_EMPLACEMENT:
            EXPECT_EQ(attack->GetEmplacementGuid(), kGunGuid);
            EXPECT_EQ(gun->GetPendingUserGuid(), kFighterGuid) << "reserved for him";
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->GetId(), KX_AI_ACTION_GET_TO_POINT_ORIENT);
            EXPECT_FALSE(attack->GetMayShoot());
            EXPECT_EQ(Movement().GetMovementMode(), KX_AI_MOVE_RUN);
            break;
        case Attack::STATE_RUNNING_TO_COVER:
            EXPECT_EQ(attack->GetCoverpointIndex(), 0);
            EXPECT_TRUE(Cover(0).IsOccupied());
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->GetId(), KX_AI_ACTION_GET_TO_POINT);
            EXPECT_EQ(Movement().GetMovementMode(), row.cover == 2 ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
            EXPECT_TRUE(attack->GetMayShoot());
            EXPECT_TRUE(attack->GetKeepFiring()) << "firing on the run";
            break;
        case Attack::STATE_DODGE_SIDEWAYS:
            EXPECT_EQ(m_pxTeam->GetOOTWEntry(kFighterGuid), nullptr) << "the request is taken";
            EXPECT_TRUE(DirectionalMoves());
            EXPECT_FALSE(Crouched());
            break;
        case Attack::STATE_THROWING:
            EXPECT_TRUE(WeaponCommandRunning());
            EXPECT_FALSE(attack->GetMayShoot());
            break;
        default:
            EXPECT_TRUE(Crouched());
            EXPECT_EQ(action, nullptr);
            EXPECT_EQ(attack->GetCoverpointIndex(), -1);
            EXPECT_FALSE(Cover(0).IsOccupied());
            break;
    }
}

using D = DecisionCase;
INSTANTIATE_TEST_SUITE_P(
    Table, AttackDecisions,
    ::testing::Values(D{"PresetGun", 20.0f, 1, true, true, true, A::STATE_GOING_TO_EMPLACEMENT},
                      D{"PresetGunThreatWithin15Metres", 12.0f, 0, true, false, false, A::STATE_DECIDING},
                      D{"HighCover", 20.0f, 1, false, true, true, A::STATE_RUNNING_TO_COVER},
                      D{"LowCover", 20.0f, 2, false, false, false, A::STATE_RUNNING_TO_COVER},
                      D{"CoverOnlyPastTheThreat", 10.0f, 3, false, false, false, A::STATE_DECIDING},
                      D{"AskedOutOfTheWay", 20.0f, 0, false, true, true, A::STATE_DODGE_SIDEWAYS},
                      D{"GrenadeInRange", 20.0f, 0, false, false, true, A::STATE_THROWING},
                      D{"GrenadeOutOfRange", 12.0f, 0, false, false, true, A::STATE_DECIDING},
                      D{"NothingToDo", 20.0f, 0, false, false, false, A::STATE_DECIDING}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// Unhurt, with nothing else to do, he dodges three times in four and otherwise crouches to decide again
// at his next update; a dodge ends standing, in a two-second pause before the next decision.
TEST_F(AttackFight, UnhurtInTheOpenHeMostlyDodgesAndSometimesCrouches) {
    Enemy({0, 0, 20});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    int dodges = 0;
    int crouches = 0;
    float sinceDodge = -1.0f;
    while (dodges + crouches < 60) {
        const int32_t before = attack->GetState();
        const float timerBefore = attack->GetStateTimer();
        Frame();
        ASSERT_FALSE(attack->IsFinished());
        if (sinceDodge >= 0.0f) {
            sinceDodge += Tavik_Timers::s_fGameTime;
        }
        const int32_t after = attack->GetState();
        const bool dodged = after >= Attack::STATE_DODGE_SIDEWAYS && after <= Attack::STATE_DODGE_BACKWARDS;
        // The behaviour runs on its own timescale: a decision is an update (the timer moved) that ran out.
        const bool crouched = after == Attack::STATE_DECIDING && attack->GetStateTimer() != timerBefore &&
                              attack->GetStateTimer() <= 0.0f;
        if (before == Attack::STATE_DECIDING && (dodged || crouched)) {
            if (sinceDodge >= 0.0f) {
                EXPECT_NEAR(sinceDodge, 2.0f, 2.0f * Slice()) << "the pause after a dodge";
                sinceDodge = -1.0f;
            }
            if (crouched) {
                EXPECT_TRUE(Crouched());
                ++crouches;
            } else {
                EXPECT_FALSE(Crouched()) << "a dodge is made standing";
                ++dodges;
            }
        } else if (before != after) {
            ASSERT_EQ(after, Attack::STATE_DECIDING) << "from " << before;
            EXPECT_NEAR(attack->GetStateTimer(), 2.0f, Slice() + 1e-4f);
            EXPECT_EQ(Velocity(), Tavik_Vector_3()) << "he stands after a dodge";
            EXPECT_FALSE(DirectionalMoves());
            sinceDodge = 0.0f;
            m_pxNPC->SetPosition({0, 0, 0});
        }
    }
    EXPECT_GT(crouches, 5);
    EXPECT_GT(dodges, 2 * crouches);
}

// ---- The round of cover ------------------------------------------------------------------------------

// A threat 20 m ahead and a cover 5 m to the side that hides from it: high with an emerge point 5 m
// further out, or low without one.
class AttackCover : public AttackFight {
protected:
    inline static const Tavik_Vector_3 kThreat{0, 0, 20};
    inline static const Tavik_Vector_3 kCover{5, 0, 0};
    inline static const Tavik_Vector_3 kEmerge{10, 0, 0};

    Attack* TakeCover(bool high) {
        RoomForCover(1, 1);
        KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = kEmerge;
        behaviour_test::PlaceCover(0, kCover, kThreat, high ? 0 : -1);
        Enemy(kThreat);
        return Start();
    }
};

struct RoundCase {
    const char* name;
    bool high;
    bool grenade;  // a grenade is in order once he is in cover
    std::vector<int32_t> states;
};

class AttackCoverRound : public AttackCover, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(AttackCoverRound, FromCoverHeStepsOutOrStandsUpToShootOrThrowThenGoesBack) {
    const RoundCase& row = GetParam();
    Attack* const attack = TakeCover(row.high);
    ASSERT_NE(attack, nullptr);
    int timesInCover = 0;
    const auto check = [&](int32_t state) {
        SCOPED_TRACE(testing::Message() << "entering " << state);
        switch (state) {
            case Attack::STATE_IN_COVER:
                EXPECT_LT(Position().SqdDistanceTo(kCover), 1.0f);
                EXPECT_FALSE(attack->GetMayShoot()) << "he holds his fire in cover";
                if (++timesInCover > 1) {
                    // Back from shooting: crouched behind a low cover, standing behind a high one.
                    EXPECT_EQ(Crouched(), !row.high);
                }
                EXPECT_FALSE(attack->GetExposed());
                EXPECT_EQ(Action(), nullptr);
                EXPECT_FALSE(DirectionalMoves());
                if (row.grenade) {
                    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
                }
                break;
            case Attack::STATE_STEPPING_OUT_TO_SHOOT:
            case Attack::STATE_STEPPING_OUT_TO_THROW:
            case Attack::STATE_RETURNING_TO_COVER:
                EXPECT_TRUE(DirectionalMoves()) << "he steps, facing the threat";
                EXPECT_FALSE(attack->GetMayShoot());
                break;
            case Attack::STATE_SHOOTING_OUT:
                EXPECT_TRUE(attack->GetMayShoot());
                EXPECT_EQ(attack->GetExposed(), row.high);
                EXPECT_FALSE(Crouched()) << "up to shoot";
                EXPECT_FALSE(DirectionalMoves());
                break;
            case Attack::STATE_THROWING_OUT:
                EXPECT_TRUE(WeaponCommandRunning()) << "a grenade";
                EXPECT_FALSE(attack->GetMayShoot());
                EXPECT_EQ(attack->GetExposed(), row.high);
                EXPECT_FALSE(Crouched());
                break;
            default: break;
        }
        if (state == Attack::STATE_SHOOTING_OUT || state == Attack::STATE_THROWING_OUT) {
            EXPECT_LT(Position().SqdDistanceTo(row.high ? kEmerge : kCover), 1.0f);
        }
    };
    // Walking back into cover he faces where he goes (after the update that set him off).
    int updatesBack = 0;
    m_fnAfterFrame = [&] {
        updatesBack = attack->GetState() == Attack::STATE_RETURNING_TO_COVER ? updatesBack + 1 : 0;
        if (updatesBack > 1) {
            EXPECT_TRUE(FacesTravel());
            EXPECT_EQ(Movement().GetMovementMode(), KX_AI_MOVE_RUN) << "upright to a high cover";
        }
    };
    const std::vector<behaviour_test::StateChange> trace = Trace(StateOf(), row.states.size(), 40.0f, check);
    m_fnAfterFrame = nullptr;
    ASSERT_EQ(behaviour_test::States(trace), row.states);
    for (size_t index = 1; index + 1 < trace.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "stay in " << trace[index].state);
        const float stay = trace[index + 1].time;
        const float slice = Slice();
        switch (trace[index].state) {
            case Attack::STATE_IN_COVER:
                // Four seconds, a tenth either way.
                EXPECT_GT(stay, 3.6f - slice);
                EXPECT_LT(stay, 4.4f + 2.0f * slice);
                break;
            case Attack::STATE_SHOOTING_OUT:
                EXPECT_GT(stay, 2.7f - slice);
                EXPECT_LT(stay, 3.3f + 2.0f * slice);
                break;
            case Attack::STATE_DECIDING_AFTER_COVER: EXPECT_LE(stay, slice + 1e-4f) << "one update"; break;
            default: break;
        }
    }
    EXPECT_EQ(attack->GetCoverpointIndex(), 0);
    EXPECT_TRUE(Cover(0).IsOccupied());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttackCoverRound,
    ::testing::Values(RoundCase{"HighCoverStepOutToShoot", true, false,
                                {A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER, A::STATE_IN_COVER,
                                 A::STATE_STEPPING_OUT_TO_SHOOT, A::STATE_SHOOTING_OUT, A::STATE_DECIDING_AFTER_COVER,
                                 A::STATE_RETURNING_TO_COVER, A::STATE_IN_COVER, A::STATE_STEPPING_OUT_TO_SHOOT}},
                      RoundCase{"LowCoverStandUpToShoot", false, false,
                                {A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER, A::STATE_IN_COVER, A::STATE_SHOOTING_OUT,
                                 A::STATE_DECIDING_AFTER_COVER, A::STATE_IN_COVER, A::STATE_SHOOTING_OUT}},
                      RoundCase{"HighCoverStepOutToThrow", true, true,
                                {A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER, A::STATE_IN_COVER,
                                 A::STATE_STEPPING_OUT_TO_THROW, A::STATE_THROWING_OUT, A::STATE_DECIDING_AFTER_COVER,
                                 A::STATE_RETURNING_TO_COVER, A::STATE_IN_COVER}},
                      RoundCase{"LowCoverStandUpToThrow", false, true,
                                {A::STATE_DECIDING, A::STATE_RUNNING_TO_COVER, A::STATE_IN_COVER, A::STATE_THROWING_OUT,
                                 A::STATE_DECIDING_AFTER_COVER, A::STATE_IN_COVER}}),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

// Running to a far cover he faces the threat and fires for the first three seconds, then just runs.
TEST_F(AttackCover, OnALongRunToCoverHeFacesAndFiresForThreeSecondsThenJustRuns) {
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {-12, 0, 12}, {0, 0, 35});
    Enemy({0, 0, 35});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_RUNNING_TO_COVER, 1.0f));
    float time = 0.0f;
    for (; time < 2.8f; time += Tavik_Timers::s_fGameTime) {
        Frame();
    }
    ASSERT_EQ(attack->GetState(), Attack::STATE_RUNNING_TO_COVER) << "a run of more than three seconds";
    EXPECT_FALSE(FacesTravel());
    EXPECT_TRUE(attack->GetMayShoot());
    EXPECT_TRUE(attack->GetKeepFiring());
    for (; time < 3.3f; time += Tavik_Timers::s_fGameTime) {
        Frame();
    }
    ASSERT_EQ(attack->GetState(), Attack::STATE_RUNNING_TO_COVER);
    EXPECT_TRUE(FacesTravel());
    EXPECT_FALSE(attack->GetMayShoot());
    EXPECT_FALSE(attack->GetKeepFiring());
}

// Hit in cover (something felt) once he has sat there a second, he does not wait out his time.
TEST_F(AttackCover, ShotInCoverHeActsBeforeHisTimeIsUp) {
    Attack* const attack = TakeCover(true);
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_IN_COVER));
    float time = 0.0f;
    while (time < 5.0f && attack->GetState() == Attack::STATE_IN_COVER) {
        SeeThreat();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_FELT, kEnemyGuid, kThreat);
        ai_test::ThinkFrame(*m_pxAI);
        time += Tavik_Timers::s_fGameTime;
    }
    EXPECT_EQ(attack->GetState(), Attack::STATE_STEPPING_OUT_TO_SHOOT);
    EXPECT_GT(time, 0.6f - Slice()) << "not before his time in cover less a second";
    EXPECT_LT(time, 1.4f + 2.0f * Slice());
}

// Blind-fired in cover he stays there past his time; stepping out to shoot he turns back; and a cover that
// went meanwhile (no longer valid) leaves him deciding afresh.
TEST_F(AttackCover, BlindFireKeepsHimInCoverAndSendsHimBackIntoIt) {
    RoomForCover(1, 1);
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = kEmerge;
    behaviour_test::PlaceCover(0, kCover, kThreat, 0);
    Player(kThreat);
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_IN_COVER));
    BlindFire(true);
    for (float time = 0.0f; time < 6.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        ASSERT_EQ(attack->GetState(), Attack::STATE_IN_COVER) << "past his time in cover, at " << time;
    }
    BlindFire(false);
    ASSERT_TRUE(Reach(Attack::STATE_STEPPING_OUT_TO_SHOOT, 5.0f));
    Frame();
    BlindFire(true);
    Frame();
    EXPECT_EQ(attack->GetState(), Attack::STATE_RETURNING_TO_COVER);
    EXPECT_FALSE(attack->GetMayShoot());
    EXPECT_TRUE(DirectionalMoves());
    ASSERT_TRUE(Reach(Attack::STATE_IN_COVER, 5.0f));
    EXPECT_LT(Position().SqdDistanceTo(kCover), 1.0f);

    BlindFire(false);
    ASSERT_TRUE(Reach(Attack::STATE_STEPPING_OUT_TO_SHOOT, 10.0f));
    Cover(0).m_ucEnabled = 0;
    BlindFire(true);
    Frame();
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING) << "no cover to go back to";
    EXPECT_EQ(attack->GetCoverpointIndex(), -1);
    EXPECT_TRUE(attack->GetMayShoot());
    EXPECT_FALSE(attack->GetExposed());
    EXPECT_FALSE(DirectionalMoves());
    Frame();
    EXPECT_EQ(attack->GetState(), Attack::STATE_CROUCHED_UNDER_FIRE) << "then down under the fire";
}

// A cover that goes (no longer valid) while he waits in it: at the end of the wait he decides afresh.
TEST_F(AttackCover, ACoverThatWentWhileHeWaitedLeavesHimDeciding) {
    Injure();
    Attack* const attack = TakeCover(true);
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_IN_COVER));
    Cover(0).m_ucEnabled = 0;
    const float stay = Stay(6.0f);
    EXPECT_GT(stay, 3.5f) << "he waits out his time";
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(attack->GetCoverpointIndex(), -1);
    EXPECT_TRUE(attack->GetMayShoot());
    EXPECT_FALSE(attack->GetKeepFiring());
}

// ---- After a spell out of cover ---------------------------------------------------------------------------

// He has stood up from a low cover at (5, 0, 0) to shoot at a threat straight ahead; what changed while he
// shot decides what he does when he is done.
struct AfterCoverCase {
    const char* name;
    float threatZ;
    bool secondCover;  // another cover about 10 m nearer the threat
    float zoneRadius;  // his combat zone round the origin
    bool hidden;       // the threat is no longer seen
    bool movedBehind;  // the threat walks round behind his cover
    bool presetGun;
    bool coverGone;    // his cover is no longer valid
    int32_t state;
};

class AttackAfterCover : public AttackFight, public ::testing::WithParamInterface<AfterCoverCase> {};

TEST_P(AttackAfterCover, HeAdvancesTakesANewCoverOrAGunOrGoesBackDown) {
    const AfterCoverCase& row = GetParam();
    const Tavik_Vector_3 threat{0, 0, row.threatZ};
    m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, 0};
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = row.zoneRadius;
    RoomForCover(2, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, threat);
    if (row.secondCover) {
        behaviour_test::PlaceCover(1, row.movedBehind ? Tavik_Vector_3(-3, 0, 3) : Tavik_Vector_3(3, 0, 12),
                                   row.movedBehind ? Tavik_Vector_3(5, 0, -12) : threat);
    } else {
        Cover(1).m_ucEnabled = 0;
    }
    KX_ServerActor_NPC* const enemy = Enemy(threat);
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_SHOOTING_OUT));
    ASSERT_EQ(attack->GetCoverpointIndex(), 0);
    m_bThreatSeen = !row.hidden;
    if (row.movedBehind) {
        enemy->SetPosition({5, 0, -12});
    }
    Cover(0).m_ucEnabled = row.coverGone ? 0 : 1;
    KX_ServerEntity_GunEmplacement* const gun = row.presetGun ? Gun({0, 0, 3}, {0, 0, 1}) : nullptr;
    if (gun != nullptr) {
        gun->SetUsePosition({1, 0, 2});
        gun->SetUseOrientY(0.0f);
        m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
    }
    ASSERT_TRUE(Reach(Attack::STATE_DECIDING_AFTER_COVER, 5.0f));
    Frame();
    ASSERT_EQ(attack->GetState(), row.state);
    switch (row.state) {
        case Attack::STATE_RUNNING_TO_COVER:
            EXPECT_EQ(attack->GetCoverpointIndex(), 1);
            EXPECT_FALSE(Cover(0).IsOccupied()) << "the old cover is let go";
            ASSERT_NE(Action(), nullptr);
            EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
            EXPECT_LT(Movement().GetFinalPoint().SqdDistanceTo(Cover(attack->GetCoverpointIndex()).m_xPosition), 1.0f);
            break;
        case Attack::STATE_ADVANCING:
            EXPECT_EQ(attack->GetCoverpointIndex(), -1);
            EXPECT_FALSE(Cover(0).IsOccupied());
            EXPECT_TRUE(attack->GetMayShoot());
            EXPECT_FALSE(attack->GetKeepFiring());
            EXPECT_FALSE(DirectionalMoves());
            ASSERT_NE(Action(), nullptr);
            EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT);
            EXPECT_LT(Movement().GetFinalPoint().SqdDistanceTo(threat), 25.0f) << "towards the threat";
            break;
        case Attack::STATE_GOING_TO_EMPLACEMENT:
            EXPECT_EQ(attack->GetCoverpointIndex(), -1);
            EXPECT_FALSE(Cover(0).IsOccupied());
            ASSERT_NE(Action(), nullptr);
            EXPECT_EQ(Action()->GetId(), KX_AI_ACTION_GET_TO_POINT_ORIENT);
            EXPECT_LT(Movement().GetFinalPoint().SqdDistanceTo({1, 0, 2}), 1.0f) << "to the gun's use place";
            break;
        case Attack::STATE_IN_COVER:
            EXPECT_TRUE(Crouched());
            EXPECT_EQ(attack->GetCoverpointIndex(), 0);
            EXPECT_FALSE(attack->GetMayShoot());
            break;
        case Attack::STATE_DECIDING:
            EXPECT_EQ(attack->GetCoverpointIndex(), -1);
            EXPECT_TRUE(attack->GetMayShoot());
            EXPECT_FALSE(attack->GetExposed());
            EXPECT_EQ(attack->GetStateTimer(), 0.0f);
            break;
        default: break;
    }
}

using C = AfterCoverCase;
INSTANTIATE_TEST_SUITE_P(
    Table, AttackAfterCover,
    ::testing::Values(
        C{"FarThreatAdvanceToCover", 30.0f, true, 45.0f, false, false, false, false, A::STATE_RUNNING_TO_COVER},
        C{"FarThreatAdvanceInTheOpen", 30.0f, false, 45.0f, false, false, false, false, A::STATE_ADVANCING},
        C{"CoverPastTheZoneAdvanceInTheOpen", 30.0f, true, 9.0f, false, false, false, false, A::STATE_ADVANCING},
        C{"FarThreatUnseenBackDown", 30.0f, false, 45.0f, true, false, false, false, A::STATE_IN_COVER},
        C{"MidThreatBackDown", 20.0f, true, 45.0f, false, false, false, false, A::STATE_IN_COVER},
        C{"ThreatBehindNoOtherCover", 20.0f, false, 45.0f, false, true, false, false, A::STATE_DECIDING},
        C{"ThreatBehindAnotherCover", 20.0f, true, 45.0f, false, true, false, false, A::STATE_RUNNING_TO_COVER},
        C{"CoverGone", 20.0f, false, 45.0f, false, false, false, true, A::STATE_DECIDING},
        C{"PresetGun", 20.0f, false, 45.0f, false, false, true, false, A::STATE_GOING_TO_EMPLACEMENT}),
    [](const ::testing::TestParamInfo<AfterCoverCase>& info) { return std::string(info.param.name); });

// Advancing in the open he turns his walk to the threat again each second while he sees it, and stops to
// decide once it is in the middle band; an advance that leaves his combat zone stops at its edge.
TEST_F(AttackFight, AnAdvanceFollowsTheThreatEverySecondAndStopsInTheMiddleBand) {
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 32});
    KX_ServerActor_NPC* const enemy = Enemy({0, 0, 32});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_ADVANCING));
    // The threat steps aside; he is held where he is meanwhile.
    enemy->SetPosition({10, 0, 32});
    Hold(true);
    float time = 0.0f;
    while (time < 1.5f && Movement().GetFinalPoint().SqdDistanceTo(enemy->GetPosition()) > 4.0f) {
        Frame();
        time += Tavik_Timers::s_fGameTime;
    }
    EXPECT_LT(time, 1.0f + 2.0f * Slice()) << "re-aimed within the second";
    EXPECT_EQ(attack->GetState(), Attack::STATE_ADVANCING);
    EXPECT_FALSE(FacesTravel()) << "he faces the threat as he goes";
    Hold(false);
    ASSERT_TRUE(Reach(Attack::STATE_DECIDING, 10.0f));
    const float distance = Position().DistanceTo(enemy->GetPosition());
    EXPECT_GT(distance, 14.375f);
    EXPECT_LT(distance, 20.625f);
    EXPECT_NE(Action() != nullptr ? Action()->GetId() : KX_AI_ACTION_STAND_GUARD, KX_AI_ACTION_GET_TO_POINT);
}

TEST_F(AttackFight, AnAdvanceStopsAtTheEdgeOfHisCombatZone) {
    m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, 0};
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 9.0f;
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 40});
    Enemy({0, 0, 40});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_ADVANCING));
    ASSERT_TRUE(Reach(Attack::STATE_DECIDING, 10.0f));
    EXPECT_NEAR(Position().Length(), 9.0f, 0.5f);
    EXPECT_NE(Action() != nullptr ? Action()->GetId() : KX_AI_ACTION_STAND_GUARD, KX_AI_ACTION_GET_TO_POINT);
}

// ---- Dodges ---------------------------------------------------------------------------------------------

struct DodgeCase {
    const char* name;
    float distance;
    float forwardTime;   // how long a dodge towards the threat lasts
    float backwardTime;  // and one away from it
};

class AttackDodges : public AttackFight, public ::testing::WithParamInterface<DodgeCase> {};

// Unhurt in the open, with no team-mate near, he dodges any of four ways: to either side for a second,
// towards the threat for 0.9 s, away from it for two thirds of a second; towards the threat he stops early
// at the near band, away from it at the far band.
TEST_P(AttackDodges, EachWayForItsTimeUnlessABandEndsIt) {
    const DodgeCase& row = GetParam();
    const Tavik_Vector_3 threat{0, 0, row.distance};
    Enemy(threat);
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    int seen[4] = {};
    for (int frame = 0; frame < 20000 && !(seen[0] && seen[1] && seen[2] && seen[3]); ++frame) {
        Frame();
        const int32_t state = attack->GetState();
        if (state < Attack::STATE_DODGE_SIDEWAYS || state > Attack::STATE_DODGE_BACKWARDS) {
            m_pxNPC->SetPosition({0, 0, 0});
            continue;
        }
        const int32_t direction = attack->GetDodgeDirection();
        SCOPED_TRACE(testing::Message() << "direction " << direction);
        ++seen[direction];
        const int32_t dodgeStates[] = {Attack::STATE_DODGE_SIDEWAYS, Attack::STATE_DODGE_SIDEWAYS,
                                       Attack::STATE_DODGE_FORWARDS, Attack::STATE_DODGE_BACKWARDS};
        EXPECT_EQ(state, dodgeStates[direction]);
        EXPECT_TRUE(DirectionalMoves());
        float time = Tavik_Timers::s_fGameTime;
        float closing = 0.0f;
        float across = 0.0f;
        int moving = 0;
        while (attack->GetState() == state && time < 3.0f) {
            if (Velocity() != Tavik_Vector_3()) {
                closing += Velocity().Dot((threat - Position()).Normalised());
                across += Velocity().x;
                ++moving;
            }
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        ASSERT_GT(moving, 0);
        closing /= static_cast<float>(moving);
        across /= static_cast<float>(moving);
        // A step starts the update after the decision and a band is measured at the start of an update.
        const float slack = 4.0f * Slice();
        switch (direction) {
            case 0:
            case 1:
                EXPECT_NEAR(time, 1.0f, slack);
                EXPECT_NEAR(closing, 0.0f, 0.3f);
                // Direction 1 goes along the line to the threat crossed with up, 0 the other way.
                EXPECT_NEAR(across, direction == 1 ? infantry_fight::kStepSpeed : -infantry_fight::kStepSpeed, 0.3f);
                break;
            case 2:
                EXPECT_NEAR(time, row.forwardTime, slack);
                EXPECT_GT(closing, 1.5f);
                break;
            default:
                EXPECT_NEAR(time, row.backwardTime, slack);
                EXPECT_LT(closing, -1.5f);
                break;
        }
        EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
        m_pxNPC->SetPosition({0, 0, 0});
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttackDodges,
    ::testing::Values(DodgeCase{"Mid", 15.0f, 0.9f, 0.667f},
                      // 0.875 m to the near band's edge at 2 m/s.
                      DodgeCase{"JustBeyondTheNearBand", 9.0f, 0.4375f, 0.667f},
                      // 0.625 m to the far band's edge.
                      DodgeCase{"JustShortOfTheFarBand", 22.5f, 0.9f, 0.3125f}),
    [](const ::testing::TestParamInfo<DodgeCase>& info) { return std::string(info.param.name); });

// ---- Gun emplacements ----------------------------------------------------------------------------------

// His preset gun 5 m ahead faces a threat 25 m further on.
class AttackGun : public AttackFight {
protected:
    void SetUp() override {
        AttackFight::SetUp();
        m_pxGun = GunOfHisOwn({0, 0, 5});
        m_pxEnemy = Enemy({0, 0, 30});
    }
    // He walks to the gun and takes it over.
    Attack* ManTheGun() {
        Attack* const attack = Start();
        EXPECT_NE(attack, nullptr);
        EXPECT_TRUE(attack != nullptr && InfantryFight::ManTheGun<Attack>(StateOf()));
        return attack;
    }
    KX_ServerEntity_GunEmplacement* m_pxGun = nullptr;
    KX_ServerActor_NPC* m_pxEnemy = nullptr;
};

TEST_F(AttackGun, HeWalksBehindTheGunTakesItOverAndStaysWhileItBears) {
    Attack* const attack = ManTheGun();
    ASSERT_NE(attack, nullptr);
    EXPECT_LT(Position().SqdDistanceTo({0, 0, 3.5f}), 1.0f) << "behind the gun";
    EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), kFighterGuid);
    EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 999u);
    ASSERT_NE(m_pxGun->GetWeapon(), nullptr);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetWeapon(), m_pxGun->GetWeapon()) << "he fires the gun";
    EXPECT_FALSE(Flag(KX_AI_Movement_System::FLAG_AVOIDANCE));
    EXPECT_EQ(Action(), nullptr);
    // The threat moves about within the gun's arc; he turns with it, and stays as long as the gun bears.
    m_pxEnemy->SetPosition({8, 0, 30});
    Run(25.0f);
    EXPECT_EQ(attack->GetState(), Attack::STATE_ON_EMPLACEMENT);
    EXPECT_EQ(attack->GetStateTimer(), 0.0f);
    EXPECT_TRUE(attack->GetMayShoot());
    EXPECT_TRUE(FacesTravel()) << "the facing flag of his walk is left as it was: he turns by himself";
    const Tavik_Vector_3 facing = Movement().GetOrientation().GetColumn(2);
    EXPECT_GT(facing.Dot((m_pxEnemy->GetPosition() - Position()).Normalised()), 0.99f);
}

TEST_F(AttackGun, AGunThatCannotBearIsLeftAfterTwentySeconds) {
    Attack* const attack = ManTheGun();
    ASSERT_NE(attack, nullptr);
    // Off to the side, out of the gun's arc and too far to make him get off.
    m_pxEnemy->SetPosition({25, 0, 5});
    Frame();
    float time = Tavik_Timers::s_fGameTime;
    while (time < 25.0f && attack->GetState() == Attack::STATE_ON_EMPLACEMENT) {
        EXPECT_FALSE(attack->GetMayShoot());
        m_pxAI->GetWeaponManager().SetTargetGuid(kEnemyGuid);
        Frame();
        time += Tavik_Timers::s_fGameTime;
        if (attack->GetState() == Attack::STATE_ON_EMPLACEMENT) {
            EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u) << "the gun's target is dropped";
        }
    }
    EXPECT_NEAR(time, 20.0f, 2.0f * Slice());
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_NEAR(attack->GetStateTimer(), 1.0f, 1e-4f);
    EXPECT_EQ(attack->GetEmplacementGuid(), 999u);
    EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), 999u) << "he gave it back";
    EXPECT_NE(m_pxAI->GetWeaponManager().GetWeapon(), m_pxGun->GetWeapon());
    EXPECT_TRUE(Flag(KX_AI_Movement_System::FLAG_AVOIDANCE));
}

// A threat that comes close in front makes him get off at once; he does not back off from it while he
// holds the gun, only once he has left it.
TEST_F(AttackGun, AThreatCloseInFrontMakesHimGetOffButNotBackOffFromTheGun) {
    Attack* const attack = ManTheGun();
    ASSERT_NE(attack, nullptr);
    m_pxEnemy->SetPosition(Position() + Tavik_Vector_3(0, 0, 4.5f));
    for (int frame = 0; frame < 60 && attack->GetState() == Attack::STATE_ON_EMPLACEMENT; ++frame) {
        Frame();
    }
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), 999u);
    ASSERT_TRUE(Reach(Attack::STATE_BACKING_AWAY, 1.0f));
}

// ---- A threat lost, dead or gone ---------------------------------------------------------------------------

enum class Loss {
    kHidden,
    kHiddenInCover,
    kHiddenCalledLately,
    kMovedOff,
    kKilled,
    kKilledEnemyKilledLately,
    kDeleted,
};

struct LossCase {
    const char* name;
    Loss loss;
    float watched;        // game time watched after the loss
    size_t lostCalls;     // "lost him" lines in that time
    float givesUpAfter;   // the game time after the loss at which he gives up; 0: not in the time watched
    size_t conversationLines;
};

class AttackLosesTheThreat : public AttackFight, public ::testing::WithParamInterface<LossCase> {};

// His goal takes the behaviour's request to investigate at its own next update.
TEST_P(AttackLosesTheThreat, HeCallsItLostAndGivesUpToInvestigate) {
    const LossCase& row = GetParam();
    Injure();
    const bool inCover = row.loss == Loss::kHiddenInCover;
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 20}).m_ucEnabled = inCover ? 1 : 0;
    // Long spells in cover: the call is not made from there.
    m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_COVER, 3);
    m_pxAI->GetTacticalSystem().ModifyFromTeamParameters();
    KX_ServerActor_NPC* enemy = Enemy({0, 0, 20});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(inCover ? Attack::STATE_IN_COVER : Attack::STATE_DECIDING, 5.0f));
    Frame();
    m_bThreatSeen = false;
    switch (row.loss) {
        case Loss::kHiddenCalledLately: m_pxTeam->AddTPICEntry(); break;
        case Loss::kKilledEnemyKilledLately: m_pxTeam->AddEKEntry(); [[fallthrough]];
        case Loss::kKilled: enemy->SetHealth(0.0f); break;
        case Loss::kDeleted:
            delete enemy;
            enemy = nullptr;
            break;
        default: break;
    }
    ClearLines();
    float time = 0.0f;
    float gaveUp = 0.0f;
    for (; time < row.watched && gaveUp == 0.0f; time += Tavik_Timers::s_fGameTime) {
        // Out of sight, it moves 12 m away from where he lost it.
        if (row.loss == Loss::kMovedOff && time >= 1.0f) {
            enemy->SetPosition({12, 0, 20});
        }
        Frame();
        gaveUp = attack->IsFinished() ? time + Tavik_Timers::s_fGameTime : 0.0f;
    }
    EXPECT_EQ(Said(Attack::kLineLostTarget), row.lostCalls);
    if (row.givesUpAfter == 0.0f) {
        EXPECT_EQ(gaveUp, 0.0f);
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_ATTACK);
    } else {
        EXPECT_NEAR(gaveUp, row.givesUpAfter, 3.0f * Slice());
        for (int frame = 0; frame < 300 && m_pxGoal->GetState() == KX_AI_LTG_Soldier::STATE_ATTACK; ++frame) {
            Frame();
        }
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);
        ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
        EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_IM_INVESTIGATE);
    }
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), row.conversationLines);
    if (!lines.empty()) {
        const std::string self = std::to_string(kFighterGuid) + ":";
        EXPECT_EQ(lines, (std::vector<std::string>{self + "38", self + "10"})) << "the enemy-killed lines";
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_EK));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttackLosesTheThreat,
    ::testing::Values(LossCase{"HiddenCalledOnceInSevenSeconds", Loss::kHidden, 7.0f, 1, 0.0f, 0},
                      // Called again each time the marker lapses (7.5 s).
                      LossCase{"HiddenGivesUpAfter45Seconds", Loss::kHidden, 46.0f, 6, 45.0f, 0},
                      LossCase{"HiddenWhileInCoverNoCall", Loss::kHiddenInCover, 7.0f, 0, 0.0f, 0},
                      LossCase{"HiddenCalledLatelyByAMate", Loss::kHiddenCalledLately, 7.0f, 0, 0.0f, 0},
                      LossCase{"MovedOffGivesUpAfter10Seconds", Loss::kMovedOff, 12.0f, 0, 10.0f, 0},
                      LossCase{"Killed", Loss::kKilled, 1.0f, 0, 0.0001f, 2},
                      LossCase{"KilledWhenAMateSaidSoLately", Loss::kKilledEnemyKilledLately, 1.0f, 0, 0.0001f, 0},
                      LossCase{"Deleted", Loss::kDeleted, 1.0f, 0, 0.0001f, 0}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// ---- After a burst --------------------------------------------------------------------------------------

struct BurstLineCase {
    const char* name;
    int32_t threatCharType;
    bool lines;
};

class AttackBurstLines : public AttackFight, public ::testing::WithParamInterface<BurstLineCase> {};

// Now and then, when a burst ends, he says so; never at a creature.
TEST_P(AttackBurstLines, NowAndThenAfterABurstButNotAtACreature) {
    const BurstLineCase& row = GetParam();
    Injure();
    Enemy({0, 0, 12}, row.threatCharType);
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    int bursts = 0;
    bool firing = false;
    for (float time = 0.0f; time < 120.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        ASSERT_EQ(attack->GetState(), Attack::STATE_DECIDING);
        bursts += firing && !WeaponCommandRunning() ? 1 : 0;
        firing = WeaponCommandRunning();
    }
    EXPECT_GT(bursts, 20);
    if (row.lines) {
        EXPECT_GT(Said(Attack::kLineAfterBurst), 0u);
        EXPECT_LT(Said(Attack::kLineAfterBurst), static_cast<size_t>(bursts) / 3);
    } else {
        EXPECT_EQ(Said(Attack::kLineAfterBurst), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AttackBurstLines,
                         ::testing::Values(BurstLineCase{"AtASoldier", infantry_fight::kEnemyCharType, true},
                                           BurstLineCase{"AtACreature", 19, false}),
                         [](const ::testing::TestParamInfo<BurstLineCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- More of the same, at the edges -----------------------------------------------------------------------

// The behaviour with its state set by the test, updated directly by it: for the choices that a draw makes
// one time in ten, tried many times over.
class ForcedAttack : public Attack {
public:
    using Attack::Attack;
    void Force(int32_t state) { m_iState = state; }
};

KX_AI_TM_SwitchState SwitchOn(uint32_t target, const Tavik_Vector_3& position) {
    KX_AI_TM_SwitchState message;
    message.m_eState = KX_AI_STATE_ATTACK;
    message.m_uTargetGuid = target;
    message.m_xPosition = position;
    message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
    return message;
}

// One advance to cover in ten is talked over with the leader: his order and pause, then this soldier's
// answer; otherwise he shouts that he is moving up one time in two.
TEST_F(AttackFight, AnAdvanceToCoverIsSometimesTalkedOverWithTheLeader) {
    MakeNPC(kMateGuid, 4, {-10, 0, -10});
    m_pxTeam->SetAsLeader(kMateGuid);
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {2, 0, 12}, {0, 0, 32});
    Enemy({0, 0, 32});
    KX_AI_TM_SwitchState message = SwitchOn(kEnemyGuid, {0, 0, 32});
    int shouted = 0;
    int silent = 0;
    std::vector<std::string> talk;
    for (int advance = 0; advance < 200 && talk.empty(); ++advance) {
        SeeThreat();
        ForcedAttack attack(m_pxAI, &message);
        attack.Force(Attack::STATE_DECIDING_AFTER_COVER);
        const uint32_t before = SpeechCount();
        attack.Update();
        ASSERT_EQ(attack.GetState(), Attack::STATE_RUNNING_TO_COVER);
        talk = Lines();
        if (talk.empty()) {
            (SpeechCount() != before ? shouted : silent) += 1;
        }
    }
    const std::string leader = std::to_string(kMateGuid) + ":";
    const std::string self = std::to_string(kFighterGuid) + ":";
    EXPECT_EQ(talk, (std::vector<std::string>{leader + "23", leader + "38", self + "0"}));
    EXPECT_GT(shouted, 0);
    EXPECT_GT(silent, 0);
}

// Advancing on a threat he no longer sees he keeps to the walk he set out on, and stops to decide where it
// ends.
TEST_F(AttackFight, AnAdvanceOnAnUnseenThreatEndsWhereItWasLastAimed) {
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 30});
    KX_ServerActor_NPC* const enemy = Enemy({0, 0, 30});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_ADVANCING));
    const Tavik_Vector_3 aimed = Movement().GetFinalPoint();
    m_bThreatSeen = false;
    // Far out of sight, so that no band stops him first.
    enemy->SetPosition({0, 0, 60});
    for (int frame = 0; frame < 120 && attack->GetState() == Attack::STATE_ADVANCING; ++frame) {
        Frame();
        EXPECT_EQ(Movement().GetFinalPoint(), aimed) << "not aimed again";
    }
    ASSERT_TRUE(Reach(Attack::STATE_DECIDING, 15.0f));
    EXPECT_LT(Position().SqdDistanceTo(aimed), 4.0f) << "where the walk ended";
}

// Stepping out to throw, blind fire sends him back into cover too.
TEST_F(AttackFight, BlindFireSendsHimBackFromAStepOutToThrow) {
    RoomForCover(1, 1);
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = {10, 0, 0};
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 20}, 0);
    Player({0, 0, 20});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_IN_COVER));
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    ASSERT_TRUE(Reach(Attack::STATE_STEPPING_OUT_TO_THROW, 6.0f));
    BlindFire(true);
    Frame();
    EXPECT_EQ(attack->GetState(), Attack::STATE_RETURNING_TO_COVER);
    EXPECT_FALSE(WeaponCommandRunning()) << "no grenade thrown";
}

// Every kind of dodge is broken off by blind fire; with no cover near he crouches where he is.
TEST_F(AttackFight, BlindFireEndsEveryKindOfDodge) {
    Player({0, 0, 15});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    bool broken[3] = {};
    for (int frame = 0; frame < 20000 && !(broken[0] && broken[1] && broken[2]); ++frame) {
        Frame();
        const int32_t state = attack->GetState();
        if (state < Attack::STATE_DODGE_SIDEWAYS || state > Attack::STATE_DODGE_BACKWARDS) {
            m_pxNPC->SetPosition({0, 0, 0});
            continue;
        }
        const int32_t kind = state - Attack::STATE_DODGE_SIDEWAYS;
        if (broken[kind]) {
            continue;
        }
        BlindFire(true);
        Frame();
        EXPECT_EQ(attack->GetState(), Attack::STATE_CROUCHED_UNDER_FIRE) << "from " << state;
        broken[kind] = true;
        BlindFire(false);
        ASSERT_TRUE(Reach(Attack::STATE_DECIDING, 5.0f));
    }
    EXPECT_TRUE(broken[0] && broken[1] && broken[2]);
}

// A gun that is destroyed under him counts as one that cannot bear: he leaves it after twenty seconds.
TEST_F(AttackGun, AGunDestroyedUnderHimIsLeftAfterTwentySeconds) {
    Attack* const attack = ManTheGun();
    ASSERT_NE(attack, nullptr);
    delete m_pxGun;
    m_pxGun = nullptr;
    const float stay = Stay(25.0f);
    EXPECT_NEAR(stay, 20.0f, 2.0f * Slice());
    EXPECT_EQ(attack->GetState(), Attack::STATE_DECIDING);
    EXPECT_EQ(attack->GetEmplacementGuid(), 999u);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetWeapon(), m_pxNPC->GetWeapon()) << "his own weapon again";
}

// Without a preset gun, a free one near him that bears on the threat is taken now and then (the team's
// liking for guns decides how often).
TEST_F(AttackFight, AFreeGunNearHimIsTakenNowAndThen) {
    KX_ServerEntity_GunEmplacement* const gun = Gun({-5, 0, 5}, {0, 0, 1});
    m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_EMPLACEMENTS, 3);
    m_pxAI->GetTacticalSystem().ModifyFromTeamParameters();
    Enemy({0, 0, 25});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_GOING_TO_EMPLACEMENT, 60.0f));
    EXPECT_EQ(attack->GetEmplacementGuid(), gun->GetGuid());
    EXPECT_EQ(gun->GetPendingUserGuid(), kFighterGuid);
    ASSERT_TRUE(Reach(Attack::STATE_ON_EMPLACEMENT, 10.0f));
    EXPECT_EQ(gun->GetTakeFocusGuid(), kFighterGuid);
}

// Blind-fired while he stands up from cover to shoot at a far threat, he does not advance on it: he goes
// back down into his cover.
TEST_F(AttackFight, BlindFiredHeDoesNotAdvanceOnAFarThreat) {
    RoomForCover(1, 0);
    behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 32});
    Player({0, 0, 32});
    Attack* const attack = Start();
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(Reach(Attack::STATE_SHOOTING_OUT));
    BlindFire(true);
    ASSERT_TRUE(Reach(Attack::STATE_DECIDING_AFTER_COVER, 5.0f));
    Frame();
    EXPECT_EQ(attack->GetState(), Attack::STATE_IN_COVER);
    EXPECT_TRUE(Crouched());
}

// The first burst of an attack comes at once.
TEST_F(AttackFight, TheFirstBurstComesAtOnce) {
    Injure();
    Enemy({0, 0, 12});
    ASSERT_NE(Start(), nullptr);
    float time = 0.0f;
    while (time < 2.0f && !WeaponCommandRunning()) {
        Frame();
        time += Tavik_Timers::s_fGameTime;
    }
    EXPECT_LE(time, 2.0f * Slice());
}

}  // namespace KX_AI_Behaviour_IM_AttackEnemies_test_scope
}  // namespace
