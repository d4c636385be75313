// The speech icons with nobody speaking: which chip faces show for a HUD without a player (the chips
// whose abilities wait to be used) and for a player with no chip installed, and what is drawn for a
// shown face.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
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
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/sound/KX_Sound_DialogueMemories.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/hud/HudTileSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_SpeechIcons_test_scope {

// Drives the HUD's chip faces, speech bars, chip extras and mine blink, and compares results with
// exact values or tile lists. Drawing is checked through a static render observer: Record copies
// each quad into g_xDrawn, and DrawnTiles reduces the copies to texture numbers. Because each HUD
// tile is loaded under its own number, an expected list is also the draw order. Since g_xDrawn
// only grows, it has to be cleared before each pass that is measured. Settings, timers, camera and
// observer are static state shared between tests, so setup and cleanup set them explicitly.
std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }
// The textures of the quads recorded, in the order drawn.
std::vector<int32_t> DrawnTiles() {
    std::vector<int32_t> tiles;
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        tiles.push_back(quad.m_iTextureIndex);
    }
    return tiles;
}

class HUDSpeechIcons : public ::testing::Test {
protected:
    // Runs before each HUDSpeechIcons test, so a game type or time step changed by one test does
    // not reach the next. The parameterised blink tests use another fixture and do not get this
    // reset.
    void SetUp() override {
        KX_Settings::s_eGameType = 0;
        Tavik_Timers::s_fFrameTime = 0.25f;
        // The updates under test use this value as the time that passes per call: four calls at
        // 0.25 make one second.
        Tavik_Timers::s_fGameTime = 0.25f;
    }

    // A player in a world of entities on a 640 x 480 view, the given HUD tiles loaded (each as the
    // texture of its own number) and every drawn quad recorded.
    static player_target_test::TargetPlayer* StartPlayerWithTiles(std::initializer_list<KX_HUD_TILE> tiles) {
        // The world and the systems are started first and the player is made last, once the HUD
        // tiles are loaded and bound.
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        for (KX_HUD_TILE tile : tiles) {
            AddNumberedHUDTile(tile, 0.125f, 0.125f, 32.0f, 32.0f);
        }
        // Binding comes after the loop because the handles are looked up among the tiles loaded by
        // then.
        KX_HUD_System::BindTileHandles();
        return player_target_test::MakePlayer();
    }
    static void StopPlayerWithTiles() {
        // The observer is a static pointer, so left set it would go on recording quads in later
        // tests.
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        // Binds again once the textures are gone, so the HUD system does not keep handles to the
        // tiles of this test.
        KX_HUD_System::BindTileHandles();
    }
};

TEST_F(HUDSpeechIcons, WithoutAPlayerTheDecoyAndMineChipsShowAndNobodySpeaks) {
    KX_HUD hud;
    hud.UpdateSpeechIcons();
    // Speakers: chip 0, chip 2, chip 1, Rozodadi.
    EXPECT_EQ(hud.GetIconVisibility(0), 2.0f);
    // Speaker index and chip number differ: index 1 is chip 2 and index 2 is chip 1. The two chips
    // that show, 0 and 1, therefore sit at indices 0 and 2.
    EXPECT_EQ(hud.GetIconVisibility(1), 0.0f);
    EXPECT_EQ(hud.GetIconVisibility(2), 2.0f);
    EXPECT_EQ(hud.GetIconVisibility(3), 0.0f);
    for (uint32_t speaker = 0; speaker < KX_HUD::kNumSpeakers; ++speaker) {
        EXPECT_EQ(hud.GetSpeechLevel(speaker), 0.0f);
        for (uint32_t bar = 0; bar < KX_HUD::kNumSpeechBars; ++bar) {
            EXPECT_EQ(hud.GetSpeechBar(speaker, bar), 0.0f);
        }
    }
}

TEST_F(HUDSpeechIcons, AChipNotInstalledShowsNoFace) {
    actor_world::StartEntityWorld();
    Tavik_Animation_System::Initialise();
    KX_Upgradeable_Object::Initialise();
    // No tiles or viewport are set up here, because only visibility values are read and nothing is
    // rendered.
    player_target_test::TargetPlayer* const player = player_target_test::MakePlayer();
    KX_HUD* const hud = player->GetHUD();
    ASSERT_NE(hud, nullptr);
    hud->UpdateSpeechIcons();
    for (uint32_t speaker = 0; speaker < KX_HUD::kNumSpeakers; ++speaker) {
        EXPECT_EQ(hud->GetIconVisibility(speaker), 0.0f) << speaker;
    }
    KX_ClientActor_Player::DeleteAll();
    actor_world::StopEntityWorld();
    Tavik_Animation_System::Reset();
    KX_Upgradeable_Object::Initialise();
}

