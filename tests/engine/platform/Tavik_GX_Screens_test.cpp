// The back end drives the screens above it (strap reminder, HOME-button menu) only through its screen
// hooks: these tests install recording hooks and check when each runs and what its answer does.
#include "engine/platform/Tavik_GX_Screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_Screens_test_scope {

std::vector<std::string> g_events;
bool g_takeFrame = false;
bool g_letOthersDraw = true;

std::string Ready() { return Tavik_GX::ReadyToDraw() ? " (ready)" : " (not ready)"; }

void RecordStart() { g_events.push_back("start" + Ready()); }
void RecordShutdown() {
    g_events.push_back(Tavik_GX::s_puDrawSyncTokenBuffer != nullptr ? "shutdown (ring still there)"
                                                                    : "shutdown (ring freed)");
}
bool RecordFrameStart() {
    g_events.push_back(g_takeFrame ? "frame start (taken)" : "frame start");
    return g_takeFrame;
}
void RecordEndOfFrame() {
    g_events.push_back("end of frame, copies so far: " + std::to_string(gfx::GetLogged(gfx::Op::CopyDisp).size()));
}
bool LetOthersDraw() { return g_letOthersDraw; }

Tavik_GX_ScreenHooks RecordingHooks() {
    Tavik_GX_ScreenHooks hooks;
    hooks.pfnStart = RecordStart;
    hooks.pfnShutdown = RecordShutdown;
    hooks.pfnTakeFrameStart = RecordFrameStart;
    hooks.pfnEndOfFrame = RecordEndOfFrame;
    hooks.pfnLetOthersDraw = LetOthersDraw;
    return hooks;
}

class GXScreenHooks : public testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder("");
        Tavik_Texture_Management::Initialise();
        g_events.clear();
        g_takeFrame = false;
        g_letOthersDraw = true;
    }
    void TearDown() override {
        if (Tavik_GX::s_puDrawSyncTokenBuffer != nullptr) {
            Tavik_GX::Shutdown();
        }
        // Every other test in this program runs with the real screens.
        Tavik_GX_Screens::Install();
        Tavik_Texture_Management::Shutdown();
    }
    static void Frame() {
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
    }
};

TEST_F(GXScreenHooks, TheScreensRunAtTheBackEndsStartFramesAndShutdown) {
    Tavik_GX::SetScreenHooks(RecordingHooks());
    Tavik_GX::Initialise();
    gfx::ClearLog();
    Frame();
    Tavik_GX::Shutdown();
    const std::vector<std::string> expected = {
        "start (ready)",  // the menu may draw while it loads
        "frame start",
        "end of frame, copies so far: 0",  // drawn over the frame, before it goes to the display
        "shutdown (ring still there)",
    };
    EXPECT_EQ(g_events, expected);
}

TEST_F(GXScreenHooks, AFrameTakenByAScreenSendsNothingToTheGPU) {
    Tavik_GX::SetScreenHooks(RecordingHooks());
    Tavik_GX::Initialise();
    g_takeFrame = true;
    g_letOthersDraw = false;
    gfx::ClearLog();
    g_events.clear();
    Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"frame start (taken)"}));
    EXPECT_TRUE(gfx::GetLog().empty());
}

// Whether the rest of the program may draw: the back end must be up, and then the screens decide.
TEST_F(GXScreenHooks, ReadyToDrawAsksTheScreensOnceTheBackEndIsUp) {
    struct Row {
        const char* name;
        bool withHooks;
        bool letOthersDraw;
        bool expectedBeforeStart;
        bool expectedOnceUp;
    };
    const Row rows[] = {
        {"no screens installed", false, false, false, true},
        {"screens let others draw", true, true, false, true},
        {"screens keep the display", true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tavik_GX::SetScreenHooks(row.withHooks ? RecordingHooks() : Tavik_GX_ScreenHooks());
        g_letOthersDraw = row.letOthersDraw;
        EXPECT_EQ(Tavik_GX::ReadyToDraw(), row.expectedBeforeStart);
        Tavik_GX::Initialise();
        EXPECT_EQ(Tavik_GX::ReadyToDraw(), row.expectedOnceUp);
        Tavik_GX::Shutdown();
        EXPECT_FALSE(Tavik_GX::ReadyToDraw());
    }
}

// The installed screens: the reminder keeps the display until it has completely finished.
TEST_F(GXScreenHooks, WithTheRealScreensDrawingWaitsForTheReminder) {
    Tavik_Wii_StrapReminder::RestartForTests();
    Tavik_GX_Screens::Install();
    Tavik_GX::Initialise();
    EXPECT_FALSE(Tavik_GX::ReadyToDraw()) << "the reminder has not finished";
    Frame();  // no disc: the reminder has ended, and the first frame start marks it done
    EXPECT_TRUE(Tavik_GX::ReadyToDraw());
}

}  // namespace Tavik_GX_Screens_test_scope
}  // namespace
