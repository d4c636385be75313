// The game's rumble catalogue: what each effect number holds, and how it feels when played.
#include "game/core/KX_Rumble_System.h"

#include <gtest/gtest.h>

#include <string>

#include "console/pad.h"
#include "engine/core/Tavik_Timers.h"

namespace {
namespace KX_Rumble_System_test_scope {

// Plays catalogue entries through the engine's rumble system and compares the motor level, frame
// by frame, with the curve each entry should give. The fixture fixes the frame time, starts the
// engine system and then the game's catalogue, and adds one player. A test then adds a rumble and
// calls Frame() repeatedly, so time moves by simulated frames and not by the clock. All of this
// state is global, so the fixture sets it afresh before each test.
class KX_Rumble_SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::pad::ResetStandIn();
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
        Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = nullptr;
        Tavik_Rumble_System::Initialise();
        KX_Rumble_System::Initialise();
        Tavik_Rumble_System::AddPlayer(0, 1000);
    }
    void TearDown() override {
        Tavik_Rumble_System::Shutdown();
        Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = nullptr;
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
    }
    static float Frame() {
        Tavik_Rumble_System::Update();
        return Tavik_Rumble_System::s_fCurrentMotorMagnitudes[0];
    }
};

enum class Played { SingleShot, Hit, ShieldHit };

struct HUDCase {
    uint32_t effect;
    Played played;
    float maximum;
    float rate;
    // A single-shot lasts 0.4 s at rate 1 and a hit or shield hit 1 s, each divided by the rate:
    // 0.4 / 5 = 0.08 s for effect 7, 1 / 0.5 = 2 s for effect 10.
    float feltSeconds;  // how long it is felt before the rumble ends
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const HUDCase& row, std::ostream* out) { *out << "Effect" << row.effect; }

std::string Name(const ::testing::TestParamInfo<HUDCase>& info) { return "Effect" + std::to_string(info.param.effect); }

// Shares the fixture of the plain tests and adds the row as a parameter, so both kinds of test
// start from the same state.
class KX_Rumble_HUDEffects : public KX_Rumble_SystemTest, public ::testing::WithParamInterface<HUDCase> {};

TEST_P(KX_Rumble_HUDEffects, TemplateAndFeel) {
    const HUDCase& c = GetParam();
    const Tavik_HUDRumble_Template& xTemplate = *KX_Rumble_System::GetHUDRumbleTemplate(c.effect);
    Tavik_Platform_Rumble* const pxExpected =
        c.played == Played::SingleShot ? Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_SINGLESHOT
        : c.played == Played::Hit      ? Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT
                                       : KX_Rumble_System::BRASK_RUMBLE_SHIELD_HIT_MOTOR;
    // Without this check, an effect that was never created would match an empty table entry, null
    // against null.
    ASSERT_NE(pxExpected, nullptr);
    EXPECT_EQ(xTemplate.m_pxEffect, pxExpected);
    EXPECT_EQ(xTemplate.m_fMaximumLevel, c.maximum);
    EXPECT_EQ(xTemplate.m_fMinimumLevel, 0.0f);
    EXPECT_EQ(xTemplate.m_fRate, c.rate);
    EXPECT_EQ(xTemplate.m_iPlays, 1);
    // The world table's entry of a HUD effect is all zero.
    const Tavik_WorldRumble_Template& xWorld = *KX_Rumble_System::GetWorldRumbleTemplate(c.effect);
    EXPECT_EQ(xWorld.m_pxEffect, nullptr);
    EXPECT_EQ(xWorld.m_iPlays, 0);

    // Played at 600 frames a second: full strength (the maximum) at once, over after the felt time.
    Tavik_Timers::s_fFrameTime = 1.0f / 600.0f;
    ASSERT_GE(Tavik_Rumble_System::AddHUDRumble(1, xTemplate, false), 0);
    EXPECT_FLOAT_EQ(Frame(), c.maximum);
    int frames = 1;
    // The limit of 6000 frames is 10 s, far beyond the longest row's 2 s (about 1200 frames), so a
    // rumble that never ends fails the check below instead of hanging the test.
    while (Tavik_Rumble_System::s_pxHUDRumbleList->GetCount() != 0 && frames < 6000) {
        Frame();
        ++frames;
    }
    // The first frame shows the rumble at time zero, so it is not counted as elapsed. At rate 2 a
    // hit lasts 0.5 s, or about 300 frames after the first; two frames of slack cover rounding at
    // the end.
    const float fFelt = static_cast<float>(frames - 1) / 600.0f;
    EXPECT_NEAR(fFelt, c.feltSeconds, 2.0f / 600.0f);
}

