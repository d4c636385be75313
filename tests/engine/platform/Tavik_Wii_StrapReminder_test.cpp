// The start-up wrist-strap reminder, stepped by hand with a scripted clock and controller.
#include "engine/platform/Tavik_Wii_StrapReminder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "console/pad.h"
#include "console/settings.h"
#include "engine/input/Tavik_Input.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;
using Reminder = Tavik_Wii_StrapReminder;

namespace {
namespace Tavik_Wii_StrapReminder_test_scope {

// The reminder's clock: it stands still until a test moves it, so each step sees an exact elapsed
// time.
uint64_t g_tick = 0;
uint64_t ScriptedTick() { return g_tick; }
constexpr uint32_t kTicksPerMillisecond = console::os::kTicksPerSecond / 1000;

// One small image in a single colour, enough to tell the pictures apart by their texture address.
std::vector<uint8_t> Picture(std::array<uint8_t, 4> colour) {
    return tools::WriteTpl({tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGB565, colour)});
}

// The back end up (without a disc, so its own reminder ended at once), then the reminder put back to
// its power-on state on a disc holding the pictures, to be stepped by hand on this thread.
class StrapReminder : public BackEndTest {
protected:
    void SetUp() override {
        // The base brings the back end up first, on the real clock; the reminder is restarted and
        // the scripted clock installed after that, so the timetable starts from known values.
        BackEndTest::SetUp();
        console::settings::SetLanguage(console::settings::kLanguageEnglish);
        console::settings::SetAspectRatio(console::settings::kAspect4x3);
        Reminder::RestartForTests();
        g_tick = 1000 * kTicksPerMillisecond;
        console::os::SetTimeSource(ScriptedTick);
        console::disc::SetFolder(disc_.Path());
        Tavik_Input::Initialise();
        // Connects the controller with nothing held, so no button left over from another test can
        // skip the reminder.
        Press(0);
    }
    void TearDown() override {
        // The real time source goes back before the back end is taken down, since a clock that
        // never moves is meant for the stepped reminder alone. Language and aspect ratio are
        // console-wide and are reset for the tests that follow.
        console::os::SetTimeSource(nullptr);
        Tavik_Input::Shutdown();
        Reminder::RestartForTests();
        console::settings::SetLanguage(console::settings::kLanguageEnglish);
        console::settings::SetAspectRatio(console::settings::kAspect4x3);
        BackEndTest::TearDown();
    }
    // The paths match the language set in SetUp. Passing false leaves picture B off the disc, for
    // the fallback test.
    void WritePictures(bool withB = true) {
        disc_.WriteFile("StrapReminder/us/strapA_640x480_English.tpl", Picture({255, 0, 0, 255}));
        if (withB) {
            disc_.WriteFile("StrapReminder/us/strapB_640x480_English.tpl", Picture({0, 0, 255, 255}));
        }
    }
    // Replaces the held buttons rather than adding to them, and updates the input at once so that
    // the next step sees them. They stay held until the next call.
    static void Press(uint32_t buttons) {
        console::pad::Status sample;
        sample.hold = buttons;
        console::pad::SetConnected(0, true);
        console::pad::SetSample(0, sample);
        Tavik_Input::Update();
    }
    // The product is formed in 32 bits, so a single call must stay below 2^32 ticks; the wrap test
    // adds its longer span to g_tick directly.
    static void Advance(uint32_t milliseconds) { g_tick += milliseconds * kTicksPerMillisecond; }
    // One step; returns the fade level drawn (-1 when nothing was drawn) and the picture bound.
    static int32_t Step(const void** picture = nullptr) {
        // Clearing the log first confines the result to this step. The last bind and the last
        // colour are taken, as they are the ones in force when the step ends.
        gfx::ClearLog();
        Reminder::WiiStrapReminderUpdate();
        if (picture != nullptr) {
            const std::vector<gfx::Command> binds = gfx::GetLogged(gfx::Op::LoadTexObj);
            *picture = binds.empty() ? nullptr : binds.back().pointer;
        }
        const std::vector<gfx::Command> levels = gfx::GetLogged(gfx::Op::SetTevKColour);
        return levels.empty() ? -1 : levels.back().i[1];
    }