TEST_F(HUDSpeechIcons, AShownFaceDrawsItsBackgroundFaceEyesMouthPlateAndNineBars) {
    Tavik_TiledTextureManagement::Initialise();
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::Height = 480;
    Tavik_Camera::s_iNumberOfCameras = 1;
    Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
    Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
    KX_HUD_System::Platform_Initialise();
    for (KX_HUD_TILE tile = 0; tile <= 13; ++tile) {
        AddNumberedHUDTile(tile, 0.125f, 0.125f, 32.0f, 32.0f);
    }
    KX_HUD_System::BindTileHandles();
    Tavik_Timers::s_fGameTime = 0.0f;
    KX_HUD hud;
    hud.Update();
    hud.UpdateSpeechIcons();
    // Drops anything recorded earlier, so the list holds this one render pass.
    g_xDrawn.clear();
    Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    hud.RenderSpeechIcons();
    const std::vector<int32_t> tiles = DrawnTiles();
    // Chip 0 (Zoru) and chip 1 (Dazidi): no extras without a player.
    const std::vector<int32_t> expected = {0, 6, 3, 7, 12, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                                           0, 4, 3, 7, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(tiles, expected);

    g_xDrawn.clear();
    // Clears just the speech icon bit. The HUD is otherwise unchanged since the pass that drew 28
    // quads, so the mask alone accounts for the empty list.
    hud.SetElementMask(0, KX_HUD::kAllElementsVisible & ~KX_HUD::kElementSpeechIcons);
    hud.RenderSpeechIcons();
    EXPECT_TRUE(g_xDrawn.empty());
    Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
    Tavik_TiledTextureManagement::Shutdown();
    KX_HUD_System::BindTileHandles();
}

TEST_F(HUDSpeechIcons, WhileAChipSpeaksItsBarsMoveAndAfterwardsTheyFall) {
    KX_HUD hud;
    ZoruDialogueMemory& line = ZoruDialogueMemory::s_axDialogueMemory[0];
    // The dialogue memory is a static array, so this marks the line as playing for any HUD; the
    // state is set back to free further down.
    line.m_eState = DialogueMemory::STATE_PLAYING;
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    // A fixed seed makes the random bar movement the same on each run, so the thresholds after the
    // loop cannot pass or fail by chance.
    Tavik_Random::s_xSeededGenerator.Seed(12345u, ~12345u);
    float highestLevel = 0.0f;
    float highestBar = 0.0f;
    bool barsDiffer = false;
    for (int frame = 0; frame < 120; ++frame) {
        hud.UpdateSpeechIcons();
        highestLevel = std::max(highestLevel, hud.GetSpeechLevel(0));
        for (uint32_t bar = 0; bar < KX_HUD::kNumSpeechBars; ++bar) {
            const float height = hud.GetSpeechBar(0, bar);
            EXPECT_GE(height, 0.0f);
            EXPECT_LE(height, 1.0f);
            highestBar = std::max(highestBar, height);
            // Bar 0 is compared with itself and never counts; one other bar at a different height
            // in any of the 120 frames is enough.
            barsDiffer = barsDiffer || height != hud.GetSpeechBar(0, 0);
        }
        EXPECT_EQ(hud.GetIconVisibility(0), 2.0f) << "held while speaking";
        EXPECT_EQ(hud.GetSpeechLevel(1), 0.0f) << "the other chips stay silent";
    }
    EXPECT_GT(highestLevel, 0.0f);
    EXPECT_GT(highestBar, 0.1f);
    EXPECT_TRUE(barsDiffer) << "each bar moves on its own";

    line.m_eState = DialogueMemory::STATE_FREE;
    hud.UpdateSpeechIcons();
    // The level drops to 0 in the first update after the line ends, while the bars are given four
    // more steps of 0.25 s to come down.
    EXPECT_EQ(hud.GetSpeechLevel(0), 0.0f);
    Tavik_Timers::s_fGameTime = 0.25f;
    for (int frame = 0; frame < 4; ++frame) {
        hud.UpdateSpeechIcons();
    }
    for (uint32_t bar = 0; bar < KX_HUD::kNumSpeechBars; ++bar) {
        EXPECT_EQ(hud.GetSpeechBar(0, bar), 0.0f) << "fallen within a second";
    }
}

TEST_F(HUDSpeechIcons, ThePlantedRiflesChipShowsItsTurretFoldedOrUp) {
    player_target_test::TargetPlayer* const player = StartPlayerWithTiles({14, 15, 16});
    KX_HUD* const hud = player->GetHUD();
    Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    auto extras = [hud] {
        g_xDrawn.clear();
        hud->RenderChipExtras(KX_BIOCHIP_DODEZA, Tavik_Vector_2(100.0f, 100.0f), 1.0f);
        return DrawnTiles();
    };
    // Clears only the carried bit and leaves the rest of the word alone. A chip that is not
    // carried is not enough for the extras: a turret must exist too.
    player->m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord &= ~KX_ClientActor_Player::kChipCarried;
    EXPECT_TRUE(extras().empty()) << "no turret stands";
    Tavik_Entity_System::NextClientGuid = 240000;
    auto* const turret = new KX_ClientActor_DodezaTurret();
    // The turret is never handed to the HUD, which finds it by itself. Tile 15 is loaded as well,
    // so its absence shows a choice between the two turret tiles.
    EXPECT_EQ(extras(), (std::vector<int32_t>{14, 16})) << "planted, folded";
    player->m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord |= KX_ClientActor_Player::kChipCarried;
    EXPECT_TRUE(extras().empty()) << "the chip is back with the player";
    // The test created the turret and frees it itself, before the world it lives in is stopped.
    delete turret;
    StopPlayerWithTiles();
}

// The placed mines' blink, one step at a time: at rest it shows for 0.15 s and the mine countdown runs
// out; a running detonation runs the phase down and restarts it at a tenth of the time left, never
// quicker than 0.075 s, the delay after leaving the mines' volume leading when both run.
struct MineBlinkCase {
    const char* name;
    // Above 0 the blinking tile shows, below 0 it is hidden, and below minus halfPeriod the cycle
    // restarts.
    float phase;
    float halfPeriod;
    // Seconds left; 0 means not running, and the same holds for leftVolumeDelay.
    float remoteDetonation;
    float leftVolumeDelay;
    float expectedPhase;
    float expectedHalfPeriod;
    float expectedCountdown;
};

// Each row takes one step of 0.1 s from a countdown of 0.5. In the third row the phase goes from
// -0.1 to -0.2, past -0.15, and restarts at 1.2 / 10 = 0.12. In the fourth, 0.5 / 10 = 0.05 is
// raised to 0.075. In the fifth, the delay wins over the detonation: 0.9 / 10 = 0.09. The
// countdown falls to 0.4 only at rest.
const MineBlinkCase kMineBlinkCases[] = {
    {"AtRestItShowsAndTheCountdownRunsOut", -0.05f, 0.09f, 0.0f, 0.0f, 0.15f, 0.15f, 0.4f},
    {"ADetonationRunsThePhaseDown", 0.15f, 0.15f, 1.2f, 0.0f, 0.05f, 0.15f, 0.5f},
    {"PastMinusTheHalfPeriodItRestartsAtATenthOfTheTimeLeft", -0.1f, 0.15f, 1.2f, 0.0f, 0.12f, 0.12f, 0.5f},
    {"NeverQuickerThanSevenAndAHalfHundredths", -0.1f, 0.15f, 0.5f, 0.0f, 0.075f, 0.075f, 0.5f},
    {"TheDelayAfterLeavingTheVolumeLeads", -0.1f, 0.15f, 1.2f, 0.9f, 0.09f, 0.09f, 0.5f},
    {"TheDelayAloneRunsItToo", -0.1f, 0.15f, 0.0f, 1.4f, 0.14f, 0.14f, 0.5f},
};

class HUDMineBlink : public ::testing::TestWithParam<MineBlinkCase> {};

TEST_P(HUDMineBlink, Steps) {
    const MineBlinkCase& step = GetParam();
    float phase = step.phase;
    float halfPeriod = step.halfPeriod;
    float countdown = 0.5f;
    // The first three arguments are updated in place, so they are local copies of the constant
    // row.
    KX_HUD::AdvanceMineBlink(phase, halfPeriod, countdown, step.remoteDetonation, step.leftVolumeDelay, 0.1f);
    EXPECT_FLOAT_EQ(phase, step.expectedPhase);
    EXPECT_FLOAT_EQ(halfPeriod, step.expectedHalfPeriod);
    EXPECT_FLOAT_EQ(countdown, step.expectedCountdown);
}

// The row's name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, HUDMineBlink, ::testing::ValuesIn(kMineBlinkCases),
                         [](const ::testing::TestParamInfo<MineBlinkCase>& info) { return std::string(info.param.name); });

