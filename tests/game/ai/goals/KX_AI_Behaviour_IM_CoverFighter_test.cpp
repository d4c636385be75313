// What the infantryman's two fighting behaviours, attack and defence, do alike, each case run for both
// through his goal and frames of the entity update: no fight without a goal or the switch that set him on;
// a throw that a close threat does not cut short; a run back into a low cover made crouched; a gun lost on
// the way to it; the gun and the cover let go when the fight ends; and the threat that follows a swap of
// the player and his decoy.
#include <gtest/gtest.h>

#include <string>

#include "game/ai/KX_AI_Action.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Defend.h"
#include "tests/game/ai/goals/InfantryFightSupport.h"

namespace {
namespace KX_AI_Behaviour_IM_CoverFighter_test_scope {

using infantry_fight::kEnemyGuid;
using infantry_fight::kFighterGuid;
using infantry_fight::kGunGuid;
using infantry_fight::kPlayerGuid;
constexpr uint32_t kOtherGuid = 6604;

enum class Kind { kAttack, kDefend };

// What sets each behaviour off, and the few things the two do differently where they are alike.
template <class Fighter>
struct Traits;
template <>
struct Traits<KX_AI_Behaviour_IM_AttackEnemies> {
    static constexpr uint32_t kGoalState = KX_AI_STATE_ATTACK;
    static constexpr float kPauseAfterLosingTheGun = 0.25f;
    static constexpr bool kKeepsALostGunInMind = false;
    // An attacker's permission to fire stays as it was on the walk.
    static constexpr bool kFreeToShootAfterLosingTheGun = false;
};
template <>
struct Traits<KX_AI_Behaviour_IM_Defend> {
    static constexpr uint32_t kGoalState = KX_AI_STATE_DEFENDING;
    static constexpr float kPauseAfterLosingTheGun = 1.0f;
    static constexpr bool kKeepsALostGunInMind = true;
    static constexpr bool kFreeToShootAfterLosingTheGun = true;
};

std::string KindName(Kind kind) { return kind == Kind::kAttack ? "Attack" : "Defend"; }

class Fighters : public infantry_fight::InfantryFight {
protected:
    template <class Fighter>
    Fighter* Start() {
        return SetOn<Fighter>(Traits<Fighter>::kGoalState);
    }
    template <class Fighter>
    std::function<int32_t()> StateOf() const {
        return [this] {
            const auto* const fighter = dynamic_cast<const Fighter*>(m_pxAI->GetBehaviour(0));
            return fighter != nullptr ? fighter->GetState() : -1;
        };
    }
    template <class Fighter>
    bool Reach(int32_t state, float limit = 30.0f) {
        return InfantryFight::Reach(StateOf<Fighter>(), state, limit);
    }
};

// ---- No fight without a goal or a switch ---------------------------------------------------------------------

class FighterWithoutAGoalOrASwitch : public Fighters, public ::testing::WithParamInterface<Kind> {
protected:
    template <class Fighter>
    void Check() {
        Enemy({0, 0, 20});
        KX_AI_TM_SwitchState message;
        message.m_eState = Traits<Fighter>::kGoalState;
        message.m_uTargetGuid = kEnemyGuid;
        message.m_xPosition = {0, 0, 20};
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        {
            Fighter fighter(m_pxAI, nullptr);
            EXPECT_TRUE(fighter.IsFinished()) << "no switch";
        }
        m_pxAI->GetGoalList().RemoveAll();
        Fighter fighter(m_pxAI, &message);
        EXPECT_TRUE(fighter.IsFinished()) << "no goal";
        fighter.Update();
        EXPECT_FALSE(WeaponCommandRunning());
    }
};

TEST_P(FighterWithoutAGoalOrASwitch, IsOverBeforeItStarts) {
    GetParam() == Kind::kAttack ? Check<KX_AI_Behaviour_IM_AttackEnemies>() : Check<KX_AI_Behaviour_IM_Defend>();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FighterWithoutAGoalOrASwitch, ::testing::Values(Kind::kAttack, Kind::kDefend),
                         [](const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); });

// ---- A throw is not cut short ---------------------------------------------------------------------------------

struct ThrowCase {
    const char* name;
    Kind kind;
    bool fromCover;  // else the opening throw
    float closeTo;   // the threat comes this near while the grenade is in his hand
    bool fight;      // near enough to stand and fight once the throw is over; else to back away
};

class FighterWhileThrowing : public Fighters, public ::testing::WithParamInterface<ThrowCase> {
protected:
    template <class Fighter>
    void Check(const ThrowCase& row) {
        RoomForCover(1, 0);
        behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 20}).m_ucEnabled = row.fromCover ? 1 : 0;
        KX_ServerActor_NPC* const enemy = Enemy({0, 0, 20});
        if (!row.fromCover) {
            m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
        }
        Fighter* const fighter = Start<Fighter>();
        ASSERT_NE(fighter, nullptr);
        if (row.fromCover) {
            ASSERT_TRUE(Reach<Fighter>(Fighter::STATE_IN_COVER));
            m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
            ASSERT_TRUE(Reach<Fighter>(Fighter::STATE_THROWING_OUT, 6.0f));
        }
        const int32_t throwing = fighter->GetState();
        ASSERT_EQ(throwing, row.fromCover ? Fighter::STATE_THROWING_OUT : Fighter::STATE_THROWING);
        Hold(true);
        int frames = 0;
        while (WeaponCommandRunning() && frames < 600) {
            enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, row.closeTo));
            Frame();
            ++frames;
            if (WeaponCommandRunning()) {
                ASSERT_EQ(fighter->GetState(), throwing) << "frame " << frames;
            }
        }
        EXPECT_GT(frames, 10) << "the throw takes a while";
        const int32_t after = row.fight ? Fighter::STATE_STAND_AND_FIGHT : Fighter::STATE_BACKING_AWAY;
        for (int frame = 0; frame < 5 && fighter->GetState() != after; ++frame) {
            enemy->SetPosition(Position() + Tavik_Vector_3(0, 0, row.closeTo));
            Frame();
        }
        EXPECT_EQ(fighter->GetState(), after);
    }
};

