// The progress display's code read-out: a countdown fixes its seven digits one by one, each fixed digit
// keeping its value while the rest roll; at the end the looping sound gives way to sound 1526 and the
// read-out blinks for two seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/hud/HudTileSupport.h"

namespace {
namespace KX_HUD_Progress_test_scope {

std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }
std::vector<uint32_t> g_auSounds;
void Hear(uint32_t sound) { g_auSounds.push_back(sound); }

class HUDProgress : public ::testing::Test {
protected:
    void SetUp() override {
        KX_Settings::s_eGameType = 0;
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        for (KX_HUD_TILE tile : {113, 114, 115}) {
            AddNumberedHUDTile(tile, 1.0f, 1.0f, 100.0f, 10.0f);
        }
        KX_HUD_System::BindTileHandles();
        m_pxHUD = std::make_unique<KX_HUD>();
        g_auSounds.clear();
        KX_HUD::s_pfnSoundObserver = &Hear;
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
        Tavik_Timers::s_fFrameTime = 1.0f;
        Tavik_Timers::s_fGameTime = 1.0f;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
    }
    void TearDown() override {
        KX_HUD::s_pfnSoundObserver = nullptr;
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        m_pxHUD.reset();
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_Timers::s_fFrameTime = 0.0f;
    }
    // The digits drawn, read from where each sits in the ten-cell strip.
    std::vector<int> Digits() {
        g_xDrawn.clear();
        m_pxHUD->RenderProgressDisplay();
        std::vector<int> digits;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            if (quad.m_iTextureIndex == 115) {
                digits.push_back(static_cast<int>(std::lround(std::min(quad.m_afU[0], quad.m_afU[1]) * 10.0f)));
            }
        }
        return digits;
    }

    std::unique_ptr<KX_HUD> m_pxHUD;
};

TEST_F(HUDProgress, ACountdownFixesItsDigitsOneByOneThenPlaysTheEndSound) {
    m_pxHUD->SetTimerProgressDisplay(10.0f, 10.0f, true);
    std::vector<int> fixedValues(KX_HUD::kNumProgressDigits, -1);
    for (int second = 1; second <= 10; ++second) {
        Tavik_Timers::s_fLocalScaledTime = 3.7f * static_cast<float>(second);  // the rolling digits move on
        m_pxHUD->Update();
        EXPECT_FLOAT_EQ(m_pxHUD->GetProgressValue(), 10.0f - static_cast<float>(second));
        const std::vector<int> digits = Digits();
        ASSERT_EQ(digits.size(), KX_HUD::kNumProgressDigits) << second;
        const auto fixed = static_cast<size_t>(7.0f * static_cast<float>(second) / 10.0f);
        for (size_t digit = 0; digit < fixed; ++digit) {
            if (fixedValues[digit] < 0) {
                fixedValues[digit] = digits[digit];
            }
            EXPECT_EQ(digits[digit], fixedValues[digit]) << "digit " << digit << " at " << second << " s";
        }
    }
    EXPECT_EQ(g_auSounds.back(), KX_HUD::kSoundProgressEnd);
    EXPECT_EQ(g_auSounds.front(), KX_HUD::kSoundProgressLoop);
    EXPECT_GT(m_pxHUD->GetProgressFinishTimer(), 0.0f);
    for (int value : fixedValues) {
        EXPECT_GE(value, 0) << "every digit fixed by the end";
    }

    // The read-out blinks through its two finishing seconds: off for a quarter of each half second.
    Tavik_Timers::s_fGameTime = 0.6f;
    m_pxHUD->Update();
    EXPECT_TRUE(Digits().empty()) << "finish timer at 0.4: off";
    Tavik_Timers::s_fGameTime = 0.2f;
    m_pxHUD->Update();
    EXPECT_EQ(Digits(), fixedValues) << "and on again with the same digits";
    EXPECT_EQ(std::count(g_auSounds.begin(), g_auSounds.end(), KX_HUD::kSoundProgressEnd), 1) << "the end sound once";
}

// A timer message whose value is not a number, or infinite, fixes no digit: all seven roll.
TEST_F(HUDProgress, ATimerThatIsNotANumberFixesNoDigit) {
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(value);
        m_pxHUD = std::make_unique<KX_HUD>();
        m_pxHUD->SetTimerProgressDisplay(value, value, true);
        m_pxHUD->Update();
        EXPECT_EQ(Digits().size(), KX_HUD::kNumProgressDigits);
    }
}