TEST_F(HUDSpeechIcons, PlacedMinesShowThePlaceTileAndTheDetonateTileBlinksWhileARemoteDetonationRuns) {
    player_target_test::TargetPlayer* const player = StartPlayerWithTiles({14, 19, 20});
    KX_HUD* const hud = player->GetHUD();
    // A step of 0.08 s is small enough to land in each part of the blink; the fixture's 0.25 would
    // jump from 0.15 straight below 0.
    Tavik_Timers::s_fGameTime = 0.08f;
    Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    auto extras = [hud] {
        g_xDrawn.clear();
        hud->RenderChipExtras(KX_BIOCHIP_DAZIDI, Tavik_Vector_2(100.0f, 100.0f), 1.0f);
        return DrawnTiles();
    };
    // One step at rest puts the phase at 0.15, so the empty list comes from the missing mines flag
    // and not from a hidden phase.
    hud->UpdateMineBlink();
    EXPECT_TRUE(extras().empty()) << "no mines placed";
    player->SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
    EXPECT_EQ(extras(), (std::vector<int32_t>{14, 19})) << "placed, at rest: the place tile stays";

    player->m_fRemoteDetonationTime = 1.5f;
    // From here the phase runs 0.15, 0.07, -0.01, -0.09, and then -0.17, which is past -0.15 and
    // restarts it at 1.5 / 10 = 0.15. Tile 14 stays throughout.
    hud->UpdateMineBlink();
    EXPECT_EQ(extras(), (std::vector<int32_t>{14, 20})) << "the detonate tile while the phase is above 0";
    hud->UpdateMineBlink();
    EXPECT_EQ(extras(), (std::vector<int32_t>{14})) << "blinked off";
    hud->UpdateMineBlink();
    EXPECT_EQ(extras(), (std::vector<int32_t>{14})) << "not yet past minus the half-period";
    hud->UpdateMineBlink();
    EXPECT_EQ(extras(), (std::vector<int32_t>{14, 20})) << "back on, with the detonate tile";
    EXPECT_FLOAT_EQ(hud->GetMineBlinkHalfPeriod(), 0.15f) << "a tenth of the 1.5 s left";

    player->m_fRemoteDetonationTime = 0.0f;
    player->m_fMineDetonationDelay = 1.0f;
    // The phase steps from 0.15 to 0.07 and is still above 0, so the tile shows; with only the
    // delay running it is 19, not 20.
    hud->UpdateMineBlink();
    EXPECT_EQ(extras(), (std::vector<int32_t>{14, 19})) << "walking away from the volume shows the place tile";

    player->m_fMineDetonationDelay = 0.0f;
    hud->Reset();
    EXPECT_FLOAT_EQ(hud->GetMineBlinkPhase(), 0.0f);
    EXPECT_FLOAT_EQ(hud->GetMineBlinkHalfPeriod(), KX_HUD::kMineBlinkHalfPeriod);
    EXPECT_FLOAT_EQ(hud->GetMineCountdown(), 0.0f);

    StopPlayerWithTiles();
}

