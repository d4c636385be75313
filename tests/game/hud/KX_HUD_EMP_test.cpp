// The HUD breaking up under an EMP: a chip disabled for one frame gives the whole onset with its start and
// end sounds, the effect ends only once all three chips work, the flicker draws two to four layers with the
// normal tile among them, the element flattens to a line and shrinks to an untextured point, a game step
// of 0 freezes it, and the weapon box shows nothing but its broken frame.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/hud/HudTileSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_EMP_test_scope {

// Runs a local player's HUD in steps of a sixtieth of a second while chips are disabled by hand,
// then checks the sounds it asks for and the quads it submits. Two static observers copy those
// into global vectors, and the quads are cleared before each draw under test. Update moves the
// onset timer on and the render calls turn its present value into a picture, so a test sets the
// chips and the game step, runs frames, and draws last. The tiles' texture indices match their
// tile numbers, which is how a quad is traced back to its tile.
constexpr float kFrame = 1.0f / 60.0f;

std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }
std::vector<uint32_t> g_auSounds;
void Hear(uint32_t sound) { g_auSounds.push_back(sound); }

class HoldingPlayer : public player_target_test::TargetPlayer {
public:
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    // Five seconds outlasts the longest run here, about 100 frames or 1.7 s, so a chip stays
    // disabled until a test frees it.
    void DisableChip(uint32_t chip, bool disabled) { m_axBiochips[chip].m_fDisabledTime = disabled ? 5.0f : 0.0f; }
};

class HUDEMP : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_eGameType = 0;
        Tavik_Timers::s_fFrameTime = kFrame;
        // Some tests change the game step to jump the onset timer to a chosen moment; this puts it
        // back to one frame for the next test.
        Tavik_Timers::s_fGameTime = kFrame;
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        for (KX_HUD_TILE tile : {33, 34, 35, 36, 41, 87, 90, 91, 92, 93, 98, 103, 104, 105}) {
            AddNumberedHUDTile(tile, 1.0f, 1.0f, 64.0f, 32.0f);
        }
        KX_HUD_System::BindTileHandles();
        m_pxPlayer = player_target_test::MakeLocalPlayer<HoldingPlayer>();
        m_pxHUD = m_pxPlayer->GetHUD();
        ASSERT_NE(m_pxHUD, nullptr);
        // The HUD's first update runs before the observers are attached, so nothing it plays or
        // draws counts in a test.
        m_pxHUD->Update();
        g_auSounds.clear();
        KX_HUD::s_pfnSoundObserver = &Hear;
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    void TearDown() override {
        KX_HUD::s_pfnSoundObserver = nullptr;
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        // The weapon test holds a pistol on its own stack, which is gone by now; the player must
        // let go of it before he is deleted.
        m_pxPlayer->Hold(nullptr);
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        // Bound again after the shutdown, so that no handle still refers to a tile of this test.
        KX_HUD_System::BindTileHandles();
    }
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            m_pxHUD->Update();
        }
    }
    // Draws the weapon box's frame alone: 90 is its normal tile, 91 and 92 the distorted ones. The
    // result is a copy, so it survives the next draw.
    std::vector<Tavik_Overlay_Quad> DrawBox() {
        g_xDrawn.clear();
        m_pxHUD->RenderDistortedElement(KX_HUD::g_xWeaponBoxPos, 0xA024, 90, 91, 92);
        return g_xDrawn;
    }

    HoldingPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
};

// The onset is set to 1 s in the frame that sees the disabled chip and counts down from the next.
// After 59 more frames a sixtieth is left and the effect still runs; the following three take it
// past zero with room for rounding.
TEST_F(HUDEMP, AChipDisabledForOneFrameGivesTheWholeOnsetWithItsSounds) {
    m_pxPlayer->DisableChip(1, true);
    Frames(1);
    m_pxPlayer->DisableChip(1, false);
    EXPECT_TRUE(m_pxHUD->IsEMPActive());
    EXPECT_EQ(g_auSounds, std::vector<uint32_t>{KX_HUD::kSoundEMPStart});
    Frames(59);
    EXPECT_TRUE(m_pxHUD->IsEMPActive()) << "the onset runs its second";
    Frames(3);
    EXPECT_FALSE(m_pxHUD->IsEMPActive());
    EXPECT_EQ(g_auSounds, (std::vector<uint32_t>{KX_HUD::kSoundEMPStart, KX_HUD::kSoundEMPEnd}));
    // A fade of 1 is hidden and 0 visible, so a negative speed brings the HUD back.
    EXPECT_FLOAT_EQ(m_pxHUD->GetFadeSpeed(), -KX_HUD::s_fDefaultFadeSpeed) << "the HUD fades back in";
}

