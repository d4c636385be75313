// The rifle's own auto-aim choosing among characters seen by a camera at the player: what is behind,
// friendly or out of range is never chosen, sniping reaches 400 m, the grenade launcher nothing nearer
// than 10 m, and the Vizaz lock counts on one target.
#include <gtest/gtest.h>

#include "engine/render/Tavik_Camera.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace KX_Weapon_Dodeza_AutoAim_Choice_test_scope {

using namespace player_target_test;
using Rifle = KX_Weapon_Dodeza;
constexpr uint32_t kFirstGuid = 7300;

class RifleChoice : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        m_pxPlayer = MakePlayer();
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, Rifle::FEATURE_NORMAL,
                                               m_pxPlayer->GetGUID());
        m_pxRifle = new Rifle(m_pxPlayer->GetGUID());
        m_pxRifle->SetPlayer(true);
        m_pxPlayer->HoldWeapon(m_pxRifle);
        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_VIZAZ_AMMO, 2, false);
        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, 2, false);
        // The camera looks down +z from the player's eye; the aim sits in the middle of the picture.
        const Tavik_Vector_3 eye(0.0f, -1.5f, 0.0f);
        ASSERT_NE(m_pxPlayer->GetCamera(), nullptr);
        m_pxPlayer->GetCamera()->SetPosition(eye);
        Tavik_Camera::SetCurrentCamera(m_pxPlayer->GetLocalPlayerIndex());
        Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[m_pxPlayer->GetLocalPlayerIndex()];
        camera.m_xPosition = eye;
        camera.m_xOrientation = Tavik_Matrix_3x3();
        camera.m_fOneOverTanHalfHorizontalFOV = 1.0f;
        camera.m_fAspectRatio = 1.0f;
        camera.m_xViewingArea = Tavik_ViewingArea{};
        m_pxPlayer->m_xAimPosition.Set(0.5f, 0.5f);
        m_pxPlayer->m_xAimDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        NextFrame();
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_Upgradeable_Object::Initialise();
    }
    // A character whose aim point stands at eye height, so the eye's rays meet it head on.
    Character* Place(uint32_t index, const Tavik_Vector_3& feet, bool hostile) {
        return MakeCharacter(kFirstGuid + index, feet + Tavik_Vector_3(0.0f, kChestHeight - 1.5f, 0.0f), hostile);
    }
    uint32_t Choose() {
        NextFrame();
        m_pxRifle->UpdateAutoAim();
        return m_pxRifle->GetAutoAimTarget();
    }
    void SelectUnderslung(uint32_t type) {
        ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(type));
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
    }

    TargetPlayer* m_pxPlayer = nullptr;
    Rifle* m_pxRifle = nullptr;
    int32_t m_iSavedGameType = 0;
    Tavik_CameraData m_xSavedCamera;
};

TEST_F(RifleChoice, AHostileAheadIsChosenButNotOneBehindAFriendOrOnePastTheRange) {
    Place(0, {0.0f, 0.0f, -10.0f}, true);
    EXPECT_EQ(Choose(), KX_Weapon::kGuidNone) << "behind";
    Place(1, {0.0f, 0.0f, 15.0f}, false);
    EXPECT_EQ(Choose(), KX_Weapon::kGuidNone) << "friendly";
    Place(2, {0.0f, 0.0f, 31.0f}, true);
    EXPECT_EQ(Choose(), KX_Weapon::kGuidNone) << "31 away";
    Place(3, {0.5f, 0.0f, 15.0f}, true);
    EXPECT_EQ(Choose(), kFirstGuid + 3);
    EXPECT_GT(m_pxRifle->GetInaccuracy(), 0.0f) << "the aim line passes it by";
}

TEST_F(RifleChoice, TheChosenTargetsOwnPointIsWhereTheAimGoesUntilTheTargetIsGone) {
    const Tavik_Vector_3 untouched(7.0f, 7.0f, 7.0f);
    Tavik_Vector_3 point = untouched;
    EXPECT_FALSE(m_pxRifle->GetAutoAimTargetPosition(point)) << "nothing chosen";
    EXPECT_EQ(point, untouched);
    Character* const enemy = Place(0, {0.5f, 0.0f, 15.0f}, true);
    ASSERT_EQ(Choose(), kFirstGuid);
    ASSERT_TRUE(m_pxRifle->GetAutoAimTargetPosition(point));
    Tavik_Vector_3 expected;
    enemy->GetAutoTargetPosition(expected, m_pxRifle->GetAutoAimIndex());
    EXPECT_EQ(point, expected) << "the target's point, not the weapon's own place";
    delete enemy;
    point = untouched;
    EXPECT_FALSE(m_pxRifle->GetAutoAimTargetPosition(point)) << "the target has left the world";
    EXPECT_EQ(point, untouched);
}

