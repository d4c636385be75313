// The pull-out selectors: next opens a shut bar without moving the highlight and moves it once open, 1.5 s
// of game time without a press takes the highlighted item (never while paused), the bar's size follows
// the items that can be shown, the render flags follow the reference corner, and a fully open bar names
// its highlighted item on a capped plate beside the bar.
#include "game/hud/KX_HUD_PullOutSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Chunk_TiledTexture.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/hud/HudTileSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"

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
        m_pxPlayer = player_target_test::MakeLocalPlayer<OwnerPlayer>();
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

// Choosing an attachment with the pistol out puts the pistol away and makes the fire key the attachment's,
// even when no rifle is stowed to take the request.
TEST_F(OwnedSelectors, AnAttachmentChosenWithoutARifleStillLeavesTheMainBarrel) {
    HandWeapon pistol(8);
    m_pxPlayer->Hold(&pistol);
    ASSERT_EQ(m_pxPlayer->GetStowedWeapon(), nullptr);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    m_pxSelector->SelectItem(1);  // the shotgun attachment
    EXPECT_NE(pistol.GetFlags() & KX_Weapon::FLAG_HOLSTER, 0u);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected));
    m_pxSelector->SelectItem(5);  // the pistol again: the main barrel
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected));
    m_pxPlayer->Hold(nullptr);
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

// ---- Name labels ---------------------------------------------------------------------------------------

// Every tile 16 by 16 pixels in a texture numbered after it; the test font's lines are 16 high and its
// letters 10 wide, so a plate is 1.25 lines = 20 pixels high and its caps 20 wide.
class SelectorLabels : public OwnedSelectors {
protected:
    void SetUp() override {
        OwnedSelectors::SetUp();
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        for (KX_HUD_TILE tile = 76; tile <= 112; ++tile) {
            AddNumberedHUDTile(tile, 1.0f, 1.0f, 16.0f, 16.0f);
        }
        KX_HUD_System::BindTileHandles();
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::s_fPixelSpacing = 0.0f;
        ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
        KX_Menus::s_auFontHandles[0] = 0;
        KX_Menus::s_fFontScale = 1.0f;
        static char16_t pistol[] = u"Pistol";
        static char16_t frag[] = u"Frag";
        Tavik_LocalisedText::AllocateStringPtrArray(1000);
        Tavik_LocalisedText::AddString(678, pistol);
        Tavik_LocalisedText::AddString(230, frag);
        m_pxHUD->Update();  // the colours take their alpha
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_Font_System::Shutdown();
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        OwnedSelectors::TearDown();
    }
    void Draw(KX_HUD_PullOutSelector& selector) {
        m_xRecorder.m_axQuads.clear();
        selector.Render();
    }
    std::vector<text_test::Quad> OfTexture(int32_t texture) const {
        std::vector<text_test::Quad> found;
        for (const text_test::Quad& quad : m_xRecorder.m_axQuads) {
            if (quad.m_iTexture == texture) {
                found.push_back(quad);
            }
        }
        return found;
    }
    std::u16string Printed() const {
        std::u16string text;
        for (const text_test::Quad& quad : OfTexture(text_test::kDenseTexture)) {
            text.push_back(quad.Character());
        }
        return text;
    }
    static float MiddleY(const text_test::Quad& quad) { return 0.5f * (quad.m_fTop + quad.m_fBottom); }

    text_test::QuadRecorder m_xRecorder;
};

