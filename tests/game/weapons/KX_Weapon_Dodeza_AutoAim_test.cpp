// The rifle's own auto-aim: its scores, rectangles and ranges, the list it searches, whether its aim may
// be overridden, and the Vizaz lock's keep-or-drop test.
#include "game/weapons/KX_Weapon_Dodeza.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/entity/Tavik_Entity_System.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_Weapon_Dodeza_AutoAim_test_scope {

using Rifle = KX_Weapon_Dodeza;

TEST(RifleAutoAimScore, CentreFifteenAwayIsFiftyFiveAndTheCornerAtFullRangeThirty) {
    const float corner = std::sqrt(2.0f) / 6.0f;
    EXPECT_NEAR(Rifle::fAUTOAIM_MAX_2D_DIST, corner, 1.0e-6f);
    EXPECT_NEAR(Rifle::fSNIPER_AUTOAIM_MAX_2D_DIST, std::sqrt(0.5f), 1.0e-6f);
    EXPECT_FLOAT_EQ(Rifle::ScoreAutoAimPoint(30.0f, 15.0f, 30.0f, 0.0f, Rifle::fAUTOAIM_MAX_2D_DIST), 55.0f);
    EXPECT_NEAR(Rifle::ScoreAutoAimPoint(30.0f, 30.0f, 30.0f, corner, Rifle::fAUTOAIM_MAX_2D_DIST), 30.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ(Rifle::ScoreAutoAimPoint(15.0f, 15.0f, 30.0f, 0.0f, Rifle::fAUTOAIM_MAX_2D_DIST), 40.0f)
        << "a new decapitator starts 15 lower";
    EXPECT_FLOAT_EQ(Rifle::s_afMouseAutoAimRectangle[2], 1.0f / 12.0f);
}

// A hittable target whose health, visibility and auto-aim point the test sets.
class LockTarget : public KX_ClientEntity_PhysicalObject {
public:
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const override { out = m_xPoint; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    Tavik_Vector_3 m_xPoint;
};

class RifleAim : public player_body_test::BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        // The rifle chip's first level: the rifle aims by itself.
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, Rifle::FEATURE_NORMAL,
                                               m_pxPlayer->GetGuid());
        m_pxPlayer->HoldWeapon(KX_WEAPON_DODEZA);
        m_pxRifle = static_cast<Rifle*>(m_pxPlayer->GetWeapon());
        ASSERT_NE(m_pxRifle, nullptr);
        m_pxRifle->SetPlayer(true);
        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_VIZAZ_AMMO, 2, false);
        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, 2, false);
    }
    void SelectUnderslung(uint32_t type) {
        ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(type));
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
    }
    Rifle* m_pxRifle = nullptr;
};

TEST_F(RifleAim, TheRangeAndTheListFollowTheModeAndTheSelectedUnderslungWeapon) {
    float minimum = -1.0f;
    float maximum = -1.0f;
    m_pxRifle->GetAutoAimRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 30.0f);
    EXPECT_EQ(&m_pxRifle->GetCurrentAutoAimTargetList(), &KX_Weapon::s_xAutoAimTargetList);

    SelectUnderslung(KX_WEAPON_GRENADE_LAUNCHER);
    m_pxRifle->GetAutoAimRange(minimum, maximum);
    EXPECT_EQ(minimum, 10.0f) << "8 away is never eligible for the launcher";
    EXPECT_EQ(maximum, 80.0f);
    EXPECT_EQ(&m_pxRifle->GetCurrentAutoAimTargetList(), &KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList);
    EXPECT_FALSE(m_pxRifle->UseOverridableAutoAim());
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    EXPECT_EQ(&m_pxRifle->GetCurrentAutoAimTargetList(), &KX_Weapon::s_xAutoAimTargetList) << "the rifle selected";
    EXPECT_TRUE(m_pxRifle->UseOverridableAutoAim());

    SelectUnderslung(KX_WEAPON_VIZAZ_LAUNCHER);
    m_pxRifle->GetAutoAimRange(minimum, maximum);
    EXPECT_EQ(maximum, 300.0f);
    EXPECT_EQ(&m_pxRifle->GetCurrentAutoAimTargetList(), &KX_Weapon_VizazLauncher::s_xVizazTargetList);
    ASSERT_TRUE(m_pxRifle->EnterState(Rifle::STATE_VIZAZ_AIMING));
    EXPECT_FALSE(m_pxRifle->UseOverridableAutoAim()) << "not while the Vizaz aims";

    m_pxRifle->SetMode(Rifle::MODE_SNIPER);
    m_pxRifle->GetAutoAimRange(minimum, maximum);
    EXPECT_EQ(maximum, 400.0f) << "390 away is eligible only sniping";
    EXPECT_EQ(&m_pxRifle->GetCurrentAutoAimTargetList(), &KX_Weapon::s_xAutoAimTargetList);
}