// The rows run from 0 to 12 without 11.
INSTANTIATE_TEST_SUITE_P(Catalogue, KX_Rumble_HUDEffects,
                         ::testing::Values(HUDCase{0, Played::SingleShot, 0.6f, 1.5f, 0.4f / 1.5f},
                                           HUDCase{1, Played::SingleShot, 0.7f, 1.0f, 0.4f},
                                           HUDCase{2, Played::SingleShot, 0.6f, 1.5f, 0.4f / 1.5f},
                                           HUDCase{3, Played::SingleShot, 1.0f, 3.0f, 0.4f / 3.0f},
                                           HUDCase{4, Played::SingleShot, 1.0f, 1.0f, 0.4f},
                                           HUDCase{5, Played::SingleShot, 0.4f, 3.0f, 0.4f / 3.0f},
                                           HUDCase{6, Played::SingleShot, 0.2f, 3.0f, 0.4f / 3.0f},
                                           HUDCase{7, Played::SingleShot, 0.4f, 5.0f, 0.08f},
                                           HUDCase{8, Played::ShieldHit, 0.7f, 2.0f, 0.5f},
                                           HUDCase{9, Played::Hit, 0.9f, 2.0f, 0.5f},
                                           HUDCase{10, Played::Hit, 0.6f, 0.5f, 2.0f},
                                           HUDCase{12, Played::Hit, 1.0f, 8.0f, 0.125f}),
                         Name);

TEST_F(KX_Rumble_SystemTest, ShieldHitMotorFallsFromFullOverOneSecond) {
    const Tavik_Rumble* const pxRumble = KX_Rumble_System::BRASK_RUMBLE_SHIELD_HIT_MOTOR->m_pxRumble;
    ASSERT_NE(pxRumble, nullptr);
    const Tavik_Rumble_Step* const pxStep = pxRumble->m_pxFirstStep;
    ASSERT_NE(pxStep, nullptr);
    EXPECT_EQ(pxStep->m_pxNext, nullptr);
    EXPECT_EQ(pxStep->m_eBaseEffect, RUMBLE_BASE_EFFECT_LINEAR);
    // The step is written as a rise from 0 to 1; reversing its input makes it start at 1 and fall
    // to 0. At rate 1 that takes 1 s, and effect 8 plays it at rate 2, hence its 0.5 s.
    EXPECT_EQ(pxStep->m_uAdjust, RUMBLE_ADJUST_REVERSE_INPUT);
    EXPECT_EQ(pxStep->m_fEndLevel, 1.0f);
    EXPECT_EQ(pxStep->m_fStartLevel, 0.0f);
    EXPECT_EQ(pxStep->m_fRate, 1.0f);
    EXPECT_EQ(pxStep->m_iRepeats, 1);
    // The game's own effect, not the engine's standard one.
    EXPECT_NE(KX_Rumble_System::BRASK_RUMBLE_SHIELD_HIT_MOTOR, Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT);
}

TEST_F(KX_Rumble_SystemTest, MenuSelectionFallsLinearlyAndIsFreedTheFrameAfter) {
    Tavik_Rumble_System::AddHUDRumble(
        1, *KX_Rumble_System::GetHUDRumbleTemplate(KX_Rumble_System::BRASK_RUMBLE_MENU_SELECT), false);
    EXPECT_EQ(Frame(), 1.0f);
    // At rate 8 each frame of 1/60 s takes off 8/60, about 0.133. After seven such frames 1 -
    // 56/60 = 0.067 is left, so the rumble is still in the list; the eighth would go below zero.
    for (int k = 1; k <= 7; ++k) {
        EXPECT_NEAR(Frame(), 1.0f - 8.0f * static_cast<float>(k) / 60.0f, 1e-5f) << k;
        EXPECT_EQ(Tavik_Rumble_System::s_pxHUDRumbleList->GetCount(), 1u);
    }
    EXPECT_EQ(Frame(), 0.0f);  // 0.133 s: past 0.125
    // The update that brings the level to 0 also removes the entry, with no further frame needed.
    EXPECT_EQ(Tavik_Rumble_System::s_pxHUDRumbleList->GetCount(), 0u);
}