TEST_F(SelectorLabels, AFullyOpenWeaponBarNamesTheHighlightedItemLeftOfTheBar) {
    HandWeapon pistol(8);
    m_pxPlayer->Hold(&pistol);
    m_pxPlayer->SetAllowedControlsFlags(kBrowseWeapons);
    m_pxSelector->Open();
    m_pxSelector->Update();
    ASSERT_TRUE(m_pxSelector->IsOpen());
    ASSERT_FALSE(m_pxSelector->IsFullyOpen());
    Draw(*m_pxSelector);
    EXPECT_EQ(Printed(), u"") << "no name while the bar slides open";
    EXPECT_TRUE(OfTexture(112).empty());

    OpenFully();
    ASSERT_EQ(m_pxSelector->GetHighlightedItem(), 5) << "the pistol in hand is highlighted";
    Draw(*m_pxSelector);
    EXPECT_EQ(Printed(), u"Pistol");
    const std::vector<text_test::Quad> icons = OfTexture(87);
    const std::vector<text_test::Quad> middles = OfTexture(112);
    const std::vector<text_test::Quad> rightCaps = OfTexture(110);
    const std::vector<text_test::Quad> leftCaps = OfTexture(109);
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(middles.size(), 1u);
    ASSERT_EQ(rightCaps.size(), 1u);
    ASSERT_EQ(leftCaps.size(), 1u);
    const text_test::Quad& middle = middles[0];
    // The plate spans the text exactly, its caps on either side, all 1.25 lines high.
    EXPECT_FLOAT_EQ(middle.m_fRight - middle.m_fLeft, 60.0f);
    EXPECT_FLOAT_EQ(middle.m_fBottom - middle.m_fTop, 20.0f);
    EXPECT_FLOAT_EQ(rightCaps[0].m_fLeft, middle.m_fRight);
    EXPECT_FLOAT_EQ(rightCaps[0].m_fRight - rightCaps[0].m_fLeft, 20.0f);
    EXPECT_FLOAT_EQ(leftCaps[0].m_fRight, middle.m_fLeft);
    EXPECT_FLOAT_EQ(MiddleY(rightCaps[0]), MiddleY(middle));
    EXPECT_FLOAT_EQ(MiddleY(leftCaps[0]), MiddleY(middle));
    // The text is right-aligned on the plate, level with the item's icon; the plate ends where the bar's
    // half width begins, left of the icon's centre.
    const std::vector<text_test::Quad> glyphs = OfTexture(text_test::kDenseTexture);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_NEAR(glyphs.front().m_fLeft, middle.m_fLeft, 0.5f);
    const float iconCentreX = 0.5f * (icons[0].m_fLeft + icons[0].m_fRight);
    EXPECT_FLOAT_EQ(rightCaps[0].m_fRight, iconCentreX - 8.0f);
    EXPECT_FLOAT_EQ(MiddleY(middle), MiddleY(icons[0]));
    m_pxPlayer->Hold(nullptr);
}

TEST_F(SelectorLabels, TheGrenadeNameSitsAboveTheBarsRightEnd) {
    KX_HUD_PullOutSelector* const grenades = m_pxHUD->GetGrenadeSelector();
    ASSERT_NE(grenades, nullptr);
    m_pxPlayer->SetAllowedControlsFlags(0x10);
    grenades->Open();
    for (int frame = 0; frame < 10 && !grenades->IsFullyOpen(); ++frame) {
        grenades->Update();
    }
    ASSERT_TRUE(grenades->IsFullyOpen());
    ASSERT_EQ(grenades->GetHighlightedItem(), 0);
    Draw(*grenades);
    EXPECT_EQ(Printed(), u"Frag");
    // The bar's own pieces are one line (16) high; the plate's are 20.
    std::vector<text_test::Quad> plate;
    for (const text_test::Quad& quad : OfTexture(112)) {
        if (quad.m_fBottom - quad.m_fTop > 18.0f) {
            plate.push_back(quad);
        }
    }
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_FLOAT_EQ(plate[0].m_fRight - plate[0].m_fLeft, 40.0f);
    // The bar starts 171 left of and 73 above the bottom-right corner: (469, 407). The plate's right cap
    // ends at that x; its middle lies half the bar's height plus half its own above that y.
    EXPECT_FLOAT_EQ(plate[0].m_fRight, 469.0f - 20.0f);
    EXPECT_FLOAT_EQ(MiddleY(plate[0]), 407.0f - 8.0f - 10.0f);
    const std::vector<text_test::Quad> glyphs = OfTexture(text_test::kDenseTexture);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_NEAR(MiddleY(glyphs[0]), MiddleY(plate[0]), 0.5f) << "the grenade name is centred on its plate";
}