TEST_F(HUDSpeechIcons, InMultiplayerTheChipExtrasShowOnlyWhileNoEMPBreaksTheHUD) {
    player_target_test::TargetPlayer* const player = StartPlayerWithTiles({0, 1, 2, 14, 19});
    KX_HUD* const hud = player->GetHUD();
    player->SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
    // A step at rest lifts the phase to 0.15, so the place tile is in its shown half when the
    // icons are drawn.
    hud->UpdateMineBlink();
    KX_Settings::s_eGameType = 1;
    Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    auto drawn = [hud] {
        g_xDrawn.clear();
        hud->RenderSpeechIcons();
        return DrawnTiles();
    };
    EXPECT_EQ(drawn(), (std::vector<int32_t>{14, 19})) << "the placed mines, no faces";
    player->m_axBiochips[KX_BIOCHIP_ZORU].m_fDisabledTime = 5.0f;
    hud->UpdateEMPDistortion();
    // Stops here if the EMP did not register, since the empty list below would then prove nothing
    // about it.
    ASSERT_TRUE(hud->IsEMPActive());
    EXPECT_TRUE(drawn().empty()) << "nothing, not even a broken face";

    KX_Settings::s_eGameType = 0;
    StopPlayerWithTiles();
}

}  // namespace KX_HUD_SpeechIcons_test_scope
}  // namespace
