// The pull-out selectors: next opens a shut bar without moving the highlight and moves it once open, 1.5 s
// of game time without a press takes the highlighted item (never while paused), the bar's size follows
// the items that can be shown, and the render flags follow the reference corner.
#include "game/hud/KX_HUD_PullOutSelector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_PullOutSelector_test_scope {

constexpr float kFrame = 1.0f / 60.0f;

// A bar of four items whose presses and hidden items a test sets; icons are not loaded, so each item is
// 4 units long (the gap) and the bar 12 + 4 per shown item.
class TestSelector : public KX_HUD_PullOutSelector {
public:
    static constexpr int32_t kItems[4] = {10, 11, 12, 13};
    explicit TestSelector(KX_HUD* hud) : KX_HUD_PullOutSelector(hud, kItems, 4) {}
    bool ShouldHideItem(int32_t item) override { return m_abHidden[item]; }
    void SelectItem(int32_t item) override { m_iSelected = item; }
    bool GetSelectPressed() override { return false; }
    bool GetNextItemPressed() override { return m_bNext; }
    bool GetPrevItemPressed() override { return false; }
    KX_HUD_TILE GetItemIcon(int32_t /*item*/) const override { return KX_HUD_System::kNoTile; }
    bool m_abHidden[4] = {};
    bool m_bNext = false;
    int32_t m_iSelected = -1;
};

class PullOutSelector : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        m_xHUD.SetProfileWithoutOwner(&m_xProfile);
    }
    void Press() {
        m_xSelector.m_bNext = true;
        m_xSelector.Update();
        m_xSelector.m_bNext = false;
    }
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            m_xSelector.Update();
        }
    }
    KX_PlayerProfile m_xProfile{0, false};
    KX_HUD m_xHUD;
    TestSelector m_xSelector{&m_xHUD};
};

TEST_F(PullOutSelector, NextOpensTheBarThenMovesTheHighlight) {
    Press();
    EXPECT_EQ(m_xSelector.GetHighlightedItem(), 0) << "opening does not move the highlight";
    EXPECT_GT(m_xSelector.GetSizeSpeed(), 0.0f);
    Frames(6);  // at most 0.1 s to open
    EXPECT_TRUE(m_xSelector.IsFullyOpen());
    EXPECT_EQ(m_xSelector.GetCurrentSize(), 12.0f + 4 * 4.0f);
    Press();
    EXPECT_EQ(m_xSelector.GetHighlightedItem(), 1);
    m_xSelector.m_abHidden[2] = true;
    Press();
    EXPECT_EQ(m_xSelector.GetHighlightedItem(), 3) << "hidden items are stepped over";
}

TEST_F(PullOutSelector, IdleForOneAndAHalfSecondsSelectsButNeverWhilePaused) {
    Press();
    Frames(6);
    Tavik_Timers::s_fGameTime = 0.0f;  // paused
    Frames(200);
    EXPECT_EQ(m_xSelector.m_iSelected, -1);
    EXPECT_TRUE(m_xSelector.IsOpen());
    Tavik_Timers::s_fGameTime = kFrame;
    Frames(80);  // with the 6 frames of opening: 1.43 s since the press
    EXPECT_EQ(m_xSelector.m_iSelected, -1);
    Frames(6);  // past 1.5 s of game time
    EXPECT_EQ(m_xSelector.m_iSelected, 0);
    Frames(4);
    EXPECT_FALSE(m_xSelector.IsOpen());
}

TEST_F(PullOutSelector, AnItemVanishingWhileOpenShrinksTheBar) {
    Press();
    Frames(6);
    ASSERT_EQ(m_xSelector.GetCurrentSize(), 28.0f);
    m_xSelector.m_abHidden[1] = true;
    Frames(6);
    EXPECT_EQ(m_xSelector.GetCurrentSize(), 24.0f);
    EXPECT_TRUE(m_xSelector.IsOpen());
}

TEST_F(PullOutSelector, TheChipMenuClosesAnOpenBar) {
    Press();
    Frames(6);
    m_xHUD.OpenBiochipMenu();
    m_xSelector.Update();
    EXPECT_TRUE(m_xSelector.IsClosing());
    m_xHUD.ExitBiochipMenu();
}