// ---- Sizes from the tile file ----------------------------------------------------------------------------

// A tile file may put the selectors' icons on a texture of any size: read through the tile reader, the
// texture is held to what a texture can be, so the bars, as long as their icons, stay a length whose
// middle pieces can be counted, and are laid as that count (no more than a run's bound) and closed.
struct HugeIconCase {
    const char* name;
    float textureSize;
};
const HugeIconCase kHugeIconCases[] = {{"Billion", 1.0e9f}, {"TenToThirty", 1.0e30f}, {"Infinite", INFINITY}};

class SelectorHugeIcons : public SelectorLabels, public ::testing::WithParamInterface<HugeIconCase> {};

TEST_P(SelectorHugeIcons, LeaveABarOfCountedPieces) {
    // The icons a quarter of a texture of the row's size; the bars' own pieces 16 pixels square.
    std::vector<tools::TileRecord> tiles;
    for (KX_HUD_TILE tile = 76; tile <= 112; ++tile) {
        const float size = tile >= 107 ? 64.0f : GetParam().textureSize;
        tiles.push_back({KX_HUD_System::GetTileName(tile), 0.0f, 0.0f, 0.25f, 0.25f, size, size});
    }
    ASSERT_TRUE(ReadHUDTilesThroughTheReader(tiles));
    for (KX_HUD_TILE tile = 76; tile <= 112; ++tile) {
        InternalTiledTextureInfo* const info =
            Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(KX_HUD_System::GetTileName(tile)));
        ASSERT_NE(info, nullptr) << tile;
        info->m_iTextureIndex = tile;
    }
    KX_HUD_System::BindTileHandles();

    HandWeapon pistol(8);
    m_pxPlayer->Hold(&pistol);
    m_pxSelector->Update();  // the bar's length from the icons just read
    OpenFully();
    Draw(*m_pxSelector);
    EXPECT_EQ(OfTexture(108).size(), 1u) << "the weapon bar starts";
    EXPECT_EQ(OfTexture(107).size(), 1u) << "and ends";
    const size_t weaponPieces = OfTexture(111).size();
    EXPECT_GT(weaponPieces, 0u);
    EXPECT_LE(weaponPieces, static_cast<size_t>(KX_HUD_System::kMaxPiecesInRun) + 1);
    // The highlighted icon swells by up to a twentieth.
    for (const text_test::Quad& icon : OfTexture(87)) {
        EXPECT_LE(icon.m_fBottom - icon.m_fTop, 1.05f * 0.25f * Tavik_Chunk_TiledTexture::MAX_TEXTURE_SIZE + 0.5f);
    }

    KX_HUD_PullOutSelector* const grenades = m_pxHUD->GetGrenadeSelector();
    m_pxPlayer->SetAllowedControlsFlags(0x10);
    m_pxSelector->Close();
    for (int frame = 0; frame < 10 && m_pxSelector->IsOpen(); ++frame) {
        m_pxSelector->Update();
    }
    grenades->Update();
    grenades->Open();
    for (int frame = 0; frame < 10 && !grenades->IsFullyOpen(); ++frame) {
        grenades->Update();
    }
    ASSERT_TRUE(grenades->IsFullyOpen());
    Draw(*grenades);
    EXPECT_FALSE(OfTexture(110).empty()) << "the grenade bar starts";
    EXPECT_FALSE(OfTexture(109).empty()) << "and ends";
    EXPECT_LE(OfTexture(112).size(), static_cast<size_t>(KX_HUD_System::kMaxPiecesInRun) + 2);
    m_pxPlayer->Hold(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectorHugeIcons, ::testing::ValuesIn(kHugeIconCases),
                         [](const ::testing::TestParamInfo<HugeIconCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace KX_HUD_PullOutSelector_test_scope
}  // namespace