TEST_F(HUDEMP, TwoChipsStartItOnceAndItEndsWhenAllThreeWork) {
    m_pxPlayer->DisableChip(0, true);
    m_pxPlayer->DisableChip(2, true);
    // 90 frames are 1.5 s, longer than the onset, so from here only a disabled chip keeps the
    // effect going. That is why a single frame is enough to end it once chip 2 works.
    Frames(90);
    m_pxPlayer->DisableChip(0, false);
    Frames(10);
    EXPECT_TRUE(m_pxHUD->IsEMPActive()) << "chip 2 still disabled: dark";
    EXPECT_EQ(g_auSounds.size(), 1u);
    m_pxPlayer->DisableChip(2, false);
    Frames(1);
    EXPECT_FALSE(m_pxHUD->IsEMPActive());
    EXPECT_EQ(g_auSounds.size(), 2u);
}

TEST_F(HUDEMP, TheFlickerDrawsTwoToFourLayersWithTheNormalTileAmongThem) {
    m_pxPlayer->DisableChip(0, true);
    Frames(1);
    ASSERT_TRUE(m_pxHUD->IsEMPFlickering());
    std::set<size_t> counts;
    // The product wraps at 32 bits and the remainder spreads the 39 seeds between 600000 and
    // 4199999 ms, ten to seventy minutes into a game.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        // Seeds as the milliseconds since start give them, minutes into a game.
        const uint32_t millisecond = 600000u + seed * 2654435761u % 3600000u;
        Tavik_Random::s_xSeededGenerator.Seed(millisecond, ~millisecond);
        // Elements drawn earlier in the frame take draws of their own first.
        for (uint32_t earlier = 0; earlier < seed % 7; ++earlier) {
            Tavik_Random::s_xSeededGenerator.Step();
        }
        size_t layers = 0;
        bool normal = false;
        for (const Tavik_Overlay_Quad& quad : DrawBox()) {
            // Counts the box's own three tiles and leaves out other quads, such as untextured ones
            // with index -1.
            if (quad.m_iTextureIndex >= 90 && quad.m_iTextureIndex <= 92) {
                ++layers;
                normal = normal || quad.m_iTextureIndex == 90;
            }
        }
        EXPECT_GE(layers, 2u);
        EXPECT_LE(layers, 4u);
        EXPECT_TRUE(normal) << seed;
        counts.insert(layers);
    }
    // With the count held between 2 and 4, three different values mean that 2, 3 and 4 each
    // occurred.
    EXPECT_EQ(counts.size(), 3u) << "every count turns up";
}

TEST_F(HUDEMP, AFlickerLayerWithoutAUsableSizeIsSkippedLikeAMissingOne) {
    m_pxPlayer->DisableChip(0, true);
    Frames(1);
    ASSERT_TRUE(m_pxHUD->IsEMPFlickering());
    // NaN has its own case because each ordered comparison with it is false: a check for width <=
    // 0 alone would let it through.
    for (float width : {0.0f, -8.0f, std::nanf("")}) {
        InternalTiledTextureInfo* const distorted =
            Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(KX_HUD_System::GetTileName(91)));
        ASSERT_NE(distorted, nullptr);
        // Changes the live tile record in place. TearDown shuts the tiles down and SetUp adds them
        // afresh, so the bad width does not reach another test.
        distorted->m_fWidth = width;
        for (uint32_t seed = 1; seed < 20; ++seed) {
            Tavik_Random::s_xSeededGenerator.Seed(seed * 7919u, ~(seed * 7919u));
            bool normal = false;
            for (const Tavik_Overlay_Quad& quad : DrawBox()) {
                EXPECT_NE(quad.m_iTextureIndex, 91) << "a layer that would divide by " << width;
                normal = normal || quad.m_iTextureIndex == 90;
            }
            EXPECT_TRUE(normal) << "the other layers still draw";
        }
    }
}