// Digit values: the seeded generator seeded with s starts from the words x = ~s (the word each draw
// returns) and y = s; a digit is the draw shifted right by one, modulo 10.
std::vector<int> DigitsFromSeed(uint32_t seed, size_t count) {
    Tavik_RandomGenerator generator;
    generator.m_uA = ~seed;
    generator.m_uB = seed;
    std::vector<int> digits;
    for (size_t digit = 0; digit < count; ++digit) {
        digits.push_back(static_cast<int>((generator.Step() >> 1) % 10u));
    }
    return digits;
}

// Halfway through, three digits are fixed from the HUD's random number and four roll: from the scaled
// clock while game time runs, and from the milliseconds since start while the whole system is paused
// (the in-game pause alone does not stop them).
TEST_F(HUDProgress, FixedDigitsFollowTheRandomNumberAndRollingOnesTheClockThatRuns) {
    constexpr uint32_t kRandomNumber = 123;
    Tavik_Random::s_xSharedGenerator.Seed(0, kRandomNumber);  // the next draw yields it
    m_pxHUD->SetTimerProgressDisplay(5.0f, 10.0f, true);
    std::vector<int> expectedFixed = DigitsFromSeed(kRandomNumber, 3);

    // The scaled clock in tenths of a second seeds the rolling digits; one past any integer (which the
    // frame timer never makes, but a corrupt writer might) seeds with the largest, and one that is not a
    // number with 0.
    struct Case {
        const char* name;
        bool systemPause;
        bool gamePaused;
        float timeScale;
        float scaledTime;
        uint32_t rollSeed;
    } const cases[] = {
        {"running", false, false, 1.0f, 4.25f, 42u},
        {"in-game pause only", false, true, 1.0f, 4.25f, 42u},
        {"system pause", true, false, 1.0f, 4.25f, 98765u},
        {"time stopped", false, false, 0.0f, 4.25f, 98765u},
        {"clock past any integer", false, false, 1.0f, 1.0e30f, 0x7FFFFFFFu},
        {"clock not a number", false, false, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Timers::s_bSystemPause = c.systemPause;
        KX_Game_Core::s_bGamePaused = c.gamePaused;
        Tavik_Timers::s_fGameTimeScale = c.timeScale;
        Tavik_Timers::s_fLocalScaledTime = c.scaledTime;
        Tavik_Timers::s_uMilliSecondsSinceStart = 98765;
        std::vector<int> expected = expectedFixed;
        for (int digit : DigitsFromSeed(c.rollSeed, KX_HUD::kNumProgressDigits - 3)) {
            expected.push_back(digit);
        }
        EXPECT_EQ(Digits(), expected);
    }
    Tavik_Timers::s_bSystemPause = false;
    KX_Game_Core::s_bGamePaused = false;
    Tavik_Timers::s_fLocalScaledTime = 0.0f;
    Tavik_Timers::s_uMilliSecondsSinceStart = 0;
    Tavik_Random::Initialise();
}

// Over the real sound system: a HUD that goes while its progress display counts stops the loop it
// started, and the loop plays until then.
class HUDProgressLoop : public sound_test::SoundSystemTest {};

TEST_F(HUDProgressLoop, TheHUDGoingStopsTheProgressLoop) {
    ASSERT_TRUE(sound_test::LoadSample(KX_HUD::kSoundProgressLoop, "progress_loop.wav"));
    KX_Settings::s_eGameType = 0;
    Tavik_Timers::s_fGameTime = 0.5f;
    auto hud = std::make_unique<KX_HUD>();
    hud->SetTimerProgressDisplay(10.0f, 10.0f, true);
    hud->Update();
    hud->Update();
    EXPECT_EQ(sound_test::SS::GetNumActiveSounds(), 1) << "one loop while counting";
    hud.reset();
    EXPECT_EQ(sound_test::SS::GetNumActiveSounds(), 0);
    Tavik_Timers::s_fGameTime = 0.0f;
}

}  // namespace KX_HUD_Progress_test_scope
}  // namespace