TEST_F(KX_Rumble_SystemTest, ExplosionIsAWorldRumbleWithItsThreeSteps) {
    const Tavik_WorldRumble_Template& xExplosion =
        *KX_Rumble_System::GetWorldRumbleTemplate(KX_Rumble_System::BRASK_RUMBLE_EXPLOSION);
    EXPECT_EQ(xExplosion.m_pxEffect, Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_EXPLOSION);
    EXPECT_EQ(xExplosion.m_fMaximumLevel, 1.0f);
    EXPECT_EQ(xExplosion.m_fMinimumLevel, 0.0f);
    EXPECT_EQ(xExplosion.m_fRate, 2.0f);
    EXPECT_EQ(xExplosion.m_iPlays, 1);
    EXPECT_EQ(xExplosion.m_fOuterRadius, 25.0f);
    EXPECT_EQ(xExplosion.m_fInnerRadius, 1.0f);
    EXPECT_EQ(KX_Rumble_System::GetHUDRumbleTemplate(KX_Rumble_System::BRASK_RUMBLE_EXPLOSION)->m_pxEffect, nullptr);

    // The player stands at the explosion: full for 0.2 s, falls over 0.5 s, falls again over 1 s.
    Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = [](uint32_t uGUID, Tavik_Vector_3& xPosition) {
        xPosition.Set(0.0f, 0.0f, 0.0f);
        return uGUID == 1000;
    };
    Tavik_Timers::s_fFrameTime = 0.05f;
    Tavik_Rumble_System::AddWorldRumble(Tavik_Vector_3(0.0f, 0.0f, 0.0f), xExplosion, false);
    struct Sample {
        int frame;  // frame k is at k x 0.05 s
        float level;
    };
    int frame = 0;
    // Frame 9 is at 0.45 s, halfway down the first fall (0.2 to 0.7 s), so 0.5. The second fall
    // starts from full again at 0.7 s: frame 24, at 1.2 s, is halfway down it, and frame 33, at
    // 1.65 s, has 0.05 left. The frame counter carries on from sample to sample, so these must
    // stay in rising order.
    for (const Sample& s : {Sample{2, 1.0f}, Sample{9, 0.5f}, Sample{24, 0.5f}, Sample{33, 0.05f}}) {
        float level = 0.0f;
        while (frame <= s.frame) {
            level = Frame();
            ++frame;
        }
        EXPECT_NEAR(level, s.level, 1e-4f) << "frame " << s.frame;
    }
    // The last fall ends at 1.7 s, which is frame 34; running through frame 35 leaves one frame to
    // spare for rounding.
    while (frame <= 35) {
        Frame();
        ++frame;
    }
    EXPECT_EQ(Tavik_Rumble_System::s_pxWorldRumbleList->GetCount(), 0u);
}

// An entry with no effect, zero rate and zero plays does not run out by itself: after 100 silent
// frames, about 1.7 s, it still takes up a place in the list, and StopAllRumbling is what removes
// it.
TEST_F(KX_Rumble_SystemTest, EmptyTableEntryNeverSoundsAndStaysUntilStopped) {
    const Tavik_WorldRumble_Template& xEmpty = *KX_Rumble_System::GetWorldRumbleTemplate(4);
    EXPECT_EQ(xEmpty.m_pxEffect, nullptr);
    EXPECT_EQ(xEmpty.m_fMaximumLevel, 0.0f);
    EXPECT_EQ(xEmpty.m_fRate, 0.0f);
    EXPECT_EQ(xEmpty.m_iPlays, 0);
    EXPECT_EQ(xEmpty.m_fOuterRadius, 0.0f);
    Tavik_Rumble_System::AddWorldRumble(Tavik_Vector_3(0.0f, 0.0f, 0.0f), xEmpty, false);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Frame(), 0.0f);
    }
    EXPECT_EQ(Tavik_Rumble_System::s_pxWorldRumbleList->GetCount(), 1u);
    Tavik_Rumble_System::StopAllRumbling();
    EXPECT_EQ(Tavik_Rumble_System::s_pxWorldRumbleList->GetCount(), 0u);
}

}  // namespace KX_Rumble_System_test_scope
}  // namespace