TEST_F(RifleChoice, SnipingReachesThreeHundredAndNinety) {
    Place(0, {0.0f, 0.0f, 390.0f}, true);
    EXPECT_EQ(Choose(), KX_Weapon::kGuidNone);
    m_pxRifle->SetMode(Rifle::MODE_SNIPER);
    EXPECT_EQ(Choose(), kFirstGuid);
}

TEST_F(RifleChoice, TheGrenadeLauncherLeavesAnythingNearerThanTenMetres) {
    SelectUnderslung(KX_WEAPON_GRENADE_LAUNCHER);
    Place(0, {0.0f, 0.0f, 8.0f}, true);
    EXPECT_EQ(Choose(), KX_Weapon::kGuidNone);
    Place(1, {1.5f, 0.0f, 12.0f}, true);
    EXPECT_EQ(Choose(), kFirstGuid + 1);
}

TEST_F(RifleChoice, TheVizazLockCountsOnOneTargetAndANewTargetRestartsIt) {
    SelectUnderslung(KX_WEAPON_VIZAZ_LAUNCHER);
    Character* const suit = Place(0, {0.0f, 0.0f, 20.0f}, true);
    KX_Weapon_VizazLauncher::AddToVizazTargetList(suit);
    ASSERT_TRUE(m_pxRifle->EnterState(Rifle::STATE_VIZAZ_AIMING));
    Tavik_Timers::s_fGameTime = 0.5f;
    EXPECT_EQ(Choose(), kFirstGuid) << "a new target: the count starts";
    EXPECT_FLOAT_EQ(m_pxRifle->GetVizazLockTimer(), 2.5f);
    Choose();
    Choose();
    EXPECT_FLOAT_EQ(m_pxRifle->GetVizazLockTimer(), 1.5f);
    // Another, nearer target takes over: the count starts again.
    Character* const other = Place(1, {0.0f, 0.0f, 10.0f}, true);
    KX_Weapon_VizazLauncher::AddToVizazTargetList(other);
    EXPECT_EQ(Choose(), kFirstGuid + 1);
    EXPECT_FLOAT_EQ(m_pxRifle->GetVizazLockTimer(), 2.5f);
    // Five more half-seconds bring the count to 0: still not locked; the sixth takes it below.
    for (int frame = 0; frame < 5; ++frame) {
        Choose();
    }
    EXPECT_FALSE(m_pxRifle->IsVizazLockedOn());
    Choose();
    EXPECT_TRUE(m_pxRifle->IsVizazLockedOn()) << "below 0 after 2.5 s on one target";
    EXPECT_LT(m_pxRifle->GetVizazLockTimer(), 0.0f);
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(suit);
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(other);
}

// The debug printout of the scores: nothing while the switch is off (its default); with it on, each
// scored point prints its entity's GUID over the entity, followed by the numbers of its score.
TEST_F(RifleChoice, TheScoreDebugTextShowsEachScoredEntityOnlyWhileItsSwitchIsOn) {
    ASSERT_FALSE(Rifle::g_bRenderAutoAimInfo) << "off by default";
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::Height = 480;
    Tavik_Font_System::Shutdown();
    ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
    Place(0, {0.0f, 0.0f, 15.0f}, true);
    Place(1, {0.0f, 0.0f, 40.0f}, true);  // past the range: never scored, never printed
    {
        text_test::QuadRecorder recorder;
        EXPECT_EQ(Choose(), kFirstGuid);
        EXPECT_TRUE(recorder.m_axQuads.empty());
    }
    Rifle::g_bRenderAutoAimInfo = true;
    std::u16string printed;
    {
        text_test::QuadRecorder recorder;
        EXPECT_EQ(Choose(), kFirstGuid);
        printed = recorder.Characters();
    }
    Rifle::g_bRenderAutoAimInfo = false;
    Tavik_Font_System::Shutdown();
    EXPECT_NE(printed.find(u"Guid: 7300"), std::u16string::npos);
    EXPECT_GT(printed.size(), std::u16string(u"Guid: 7300").size()) << "and the numbers below it";
    EXPECT_EQ(printed.find(u"Guid: 7301"), std::u16string::npos);
}

}  // namespace KX_Weapon_Dodeza_AutoAim_Choice_test_scope
}  // namespace