    tools::ScratchDisc disc_;
};

TEST_F(StrapReminder, RunsItsTimetableFromFadeInToFadeOut) {
    WritePictures();
    EXPECT_EQ(Step(), -1) << "state 0 loads picture A and draws nothing";
    EXPECT_EQ(Reminder::s_uWiiStrapState, 1u);
    ASSERT_NE(Reminder::s_pTPLScreenA, nullptr);
    const void* pictureA = Reminder::s_xTexObjA.image;

    struct Row {
        uint32_t advance;
        int32_t level;
        uint32_t state;   // after the step
        char picture;     // 'A', 'B' or '-' for none bound
    };
    // Levels are 255 x 250 / 500 = 127.5, cut to 127, on the way in and 255 - 127 = 128 on the way
    // out. A step draws for the state it began in and then moves on, so the step that reaches
    // state 5 still shows A. The pairs 4999 + 1 and 999 + 1 pin each change to its exact
    // millisecond.
    const Row timetable[] = {
        {0, 0, 1, 'A'},      {250, 127, 1, 'A'},  {250, 255, 2, 'A'},  // the fade-in, then on
        {0, 255, 3, 'A'},                                            // state 2 passes on at once
        {0, 255, 4, 'A'},                                            // state 3 loads picture B
        {4999, 255, 4, 'A'}, {1, 255, 5, 'A'},                       // 5,000 ms from the fade-in's end
        {999, 255, 5, 'B'},  {1, 255, 6, 'B'},  {4000, 255, 7, 'B'},
        {5000, 255, 8, 'A'}, {5000, 255, 9, 'B'},
        {250, 128, 9, '-'},  {250, 0, 10, '-'},                      // the fade-out keeps the last picture
    };
    for (const Row& row : timetable) {
        Advance(row.advance);
        const void* bound = nullptr;
        EXPECT_EQ(Step(&bound), row.level) << "reaching state " << row.state;
        EXPECT_EQ(Reminder::s_uWiiStrapState, row.state);
        // Worked out after the step, because picture B's address is not there until state 3 has
        // loaded it.
        const void* expected = row.picture == 'A' ? pictureA : row.picture == 'B' ? Reminder::s_xTexObjB.image : nullptr;
        EXPECT_EQ(bound, expected) << "reaching state " << row.state;
        // If B were missing its texture object would point at A's image, so different addresses
        // prove a load of its own.
        if (row.state == 4) {
            EXPECT_NE(Reminder::s_xTexObjB.image, pictureA) << "picture B was loaded";
        }
    }
    EXPECT_TRUE(Reminder::s_bStrapReminderShown);
    EXPECT_EQ(Reminder::s_pTPLScreenA, nullptr) << "both files are freed at the end";
    EXPECT_EQ(Reminder::s_pTPLScreenB, nullptr);
}

// The disc-error screen that a step may open can hold a stretch for longer than the 32-bit tick's 70.7-s
// wrap: the stretch is then over at the next step.
TEST_F(StrapReminder, AStretchHeldLongerThanTheTickWrapEndsAtTheNextStep) {
    WritePictures();
    Step();
    Advance(500);
    Step();  // the fade-in ends
    Step();  // state 2
    Step();  // state 3 loads picture B
    ASSERT_EQ(Reminder::s_uWiiStrapState, 4u);
    // The low 32 bits of the clock move by 1,000 ms only. A plain 32-bit difference would find the
    // 5,000 ms not yet over and stay in state 4.
    g_tick += (uint64_t{1} << 32) + 1000 * kTicksPerMillisecond;
    Step();
    EXPECT_EQ(Reminder::s_uWiiStrapState, 5u) << "the 5,000-ms stretch has long passed";
}

TEST_F(StrapReminder, AnyButtonButHomeSkipsToTheFadeOutOnceTheSkippableStatesBegin) {
    WritePictures();
    Step();
    // A stays held from here through the fade-in and states 2 and 3, so each of those steps has
    // the chance to skip and must not take it.
    Press(console::pad::kButtonA);
    Advance(100);
    Step();
    EXPECT_EQ(Reminder::s_uWiiStrapState, 1u) << "the fade-in cannot be skipped";
    Advance(400);
    Step();  // state 2
    Step();  // state 3
    Step();  // state 4, still holding A: state 3 is not skippable
    EXPECT_EQ(Reminder::s_uWiiStrapState, 4u);
    // Takes the place of A before the first step that begins in state 4; otherwise that step would
    // skip because of A.
    Press(console::pad::kButtonHome);
    Advance(10);
    Step();
    EXPECT_EQ(Reminder::s_uWiiStrapState, 4u) << "HOME alone never skips";
    // HOME held together with another button does not block the skip: the state goes from 4
    // straight to 9.
    Press(console::pad::kButtonHome | console::pad::kButtonB);
    Advance(10);
    Step();
    EXPECT_EQ(Reminder::s_uWiiStrapState, 9u);
    Press(0);
    Advance(250);
    // Half of the 500 ms gives 128 as in the timetable, so the start time was renewed when the
    // skip happened.
    EXPECT_EQ(Step(), 128) << "the 500 ms fade-out starts from the skip";
    Advance(250);
    Step();
    EXPECT_EQ(Reminder::s_uWiiStrapState, 10u);
}

TEST_F(StrapReminder, WithoutPictureAItEndsAtOnceAndWithoutBItShowsAInstead) {
    Step();
    EXPECT_EQ(Reminder::s_uWiiStrapState, 10u);
    EXPECT_TRUE(Reminder::s_bStrapReminderShown);
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::Draw).empty());

    // The first half has left the reminder finished in state 10, so it must be restarted before it
    // will look for pictures again.
    Reminder::RestartForTests();
    WritePictures(false);
    Step();
    Advance(500);
    Step();
    Step();
    const void* bound = nullptr;
    Step(&bound);  // state 3: picture B is missing
    EXPECT_EQ(Reminder::s_uWiiStrapState, 4u);
    Advance(5000);
    Step();
    Advance(1000);
    Step(&bound);  // state 5 shows picture B
    EXPECT_EQ(bound, Reminder::s_xTexObjA.image);
}