TEST_F(RifleAim, TheLockTimeIsTwoAndAHalfSecondsAndOneAndAHalfFromLevelTwo) {
    SelectUnderslung(KX_WEAPON_VIZAZ_LAUNCHER);
    ASSERT_TRUE(m_pxRifle->EnterState(Rifle::STATE_VIZAZ_AIMING));
    EXPECT_EQ(m_pxRifle->GetVizazLockTimer(), 2.5f);
    m_pxRifle->ExitCurrentState();
    KX_Upgradeable_Object::SetUpgradeLevel(6, 2, 0, m_pxPlayer->GetGuid());
    ASSERT_TRUE(m_pxRifle->EnterState(Rifle::STATE_VIZAZ_AIMING));
    EXPECT_EQ(m_pxRifle->GetVizazLockTimer(), 1.5f);
}

struct DropRow {
    const char* name;
    float distance;
    float health;
    uint8_t invisible;
    bool kept;
};

class VizazLockCheck : public RifleAim, public ::testing::WithParamInterface<DropRow> {};

TEST_P(VizazLockCheck, TheLockIsKeptOrDropped) {
    const DropRow& row = GetParam();
    SelectUnderslung(KX_WEAPON_VIZAZ_LAUNCHER);
    Tavik_Entity_System::NextClientGuid = 8800;
    auto* const target = new LockTarget();
    target->InitialiseHealth(row.health);
    target->m_xPoint = m_pxPlayer->GetCurrentPosition() + Tavik_Vector_3(0.0f, 0.0f, row.distance);
    if ((row.invisible & 0x80) != 0) target->SetInvisibleFlag(true);
    if ((row.invisible & 0x40) != 0) target->SetInvisibleByPhysicalFlag(true);
    if ((row.invisible & 0x20) != 0) target->SetInvisibleByCutscene(true);
    // The rifle holds the target the launcher locked on to.
    m_pxRifle->GetUnderslungWeapon()->SetLockedOn(true);
    KX_Weapon_VizazLauncher::AddToVizazTargetList(target);
    struct Holder : KX_Weapon_Dodeza {
        // Through a member pointer: the rifle is no Holder, so it is never cast to one.
        static void Hold(KX_Weapon_Dodeza& rifle, uint32_t guid) { rifle.*(&Holder::m_uAutoAimTarget) = guid; }
    };
    Holder::Hold(*m_pxRifle, target->GetGuid());
    m_pxRifle->UpdateAutoAim();
    EXPECT_EQ(m_pxRifle->IsVizazLockedOn(), row.kept);
    EXPECT_EQ(m_pxRifle->GetAutoAimTarget(), target->GetGuid()) << "the target itself is kept for the check";
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(target);
    delete target;
}

INSTANTIATE_TEST_SUITE_P(Table, VizazLockCheck,
                         ::testing::Values(DropRow{"Near", 50.0f, 100.0f, 0, true},
                                           DropRow{"AtThreeHundred", 300.0f, 100.0f, 0, true},
                                           DropRow{"JustPastThreeHundred", 300.1f, 100.0f, 0, false},
                                           DropRow{"Dead", 50.0f, 0.0f, 0, false},
                                           DropRow{"InvisibleByChoice", 50.0f, 100.0f, 0x80, false},
                                           DropRow{"InvisibleByPhysicalFlag", 50.0f, 100.0f, 0x40, false},
                                           DropRow{"InvisibleByCutscene", 50.0f, 100.0f, 0x20, false}),
                         [](const ::testing::TestParamInfo<DropRow>& info) { return std::string(info.param.name); });

}  // namespace KX_Weapon_Dodeza_AutoAim_test_scope
}  // namespace