// A threat that comes close while he throws does not interrupt the throw; once it is over he stands and
// fights or backs away.
TEST_P(FighterWhileThrowing, ACloseThreatWaitsTillTheThrowIsOver) {
    const ThrowCase& row = GetParam();
    row.kind == Kind::kAttack ? Check<KX_AI_Behaviour_IM_AttackEnemies>(row) : Check<KX_AI_Behaviour_IM_Defend>(row);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FighterWhileThrowing,
    ::testing::Values(ThrowCase{"AttackOpeningThrowThreatWithin3Metres", Kind::kAttack, false, 2.5f, true},
                      ThrowCase{"AttackOpeningThrowThreatClose", Kind::kAttack, false, 4.0f, false},
                      ThrowCase{"AttackThrowFromCoverThreatWithin3Metres", Kind::kAttack, true, 2.5f, true},
                      ThrowCase{"AttackThrowFromCoverThreatClose", Kind::kAttack, true, 4.0f, false},
                      ThrowCase{"DefendOpeningThrowThreatWithin3Metres", Kind::kDefend, false, 2.5f, true},
                      ThrowCase{"DefendOpeningThrowThreatClose", Kind::kDefend, false, 4.0f, false},
                      ThrowCase{"DefendThrowFromCoverThreatWithin3Metres", Kind::kDefend, true, 2.5f, true},
                      ThrowCase{"DefendThrowFromCoverThreatClose", Kind::kDefend, true, 4.0f, false}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// ---- Back into a low cover ------------------------------------------------------------------------------------

class FighterBackToALowCover : public Fighters, public ::testing::WithParamInterface<Kind> {
protected:
    template <class Fighter>
    void Check() {
        RoomForCover(1, 1);
        KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = {10, 0, 0};
        // Low, with an emerge point: he steps out to it on one coin in two, and otherwise stands up.
        behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 20}, 0).m_ucLowCover = 1;
        Enemy({0, 0, 20});
        ASSERT_NE(Start<Fighter>(), nullptr);
        ASSERT_TRUE(Reach<Fighter>(Fighter::STATE_RETURNING_TO_COVER, 90.0f));
        EXPECT_EQ(Movement().GetMovementMode(), KX_AI_MOVE_CROUCH_RUN);
    }
};