TEST_F(HUDEMP, TheElementFlattensToALineAndShrinksToAnUntexturedPoint) {
    m_pxPlayer->DisableChip(0, true);
    Frames(1);
    // One undistorted draw of the same tile at the same place gives the full size that the later
    // ratios are measured against.
    const std::vector<Tavik_Overlay_Quad> plain = [this] {
        std::vector<Tavik_Overlay_Quad> quads;
        g_xDrawn.clear();
        KX_HUD_System::RenderHUDTile(KX_HUD::g_xWeaponBoxPos, 90, 0xA024, m_pxHUD->GetOutlineColour());
        return g_xDrawn;
    }();
    ASSERT_EQ(plain.size(), 1u);
    // Corners 0 and 3 span the height, corners 0 and 1 the width.
    const float fullHeight = plain[0].m_afY[3] - plain[0].m_afY[0];
    const float fullWidth = plain[0].m_afX[1] - plain[0].m_afX[0];

    Tavik_Timers::s_fGameTime = 1.0f - 0.168f;  // onset at 0.168: just into the collapse
    Frames(1);
    std::vector<Tavik_Overlay_Quad> quads = DrawBox();
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].m_iTextureIndex, 90);
    // The drawn height is compared with the HUD's own curve, so the picture and the function must
    // agree; the next check pins the curve's start, full height at 0.16875.
    EXPECT_NEAR((quads[0].m_afY[3] - quads[0].m_afY[0]) / fullHeight, KX_HUD::GetEMPCollapseScaleY(0.168f), 0.01f);
    EXPECT_NEAR(KX_HUD::GetEMPCollapseScaleY(0.16875f), 1.0f, 1.0e-5f);

    // The timer stands at 0.168, so this step leaves exactly 0.09375.
    Tavik_Timers::s_fGameTime = 0.168f - 0.09375f;  // a line
    Frames(1);
    quads = DrawBox();
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].m_iTextureIndex, -1) << "drawn untextured once flat";
    EXPECT_NEAR((quads[0].m_afY[3] - quads[0].m_afY[0]) / fullHeight, 0.008f, 0.002f);
    // The width falls in proportion to the time left below 0.125: 0.09375 / 0.125 = 0.75.
    EXPECT_NEAR((quads[0].m_afX[1] - quads[0].m_afX[0]) / fullWidth, 0.75f, 0.01f) << "shrinking from 0.125";

    // More than the 0.09375 left, so the onset runs out, but the chip is still disabled and the
    // effect stays on. A quad is still submitted, with no width.
    Tavik_Timers::s_fGameTime = 0.2f;  // past the onset: dark
    Frames(1);
    quads = DrawBox();
    ASSERT_FALSE(quads.empty());
    EXPECT_NEAR(quads[0].m_afX[1] - quads[0].m_afX[0], 0.0f, 1.0e-4f);
}

TEST_F(HUDEMP, AGameStepOfZeroFreezesTheOnsetAndItsPicture) {
    m_pxPlayer->DisableChip(0, true);
    Frames(3);
    const float onset = m_pxHUD->GetEMPOnsetTimer();
    const uint32_t seed = m_pxHUD->GetEMPSeed();
    Tavik_Timers::s_fGameTime = 0.0f;
    // The millisecond clock runs on while the game step is 0, so a seed taken afresh from the
    // clock would show up as a change.
    Tavik_Timers::s_uMilliSecondsSinceStart += 500;
    Frames(30);
    EXPECT_EQ(m_pxHUD->GetEMPOnsetTimer(), onset);
    EXPECT_EQ(m_pxHUD->GetEMPSeed(), seed);
}

TEST_F(HUDEMP, TheWeaponBoxShowsOnlyItsBrokenFrame) {
    KX_Weapon pistol(0, 8);
    // Ten rounds give the box a number to show, so the missing digits are the EMP's doing and not
    // an empty weapon's.
    pistol.SetAmmoInWeapon(10);
    m_pxPlayer->Hold(&pistol);
    m_pxPlayer->DisableChip(0, true);
    Frames(1);
    g_xDrawn.clear();
    m_pxHUD->RenderWeapon();
    bool frame = false;
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        EXPECT_NE(quad.m_iTextureIndex, 104) << "no numbers";
        EXPECT_NE(quad.m_iTextureIndex, 87) << "no icons";
        frame = frame || (quad.m_iTextureIndex >= 90 && quad.m_iTextureIndex <= 92);
    }
    EXPECT_TRUE(frame);
}

}  // namespace KX_HUD_EMP_test_scope
}  // namespace
