// The weapon box and the health bar drawn for a real player holding a fake weapon: the health tiles by
// maximum health, the squared bar, the clip count's alarm colour and the icon's blink, the unlimited
// reserve, a weapon without clips, and the reticle's alpha, centre and spread.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/hud/HudTileSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_WeaponBox_test_scope {

// Holds the quads of the latest drawing. Draw and the drawing lambdas in the tests empty it first,
// then return or count what Record has added, so after a call a test can still look up other tiles
// of the same drawing here.
std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }

// A pistol (no underslung attachment) whose clip, reserve, aim and recoil the test chooses.
class FakeWeapon : public KX_Weapon {
public:
    // The clip size and reserve are fixed when the weapon is made, while the rounds in the clip go
    // through the real SetAmmoInWeapon, so the HUD reads them as it would for any weapon.
    FakeWeapon(uint32_t type, uint32_t clipSize, uint32_t inventory)
        : KX_Weapon(0, type), m_uClipSize(clipSize), m_uInventory(inventory) {}
    uint32_t GetClipSize() const override { return m_uClipSize; }
    uint32_t GetAmmoInInventory() const override { return m_uInventory; }
    float GetInaccuracy() const override { return m_fInaccuracy; }
    // With these two limits, an inaccuracy of 2 is the widest aim and a recoil of 1 is full
    // recoil, the ends of the ranges the reticle tests use.
    float GetMaxInaccuracy() const override { return 2.0f; }
    float GetMaxRecoil() const override { return 1.0f; }
    float m_fInaccuracy = 0.0f;

private:
    uint32_t m_uClipSize;
    uint32_t m_uInventory;
};

// The level's scripted vehicle at the health the test gives it.
class FakeVehicle : public KX_ClientEntity_Cutscene_Actor_SimpleVehicle {
public:
    explicit FakeVehicle(const Tavik_Message& message) : KX_ClientEntity_Cutscene_Actor_SimpleVehicle(message) {}
    // Writes the fraction directly, 1.0 being full health, so no damage has to be played out to
    // reach a given value.
    void SetHealth(float fraction) { m_fHealthPercent = fraction; }
    void SetShape(uint32_t hash) { m_uShapeHash = hash; }
};

class HoldingPlayer : public player_target_test::TargetPlayer {
public:
    // Only the pointer is stored here. The caller keeps the weapon alive while it is held and
    // passes null before destroying it.
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
};

struct HealthCase {
    const char* name;
    float maximum;
    KX_HUD_TILE back;
    KX_HUD_TILE bar;
    float crossOffset;
};

// Only the listed steps of 25 have tiles of their own. Any other maximum tried here falls back to
// those for 100: 160 does not take the tiles of 150, the nearest step. The cross offset shrinks by
// 20 a step down to 24 and then drops to 0.
const HealthCase kHealthCases[] = {
    {"Maximum200", 200.0f, 97, 102, 84.0f}, {"Maximum175", 175.0f, 96, 101, 64.0f},
    {"Maximum150", 150.0f, 95, 100, 44.0f}, {"Maximum125", 125.0f, 94, 99, 24.0f},
    {"Maximum100", 100.0f, 93, 98, 0.0f},   {"Maximum160", 160.0f, 93, 98, 0.0f},
};

class HUDHealthTiles : public ::testing::TestWithParam<HealthCase> {};

// The lookup depends on the maximum alone, so this suite needs neither a player nor a tile table.
// The offsets are compared exactly because they come out of a table and not out of arithmetic.
TEST_P(HUDHealthTiles, FollowTheMaximumHealth) {
    const KX_HUD::HealthBarTiles tiles = KX_HUD::GetHealthBarTiles(GetParam().maximum);
    EXPECT_EQ(tiles.m_iBack, GetParam().back);
    EXPECT_EQ(tiles.m_iBar, GetParam().bar);
    EXPECT_EQ(tiles.m_fCrossOffset, GetParam().crossOffset);
}

INSTANTIATE_TEST_SUITE_P(Table, HUDHealthTiles, ::testing::ValuesIn(kHealthCases),
                         [](const ::testing::TestParamInfo<HealthCase>& info) { return std::string(info.param.name); });