TEST_F(StrapReminder, PicturesAreChosenByTheConsolesLanguage) {
    struct Case {
        uint8_t language;
        const char* name;
    };
    // German and Japanese have no picture name of their own here and fall back to English.
    const Case cases[] = {
        {console::settings::kLanguageEnglish, "English"},  {console::settings::kLanguageFrench, "French"},
        {console::settings::kLanguageSpanish, "Spanish_US"}, {console::settings::kLanguageGerman, "English"},
        {console::settings::kLanguageJapanese, "English"},
    };
    for (const Case& c : cases) {
        console::settings::SetLanguage(c.language);
        EXPECT_STREQ(Reminder::GetStrapLanguage(), c.name);
    }
    // The second argument chooses the eu folder over us, and the third chooses picture B over A.
    EXPECT_STREQ(Reminder::GetStrapFilename("French", false, true), "StrapReminder/us/strapB_640x480_French.tpl");
    EXPECT_STREQ(Reminder::GetStrapFilename("English", true, false), "StrapReminder/eu/strapA_640x480_English.tpl");
    // The tool's function takes the B flag before the language but has to build paths of the same
    // form as the reminder looks up.
    EXPECT_EQ(tools::StrapReminderFileName(true, "Spanish_US"), "StrapReminder/us/strapB_640x480_Spanish_US.tpl");
}