TEST(PullOutSelectorFlags, FollowTheReferenceCorner) {
    KX_HUD hud;
    ASSERT_NE(hud.GetGrenadeSelector(), nullptr);
    ASSERT_NE(hud.GetWeaponSelector(), nullptr);
    EXPECT_EQ(hud.GetGrenadeSelector()->GetRenderFlags(true), 0xA00Cu);
    EXPECT_EQ(hud.GetWeaponSelector()->GetRenderFlags(false), 0xA021u);
    EXPECT_TRUE(hud.GetGrenadeSelector()->IsHorizontal());
    EXPECT_FALSE(hud.GetWeaponSelector()->IsHorizontal());
    EXPECT_FALSE(hud.IsPullOutMenuActive());
}

// ---- The HUD's own selectors on a real player -----------------------------------------------------------

class OwnerPlayer : public player_target_test::TargetPlayer {
public:
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    void SetState(KX_PLAYER_STATE state) { m_ePlayerState = state; }
    void DisableChip(uint32_t chip) { m_axBiochips[chip].m_fDisabledTime = 5.0f; }
};

class HandWeapon : public KX_Weapon {
public:
    explicit HandWeapon(uint32_t type) : KX_Weapon(0, type) {}
};

constexpr uint32_t kKeyFire = 1;    // key entry 9
constexpr uint32_t kKeySelect = 2;  // key entry 18
constexpr uint32_t kBrowseWeapons = 0x4000;

class OwnedSelectors : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_eGameType = 0;
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        // The settings slot owns the profile. Only the keys a test presses map to anything.
        KX_PlayerProfile* const profile = new KX_PlayerProfile(0, false);
        for (uint32_t& key : profile->GetKeyConfig().m_auKeys) {
            key = TAVIK_KEYID_COUNT;
        }
        profile->GetKeyConfig().m_auKeys[9] = kKeyFire;
        profile->GetKeyConfig().m_auKeys[18] = kKeySelect;
        KX_Settings::SetPlayerProfile(profile, 0);
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
        m_pxPlayer = new OwnerPlayer();
        Tavik_Entity_System::NextClientGuid = waiting;
        m_pxPlayer->InitialiseClientPlayer();
        m_pxHUD = m_pxPlayer->GetHUD();
        ASSERT_NE(m_pxHUD, nullptr);
        m_pxSelector = m_pxHUD->GetWeaponSelector();
        ASSERT_NE(m_pxSelector, nullptr);
        ClearKeys();
    }
    void TearDown() override {
        ClearKeys();
        m_pxPlayer->Hold(nullptr);
        m_pxPlayer->SetTakeFocusObject(KX_ClientActor_Player::kGuidNone);
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        KX_Settings::s_eGameType = 0;
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
    }
    static void ClearKeys() {
        std::memset(Tavik_UserInput::CurrentInput, 0, sizeof Tavik_UserInput::CurrentInput);
        std::memset(Tavik_UserInput::PreviousInput, 0, sizeof Tavik_UserInput::PreviousInput);
    }
    // The weapon selector opened and run until it stands fully open.
    void OpenFully() {
        m_pxPlayer->SetAllowedControlsFlags(kBrowseWeapons);
        m_pxSelector->Open();
        ASSERT_GT(m_pxSelector->GetSizeSpeed(), 0.0f);
        for (int frame = 0; frame < 10 && !m_pxSelector->IsFullyOpen(); ++frame) {
            m_pxSelector->Update();
        }
        ASSERT_TRUE(m_pxSelector->IsFullyOpen());
    }

    OwnerPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
    KX_HUD_PullOutSelector* m_pxSelector = nullptr;
};

struct RefusalCase {
    const char* name;
    uint32_t weaponType;  // 0: empty hands
    uint32_t weaponState;
    std::function<void(OwnerPlayer&)> arrange;
    bool opens;
};

const RefusalCase kRefusalCases[] = {
    {"PistolReady", 8, KX_Weapon::STATE_IDLE, nullptr, true},
    {"Drawing", 8, KX_Weapon::STATE_DRAWING, nullptr, false},
    {"Holstering", 8, KX_Weapon::STATE_HOLSTERING, nullptr, false},
    {"Holstered", 8, KX_Weapon::STATE_HOLSTERED, nullptr, false},
    {"RifleStateSeven", 3, 7, nullptr, false},
    {"RifleStateEight", 3, 8, nullptr, false},
    {"PistolStateSeven", 8, 7, nullptr, true},
    {"Sniping", 8, 0, [](OwnerPlayer& p) { p.SetState(KX_PLAYER_STATE_SNIPING); }, false},
    {"AimingGrenade", 8, 0, [](OwnerPlayer& p) { p.SetState(KX_PLAYER_STATE_AIMING_GRENADE); }, false},
    {"AimingMines", 8, 0, [](OwnerPlayer& p) { p.SetState(KX_PLAYER_STATE_AIMING_MINES); }, false},
    {"PlantingIsNotAiming", 8, 0, [](OwnerPlayer& p) { p.SetState(KX_PLAYER_STATE_PLANTING_DODEZA); }, true},
    {"UsePending", 8, 0,
     [](OwnerPlayer& p) { p.SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true); }, false},
    {"ManningAGun", 8, 0, [](OwnerPlayer& p) { p.SetTakeFocusObject(4321); }, false},
};