// Each tile of the box sits in a texture numbered after the tile, so a drawn quad names its tile.
class HUDWeaponBox : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        // Game type, timers, viewport and camera are static, so each test sets them anew instead
        // of taking over what an earlier one left.
        KX_Settings::s_eGameType = 0;
        Tavik_Timers::s_fFrameTime = 0.0f;
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        // These are the tiles needed by the health bar, the pistol's box and its reticle. An
        // unloaded tile draws nothing, so tests that need others add them first.
        for (KX_HUD_TILE tile : {33, 41, 87, 90, 93, 98, 103, 104, 105}) {
            AddTile(tile);
        }
        m_pxPlayer = player_target_test::MakeLocalPlayer<HoldingPlayer>();
        m_pxHUD = m_pxPlayer->GetHUD();
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to
        // use a null HUD.
        ASSERT_NE(m_pxHUD, nullptr);
        m_pxPlayer->SetHealth(m_pxPlayer->GetMaxHealth());
        m_pxHUD->Update();  // the colours take their alpha
        // Set last, so nothing that happens while the player and HUD are built is recorded.
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    void TearDown() override {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        // The weapon belongs to the test, so the player lets go of it before being deleted and has
        // no hand in its end. The fixture's own pointer frees it after TearDown.
        m_pxPlayer->Hold(nullptr);
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        // Comes after the shutdown so that the HUD drops the handles it had bound to this test's
        // tiles.
        KX_HUD_System::BindTileHandles();
    }
    static void AddTile(KX_HUD_TILE tile) {
        AddNumberedHUDTile(tile, 0.25f, 0.25f, 40.0f, 20.0f);
        KX_HUD_System::BindTileHandles();
    }
    // Returns a copy, so the result of one drawing survives the next. RenderWeapon draws the
    // health bar along with the weapon, which is why the health tests use this as well.
    std::vector<Tavik_Overlay_Quad> Draw() {
        g_xDrawn.clear();
        m_pxHUD->RenderWeapon();
        return g_xDrawn;
    }
    // Keeps the drawing order, on which the tests rely: for the two health bars, index 0 is the
    // one underneath and index 1 the one on top.
    static std::vector<Tavik_Overlay_Quad> OfTile(const std::vector<Tavik_Overlay_Quad>& quads, KX_HUD_TILE tile) {
        std::vector<Tavik_Overlay_Quad> found;
        for (const Tavik_Overlay_Quad& quad : quads) {
            if (quad.m_iTextureIndex == tile) {
                found.push_back(quad);
            }
        }
        return found;
    }
    // Measures along the top edge, between corners 0 and 1, which is the width only for a tile
    // that is not turned.
    static float Width(const Tavik_Overlay_Quad& quad) { return quad.m_afX[1] - quad.m_afX[0]; }
    void HoldWeapon(uint32_t rounds, uint32_t clipSize, uint32_t inventory) {
        m_xWeapon = std::make_unique<FakeWeapon>(8, clipSize, inventory);
        m_xWeapon->SetAmmoInWeapon(rounds);
        m_pxPlayer->Hold(m_xWeapon.get());
    }

    HoldingPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
    // Owns the weapon the player points to. The launcher test does not use it, as its rifle comes
    // from the weapon factory and has to be destroyed there.
    std::unique_ptr<FakeWeapon> m_xWeapon;
};

TEST_F(HUDWeaponBox, HalfHealthShowsAQuarterBarAndLowHealthTurnsItRed) {
    std::vector<Tavik_Overlay_Quad> bars = OfTile(Draw(), 98);
    ASSERT_EQ(bars.size(), 2u) << "the potential health under the health";
    // Taken at full health as the yardstick, so the later check is a ratio and does not depend on
    // the tile's size or the screen's scale.
    const float full = Width(bars[1]);
    EXPECT_EQ(OfTile(g_xDrawn, 93).size(), 1u);
    EXPECT_EQ(OfTile(g_xDrawn, 103).size(), 1u);

    m_pxPlayer->SetHealth(50.0f);
    bars = OfTile(Draw(), 98);
    ASSERT_EQ(bars.size(), 2u);
    // The bar shows the square of the health fraction: 50 of 100 gives 0.5 x 0.5 = 0.25 of the
    // full width.
    EXPECT_NEAR(Width(bars[1]), 0.25f * full, 0.01f);
    EXPECT_EQ(bars[1].m_uColour, KX_HUD_System::PackColour(KX_HUD::g_xHealthBarColour));

    m_pxPlayer->SetHealth(30.0f);  // 0.09 of the bar
    bars = OfTile(Draw(), 98);
    ASSERT_EQ(bars.size(), 2u);
    // The colour changes somewhere between the two values tried: a bar of 0.25 still has the
    // normal colour, one of 0.09 has the alarm colour.
    EXPECT_EQ(bars[1].m_uColour, KX_HUD_System::PackColour(KX_HUD::g_xAlarmColour));
}