TEST_F(StrapReminder, OnA16By9ScreenThePictureKeepsItsShapeBetweenBarsOfItsCornerColour) {
    console::settings::SetAspectRatio(console::settings::kAspect16x9);
    WritePictures();
    Step();
    Step();
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 3u);
    // A 4:3 picture on a 16:9 screen takes 640 x (4/3) / (16/9) = 480 of the 640 pixels, leaving
    // (640 - 480) / 2 = 80 on each side: 80 to 560.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].position[0], 80.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[1].position[0], 560.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].texCoord[0][0], 1.0f);
    // All corners of a bar share texture coordinate (0, 0), so the bar is filled from the
    // picture's top-left texel and matches its edge.
    for (size_t bar : {1u, 2u}) {
        for (const gfx::Vertex& vertex : draws[bar].vertices) {
            EXPECT_FLOAT_EQ(vertex.texCoord[0][0], 0.0f);
            EXPECT_FLOAT_EQ(vertex.texCoord[0][1], 0.0f);
        }
    }
    EXPECT_FLOAT_EQ(draws[1].vertices[1].position[0], 80.0f);
    EXPECT_FLOAT_EQ(draws[2].vertices[0].position[0], 560.0f);
    EXPECT_FLOAT_EQ(draws[2].vertices[1].position[0], 640.0f);
    // Each step shows its picture: copied without clearing into the other buffer, then handed over.
    const std::vector<gfx::Command> copies = gfx::GetLogged(gfx::Op::CopyDisp);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].i[0], 0);
    const std::vector<gfx::Command> handed = gfx::GetLogged(gfx::Op::SetNextFrameBuffer);
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back().pointer, copies[0].pointer);
}

TEST_F(StrapReminder, TheMainThreadsFrameStartsTakeOverFromStateThree) {
    WritePictures();
    Step();
    // The state is set by hand so that both sides of the hand-over are tested without running
    // through the timetable.
    Reminder::s_uWiiStrapState = 2;
    gfx::ClearLog();
    Tavik_Render::BeginFrame();
    Tavik_Render::EndFrame();
    EXPECT_TRUE(gfx::GetLog().empty()) << "before state 3 the frame start returns at once";
    EXPECT_FALSE(Tavik_GX::ReadyToDraw());
    Reminder::s_uWiiStrapState = 4;
    // States 2 and 3 were jumped over, so the stretch is started now; an older start time could
    // end it on the first frame.
    Reminder::s_uStartTime = g_tick;
    Tavik_Render::BeginFrame();
    Tavik_Render::EndFrame();
    EXPECT_EQ(gfx::GetLogged(gfx::Op::Draw).size(), 1u) << "one reminder step instead of a frame";
    // BeginFrame and EndFrame stay balanced even when a reminder step takes the place of the
    // frame.
    EXPECT_EQ(Tavik_GX::s_iRenderingMutexCount, 0);
    Press(console::pad::kButtonA);
    // The first of these frames takes the skip to the fade-out, and the one 500 ms later completes
    // it.
    Tavik_Render::BeginFrame();
    Advance(500);
    Tavik_Render::BeginFrame();
    EXPECT_TRUE(Reminder::s_bStrapReminderShown);
    EXPECT_FALSE(Tavik_GX::ReadyToDraw()) << "the frame that ends the reminder still belongs to it";
    gfx::ClearLog();
    Tavik_Render::BeginFrame();
    EXPECT_TRUE(Tavik_GX::ReadyToDraw());
    Tavik_Render::EndFrame();
    EXPECT_EQ(gfx::GetLogged(gfx::Op::CopyDisp).size(), 1u) << "a normal frame";
}

TEST_F(StrapReminder, APictureOfAnotherVersionStopsTheProgram) {
    std::vector<uint8_t> file = Picture({1, 2, 3, 255});
    // Changes one byte of the file's first word, its version number; the rest of the picture stays
    // valid.
    file[3] = 0x31;
    disc_.WriteFile("StrapReminder/us/strapA_640x480_English.tpl", file);
    // This style runs the test again in a new process instead of only forking, which matters when
    // other threads may exist. The fatal call happens in that child, so this process goes on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Reminder::WiiStrapReminderUpdate(), "invalid version number for texture palette");
}

TEST_F(StrapReminder, ADamagedPictureCountsAsMissing) {
    std::vector<uint8_t> file = Picture({1, 2, 3, 255});
    // An 8 x 8 image at two bytes per texel needs 128 bytes of texels, so 40 bytes cannot hold it.
    // Unlike a wrong version, this does not stop the program: the reminder ends at once and keeps
    // no pointer.
    file.resize(40);  // the header is there, the texels are not
    disc_.WriteFile("StrapReminder/us/strapA_640x480_English.tpl", file);
    Step();
    EXPECT_EQ(Reminder::s_uWiiStrapState, 10u);
    EXPECT_EQ(Reminder::s_pTPLScreenA, nullptr);
}

}  // namespace Tavik_Wii_StrapReminder_test_scope
}  // namespace