class WeaponSelectorRefusal : public OwnedSelectors, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WeaponSelectorRefusal, OpenIsRefusedWhileTheHandsOrThePlayerAreBusy) {
    const RefusalCase& row = GetParam();
    HandWeapon weapon(row.weaponType);
    weapon.SetState(row.weaponState);
    m_pxPlayer->Hold(&weapon);
    if (row.arrange) {
        row.arrange(*m_pxPlayer);
    }
    m_pxSelector->Open();
    EXPECT_EQ(m_pxSelector->GetSizeSpeed() > 0.0f, row.opens);
    m_pxPlayer->SetState(KX_PLAYER_STATE_NORMAL);
    m_pxPlayer->Hold(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, WeaponSelectorRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(OwnedSelectors, AnEMPOnsetSnapsAnOpenBarShutAtOnce) {
    OpenFully();
    m_pxPlayer->DisableChip(1);
    m_pxHUD->Update();  // the onset starts after the selectors' step of this frame
    ASSERT_GT(m_pxHUD->GetEMPOnsetTimer(), 0.0f);
    m_pxHUD->Update();
    EXPECT_EQ(m_pxSelector->GetCurrentSize(), KX_HUD_PullOutSelector::s_fMinSize);
    EXPECT_EQ(m_pxSelector->GetSizeSpeed(), 0.0f) << "shut at once, not sliding (and so without the closing sound)";
    EXPECT_FALSE(m_pxSelector->IsOpen());
}

TEST_F(OwnedSelectors, AChoiceMadeWithTheFireKeyHoldsTheNextShotBack) {
    struct Row {
        uint32_t key;
        bool held;
    };
    for (const Row row : {Row{kKeySelect, false}, Row{kKeyFire, true}}) {
        SCOPED_TRACE(row.key);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagFireSuppressedUntilRelease, false);
        OpenFully();
        Tavik_UserInput::CurrentInput[row.key] = 1;
        m_pxSelector->Update();
        EXPECT_TRUE(m_pxSelector->IsClosing()) << "the choice closes the bar";
        EXPECT_EQ(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagFireSuppressedUntilRelease), row.held);
        ClearKeys();
        for (int frame = 0; frame < 10; ++frame) {
            m_pxSelector->Update();
        }
        ASSERT_FALSE(m_pxSelector->IsOpen());
    }
}

// In multiplayer the lobby's attachment choice (stored in the player's score record) is the one
// attachment offered; the rifle and the pistol always are.
TEST_F(OwnedSelectors, MultiplayerOffersOnlyTheChosenAttachment) {
    KX_MP_Scoring::Initialise();
    KX_Player_Dazidi* const inventory = m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    for (uint32_t count : {21u, 23u, 25u, 26u}) {
        inventory->AddItemsToInventory(count, 5, false);
    }
    HandWeapon pistol(8);
    m_pxPlayer->Hold(&pistol);
    const auto shown = [this] {
        std::string items;
        for (int32_t item = 0; item < 6; ++item) {
            items += m_pxSelector->ShouldHideItem(item) ? '-' : 'x';
        }
        return items;
    };
    EXPECT_EQ(shown(), "xxxxxx") << "a story game offers every attachment carried";
    KX_Settings::s_eGameType = 1;
    KX_PlayerInfo* const record = KX_MP_Scoring::Client_CreatePlayer(m_pxPlayer->GetGuid());
    ASSERT_NE(record, nullptr);
    // Items: rifle, shotgun (6), beam (7), mortar (9), Vizaz (5), pistol.
    const struct {
        int32_t choice;
        const char* expected;
    } rows[] = {{0, "x---xx"}, {1, "x--x-x"}, {2, "x-x--x"}, {3, "xx---x"}, {7, "x----x"}};
    for (const auto& row : rows) {
        record->m_eUnderslungType = row.choice;
        EXPECT_EQ(shown(), row.expected) << "choice " << row.choice;
    }
    KX_Settings::s_eGameType = 0;
    KX_MP_Scoring::Shutdown();
    m_pxPlayer->Hold(nullptr);
}

}  // namespace KX_HUD_PullOutSelector_test_scope
}  // namespace