TEST_F(HUDWeaponBox, AClipAtAQuarterCountsInRedAndOnlyBelowItDoesTheIconBlink) {
    // 8 of 32 is exactly a quarter, where the two rules part: the count turns red at a quarter or
    // less, while the icon blinks only below it.
    HoldWeapon(8, 32, 64);
    std::vector<Tavik_Overlay_Quad> quads = Draw();
    EXPECT_FLOAT_EQ(m_pxHUD->GetClipFraction(), 0.25f);
    const std::vector<Tavik_Overlay_Quad> digits = OfTile(quads, 104);
    ASSERT_GE(digits.size(), 2u);
    EXPECT_EQ(digits[0].m_uColour, KX_HUD_System::PackColour(KX_HUD::g_xAlarmColour));
    // 0.2 s is past the 0.125 s for which a blink stays on, so one update would take the icon away
    // here if a quarter counted as low.
    Tavik_Timers::s_fGameTime = 0.2f;
    m_pxHUD->Update();
    EXPECT_EQ(OfTile(Draw(), 87).size(), 1u) << "a quarter does not blink";

    m_xWeapon->SetAmmoInWeapon(7);
    // Draws once with the new count, 7 / 32 = 0.219, so that the HUD has the lower fraction before
    // the next update deals with the blink.
    Draw();
    Tavik_Timers::s_fGameTime = 0.1f;  // the blink is on for 0.125 s, then off for 0.125 s
    m_pxHUD->Update();
    EXPECT_EQ(OfTile(Draw(), 87).size(), 1u);
    // The time is still 0.1, yet the icon goes off now and on again after the next update. Each
    // update therefore moves the blink on by this value instead of reading it as a clock: 0.1 is
    // on, 0.2 is off, and 0.3 wraps round to 0.05, on again.
    m_pxHUD->Update();
    EXPECT_TRUE(OfTile(Draw(), 87).empty()) << "below a quarter the icon blinks off";
    m_pxHUD->Update();
    EXPECT_EQ(OfTile(Draw(), 87).size(), 1u) << "and on again";
}

TEST_F(HUDWeaponBox, UnlimitedReserveShowsTheInfinityTileAndNoClipsDividesNothing) {
    HoldWeapon(30, 32, KX_Weapon::kNoInventoryAmmo);
    std::vector<Tavik_Overlay_Quad> quads = Draw();
    EXPECT_EQ(OfTile(quads, 105).size(), 1u);
    // 30 of 32 is well above a quarter, so the count has the ordinary text colour.
    EXPECT_EQ(OfTile(quads, 104)[0].m_uColour, KX_HUD_System::PackColour(m_pxHUD->GetTextColour()));

    HoldWeapon(3, 0, 90);
    quads = Draw();
    // A clip size of 0 gives -1 in place of a division by zero. That is also less than a quarter,
    // so the blink has to leave it out explicitly, which the update below checks.
    EXPECT_EQ(m_pxHUD->GetClipFraction(), -1.0f);
    EXPECT_TRUE(OfTile(quads, 105).empty());
    Tavik_Timers::s_fGameTime = 0.2f;
    m_pxHUD->Update();
    EXPECT_EQ(OfTile(Draw(), 87).size(), 1u) << "a weapon without clips never runs low";
}

TEST_F(HUDWeaponBox, HiddenElementDrawsNothing) {
    // Takes one bit out of the full mask, which shows that this element alone controls both the
    // weapon's tiles and the health bar drawn with them.
    m_pxHUD->SetElementMask(0, KX_HUD::kAllElementsVisible & ~KX_HUD::kElementWeaponBox);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(HUDWeaponBox, TheRiflesReticleFadesAsItsAimWidens) {
    // Made by hand because HoldWeapon gives a weapon of type 8, whose reticle does not fade; type
    // 3 is the rifle.
    m_xWeapon = std::make_unique<FakeWeapon>(3, 32, 0);
    m_pxPlayer->Hold(m_xWeapon.get());
    m_pxHUD->UpdateReticle();
    EXPECT_FLOAT_EQ(m_pxHUD->GetReticleAlpha(), 0.9f);
    m_xWeapon->m_fInaccuracy = 2.0f;
    m_pxHUD->UpdateReticle();
    // Alpha falls from 0.9 with a steady aim to 0.2 at the maximum inaccuracy of 2, so the reticle
    // stays faintly visible at its widest. The reticle colour has to carry the same alpha.
    EXPECT_FLOAT_EQ(m_pxHUD->GetReticleAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(m_pxHUD->GetReticleColour().a, 0.2f);
    // No launcher is fitted to this rifle, and -1 stands for having no marker.
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), -1);

    HoldWeapon(10, 10, 0);  // the pistol keeps a solid reticle
    m_xWeapon->m_fInaccuracy = 2.0f;
    m_pxHUD->UpdateReticle();
    EXPECT_FLOAT_EQ(m_pxHUD->GetReticleAlpha(), 1.0f);
}