TEST_P(FighterBackToALowCover, HeRunsCrouched) {
    GetParam() == Kind::kAttack ? Check<KX_AI_Behaviour_IM_AttackEnemies>() : Check<KX_AI_Behaviour_IM_Defend>();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FighterBackToALowCover, ::testing::Values(Kind::kAttack, Kind::kDefend),
                         [](const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); });

// ---- Gun emplacements -------------------------------------------------------------------------------------------

// His own gun stands 12 m to his left, bearing on the threat 30 m ahead.
class FighterGun : public Fighters {
protected:
    void SetUp() override {
        Fighters::SetUp();
        m_pxGun = GunOfHisOwn({-12, 0, 3});
        Enemy({0, 0, 30});
    }
    KX_ServerEntity_GunEmplacement* m_pxGun = nullptr;
};

struct LostGunCase {
    const char* name;
    Kind kind;
    bool destroyed;  // else another takes it over
};

class FighterLosesTheGunOnTheWay : public FighterGun, public ::testing::WithParamInterface<LostGunCase> {
protected:
    template <class Fighter>
    void Check(const LostGunCase& row) {
        Fighter* const fighter = Start<Fighter>();
        ASSERT_NE(fighter, nullptr);
        ASSERT_TRUE(Reach<Fighter>(Fighter::STATE_GOING_TO_EMPLACEMENT, 1.0f));
        Frame();
        ASSERT_EQ(fighter->GetState(), Fighter::STATE_GOING_TO_EMPLACEMENT);
        if (row.destroyed) {
            delete m_pxGun;
            m_pxGun = nullptr;
        } else {
            MakeNPC(kOtherGuid, 4, {-12, 0, 2}, false);
            ASSERT_TRUE(m_pxGun->TakeFocus(kOtherGuid));
        }
        Frame();
        EXPECT_EQ(fighter->GetState(), Fighter::STATE_DECIDING);
        EXPECT_NEAR(fighter->GetStateTimer(), Traits<Fighter>::kPauseAfterLosingTheGun, Slice() + 1e-4f);
        EXPECT_EQ(Action(), nullptr);
        EXPECT_EQ(fighter->GetEmplacementGuid(), Traits<Fighter>::kKeepsALostGunInMind ? kGunGuid : 999u);
        if (Traits<Fighter>::kFreeToShootAfterLosingTheGun) {
            EXPECT_TRUE(fighter->GetMayShoot());
        }
        if (m_pxGun != nullptr) {
            EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 999u) << "his reservation is given up";
            EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), kOtherGuid) << "the other's to keep";
        }
    }
};

// A gun that goes, or is taken, while he walks to it sends him back to deciding after a pause (a quarter
// second attacking, a second defending).
TEST_P(FighterLosesTheGunOnTheWay, HeDecidesAgainAfterAPause) {
    const LostGunCase& row = GetParam();
    row.kind == Kind::kAttack ? Check<KX_AI_Behaviour_IM_AttackEnemies>(row) : Check<KX_AI_Behaviour_IM_Defend>(row);
}

INSTANTIATE_TEST_SUITE_P(Table, FighterLosesTheGunOnTheWay,
                         ::testing::Values(LostGunCase{"AttackGunDestroyed", Kind::kAttack, true},
                                           LostGunCase{"AttackGunTakenOver", Kind::kAttack, false},
                                           LostGunCase{"DefendGunDestroyed", Kind::kDefend, true},
                                           LostGunCase{"DefendGunTakenOver", Kind::kDefend, false}),
                         [](const ::testing::TestParamInfo<LostGunCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- When the fight ends --------------------------------------------------------------------------------------

// When the fight ends (its goal or the AI takes it down) he lets go of his gun and moves as he did before
// it.
class FighterEndsOnTheGun : public FighterGun, public ::testing::WithParamInterface<Kind> {
protected:
    template <class Fighter>
    void Check() {
        ASSERT_NE(Start<Fighter>(), nullptr);
        ASSERT_TRUE(Reach<Fighter>(Fighter::STATE_ON_EMPLACEMENT, 15.0f));
        ASSERT_EQ(m_pxGun->GetTakeFocusGuid(), kFighterGuid);
        m_pxAI->DeleteAllBehaviours();
        EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), 999u);
        EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 999u);
        EXPECT_NE(m_pxAI->GetWeaponManager().GetWeapon(), m_pxGun->GetWeapon());
        EXPECT_TRUE(Flag(KX_AI_Movement_System::FLAG_AVOIDANCE));
        EXPECT_TRUE(FacesTravel());
        EXPECT_FALSE(DirectionalMoves());
        EXPECT_EQ(Movement().GetMovementMode(), KX_AI_MOVE_WALK);
        EXPECT_EQ(Action(), nullptr);
        EXPECT_FALSE(WeaponCommandRunning());
    }
};