TEST_F(HUDWeaponBox, TheReticleCentresOnTheAimWithItsCrossesSpreadByRecoil) {
    HoldWeapon(10, 10, 0);
    m_pxHUD->UpdateReticle();
    auto drawReticle = [this] {
        g_xDrawn.clear();
        m_pxHUD->RenderReticle();
        return g_xDrawn;
    };
    // Averages all four corners, so it gives the middle of a cross whichever way it is turned.
    auto centre = [](const Tavik_Overlay_Quad& quad) {
        return Tavik_Vector_2((quad.m_afX[0] + quad.m_afX[1] + quad.m_afX[2] + quad.m_afX[3]) / 4.0f,
                              (quad.m_afY[0] + quad.m_afY[1] + quad.m_afY[2] + quad.m_afY[3]) / 4.0f);
    };
    std::vector<Tavik_Overlay_Quad> quads = drawReticle();
    const std::vector<Tavik_Overlay_Quad> circles = OfTile(quads, 33);
    std::vector<Tavik_Overlay_Quad> crosses = OfTile(quads, 41);
    ASSERT_EQ(circles.size(), 1u);
    ASSERT_EQ(crosses.size(), 4u);
    const Tavik_Vector_2 middle = centre(circles[0]);
    // Checks that the centres of the four crosses average out to the circle's centre, so they
    // spread evenly, then returns how far the first one is from it sideways. The check runs again
    // on each call, with recoil and without.
    const auto spreadOf = [&](const std::vector<Tavik_Overlay_Quad>& four) {
        Tavik_Vector_2 sum(0.0f, 0.0f);
        for (const Tavik_Overlay_Quad& quad : four) {
            sum = sum + centre(quad);
        }
        EXPECT_NEAR(sum.x / 4.0f, middle.x, 0.01f);
        EXPECT_NEAR(sum.y / 4.0f, middle.y, 0.01f);
        return std::fabs(centre(four[0]).x - middle.x);
    };
    const float still = spreadOf(crosses);
    m_xWeapon->SetRecoil(1.0f);
    // UpdateReticle is not called in between, so the drawing itself has to read the weapon's
    // recoil at that moment.
    crosses = OfTile(drawReticle(), 41);
    ASSERT_EQ(crosses.size(), 4u);
    EXPECT_GT(spreadOf(crosses), still + 3.0f) << "full recoil spreads the crosses 7.5 units out";

    m_pxHUD->SetElementMask(0, 0);
    m_pxPlayer->SetPlayerFlag(0x10000, true);
    EXPECT_TRUE(drawReticle().empty()) << "the owner's flag hides the reticle";
}

TEST_F(HUDWeaponBox, TheUnderslungLaunchersMarkShowsFiveBombletsFromItsSecondLevel) {
    for (KX_HUD_TILE tile : {45, 46, 47, 48}) {
        AddTile(tile);
    }
    // A real rifle is needed, because the launcher is attached through the rifle's own class and
    // the cast below is unchecked. It is made with the player's GUID, which is also the one the
    // upgrade levels are set for.
    KX_Weapon* const rifle = KX_Weapon::CreateClientWeapon(3, m_pxPlayer->GetGUID());
    ASSERT_NE(rifle, nullptr);
    static_cast<KX_Weapon_Dodeza*>(rifle)->AttachUnderslungWeapon(9);
    m_pxPlayer->Hold(rifle);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);  // the launcher in use
    // Counts the two marks as a pair, tile 47 for three bomblets and tile 48 for five.
    // UpdateReticle comes first on every call, so a changed level or barrel has been taken in
    // before drawing.
    auto marks = [this] {
        g_xDrawn.clear();
        m_pxHUD->UpdateReticle();
        m_pxHUD->RenderReticle();
        return std::make_pair(OfTile(g_xDrawn, 47).size(), OfTile(g_xDrawn, 48).size());
    };
    EXPECT_EQ(marks(), std::make_pair(size_t{1}, size_t{0})) << "a new launcher fires three bomblets";
    EXPECT_EQ(OfTile(g_xDrawn, 45).size(), 1u);
    EXPECT_EQ(OfTile(g_xDrawn, 46).size(), 1u);
    KX_Upgradeable_Object::SetUpgradeLevel(5, 1, 0, m_pxPlayer->GetGUID());
    EXPECT_EQ(marks(), std::make_pair(size_t{1}, size_t{0})) << "level 1";
    KX_Upgradeable_Object::SetUpgradeLevel(5, 2, 0, m_pxPlayer->GetGUID());
    EXPECT_EQ(marks(), std::make_pair(size_t{0}, size_t{1})) << "level 2: five";
    // Gives level 2 to the next GUID and puts the player's own level back to 0. A lookup that
    // ignored the GUID could still find the 2 and show five.
    KX_Upgradeable_Object::SetUpgradeLevel(5, 2, 0, m_pxPlayer->GetGUID() + 1);
    KX_Upgradeable_Object::SetUpgradeLevel(5, 0, 0, m_pxPlayer->GetGUID());
    EXPECT_EQ(marks(), std::make_pair(size_t{1}, size_t{0})) << "another player's launcher is not this one";

    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    // The level is raised to 2 again, so a launcher mark would have something to show; both counts
    // are zero only because the main barrel is selected.
    KX_Upgradeable_Object::SetUpgradeLevel(5, 2, 0, m_pxPlayer->GetGUID());
    EXPECT_EQ(marks(), std::make_pair(size_t{0}, size_t{0})) << "the rifle's own barrel shows its own reticle";
    // The player lets go before the rifle is destroyed, so it is not left holding a pointer to a
    // weapon that no longer exists.
    m_pxPlayer->Hold(nullptr);
    KX_Weapon::DestroyWeapon(rifle);
}

TEST_F(HUDWeaponBox, TheRiddenVehiclesBarFollowsItsHealth) {
    for (KX_HUD_TILE tile : {120, 121, 122}) {
        AddTile(tile);
    }
    Tavik_Entity_System::NextClientGuid = 7700;
    Tavik_Message create{};
    FakeVehicle vehicle(create);
    // Building the vehicle must have made it the level's current one, as nothing in this test
    // hands it to the HUD.
    ASSERT_EQ(KX_ClientEntity_Cutscene_Actor_SimpleVehicle::s_pxThis, &vehicle);
    vehicle.SetShape(0xE589C0E1u);
    vehicle.SetHealth(1.0f);
    auto draw = [this] {
        g_xDrawn.clear();
        m_pxHUD->RenderVehicleHealth();
        return g_xDrawn;
    };
    EXPECT_TRUE(draw().empty()) << "not riding it";
    // Riding is expressed by GUID: the player counts as aboard once its parent GUID is the
    // vehicle's. Before this line the vehicle exists at full health and still has no bar.
    m_pxPlayer->m_uParentDynamicsGUID = vehicle.GetGuid();
    std::vector<Tavik_Overlay_Quad> quads = draw();
    EXPECT_EQ(OfTile(quads, 120).size(), 2u) << "two mirrored halves";
    EXPECT_EQ(OfTile(quads, 122).size(), 1u) << "the train's icon";
    ASSERT_EQ(OfTile(quads, 121).size(), 1u);
    const float full = Width(OfTile(quads, 121)[0]);
    vehicle.SetHealth(0.5f);
    quads = OfTile(draw(), 121);
    ASSERT_EQ(quads.size(), 1u);
    // Unlike the player's bar this one is linear: half health gives half the width, not a quarter.
    EXPECT_NEAR(Width(quads[0]), 0.5f * full, 0.01f);
    EXPECT_EQ(quads[0].m_uColour, KX_HUD_System::PackColour(KX_HUD::g_xHealthBarColour));
    vehicle.SetHealth(0.05f);
    quads = OfTile(draw(), 121);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].m_uColour, KX_HUD_System::PackColour(KX_HUD::g_xAlarmColour));
    // The vehicle is a local and goes away at the end of this test, before TearDown deletes the
    // player, so the player must stop naming it as its parent.
    m_pxPlayer->m_uParentDynamicsGUID = KX_ClientActor_Player::kGuidNone;
}

}  // namespace KX_HUD_WeaponBox_test_scope
}  // namespace