TEST_P(FighterEndsOnTheGun, HeLetsGoOfIt) {
    GetParam() == Kind::kAttack ? Check<KX_AI_Behaviour_IM_AttackEnemies>() : Check<KX_AI_Behaviour_IM_Defend>();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FighterEndsOnTheGun, ::testing::Values(Kind::kAttack, Kind::kDefend),
                         [](const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); });

// And of his cover, with the walk to it and the burst he fires on the way.
class FighterEndsOnTheWayToCover : public Fighters, public ::testing::WithParamInterface<Kind> {
protected:
    template <class Fighter>
    void Check() {
        RoomForCover(1, 0);
        behaviour_test::PlaceCover(0, {5, 0, 0}, {0, 0, 30});
        Enemy({0, 0, 30});
        ASSERT_NE(Start<Fighter>(), nullptr);
        ASSERT_TRUE(Reach<Fighter>(Fighter::STATE_RUNNING_TO_COVER, 1.0f));
        Frame();
        ASSERT_NE(Action(), nullptr);
        m_pxAI->DeleteAllBehaviours();
        EXPECT_FALSE(Cover(0).IsOccupied());
        EXPECT_EQ(Action(), nullptr);
        EXPECT_FALSE(WeaponCommandRunning());
    }
};

TEST_P(FighterEndsOnTheWayToCover, HeLetsGoOfIt) {
    GetParam() == Kind::kAttack ? Check<KX_AI_Behaviour_IM_AttackEnemies>() : Check<KX_AI_Behaviour_IM_Defend>();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FighterEndsOnTheWayToCover, ::testing::Values(Kind::kAttack, Kind::kDefend),
                         [](const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); });

// ---- The player's decoy ------------------------------------------------------------------------------------------

class FighterAndTheDecoy : public Fighters, public ::testing::WithParamInterface<Kind> {
protected:
    template <class Fighter>
    void Check() {
        constexpr uint32_t kDecoy = 6691;
        Player({0, 0, 20});
        Fighter* const fighter = Start<Fighter>();
        ASSERT_NE(fighter, nullptr);
        ASSERT_EQ(fighter->GetThreatGuid(), kPlayerGuid);
        KX_AI_System::SwitchAllGuidKnowledge(kPlayerGuid, kDecoy);
        EXPECT_EQ(fighter->GetThreatGuid(), kDecoy);
        KX_AI_System::SwitchAllGuidKnowledge(kPlayerGuid, kDecoy);
        EXPECT_EQ(fighter->GetThreatGuid(), kPlayerGuid);
        KX_AI_System::SwitchAllGuidKnowledge(kDecoy, 6692);
        EXPECT_EQ(fighter->GetThreatGuid(), kPlayerGuid) << "not his threat";
    }
};

// When the player and his decoy double swap places the fight follows the swap, both ways.
TEST_P(FighterAndTheDecoy, TheThreatFollowsASwap) {
    GetParam() == Kind::kAttack ? Check<KX_AI_Behaviour_IM_AttackEnemies>() : Check<KX_AI_Behaviour_IM_Defend>();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FighterAndTheDecoy, ::testing::Values(Kind::kAttack, Kind::kDefend),
                         [](const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); });

}  // namespace KX_AI_Behaviour_IM_CoverFighter_test_scope
}  // namespace
