/*
 * Checks how finished frames travel from the graphics processor to the display, and how the power
 * and reset buttons end the program between them. A frame is counted as queued when its copy is
 * issued, as rendered when its draw-sync token comes back, and as shown when a retrace hands its
 * buffer to the display; the pacing tests compare these three counters. The simulated processor
 * runs commands at once unless a test makes it lazy and steps it by hand. The later tests check
 * projections, depth offset, vertex formats, the rendering lock and colour conversion through the
 * logged calls or static state.
 */
#include "engine/platform/Tavik_GX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "engine/core/Tavik_Core.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "tests/engine/render/BackEndFixture.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_test_scope {

// The description of the last logged call whose name starts with the prefix ("" when there is none).
std::string LastLogged(const std::string& prefix) {
    // Only the latest match counts, since the same call may be logged several times within a
    // frame.
    const std::vector<std::string> lines = console::gfx::DescribeLog({prefix});
    return lines.empty() ? std::string() : lines.back();
}

// Global because the hook is a plain function. SetUp empties it, or exits from an earlier test
// would be counted again.
std::vector<console::os::ExitKind> g_exits;

// Returns instead of ending the process, so a test can carry on and inspect the state after a
// shutdown or restart was requested.
void RecordExit(console::os::ExitKind kind) { g_exits.push_back(kind); }

// The back end running normal frames, with the console's buttons wired up.
class TavikGX : public BackEndTest {
protected:
    void SetUp() override {
        Tavik_Core::PlatformInitialise();  // the main thread and the button callbacks
        BackEndTest::SetUp();
        g_exits.clear();
        console::os::SetExitHook(RecordExit);
        // These are statics that outlive a test: a press left pending would make the next test's
        // first frame ask for an exit.
        Tavik_GX::s_bResetHasBeenPressed = 0;
        Tavik_GX::s_bPowerHasBeenPressed = 0;
        Tavik_Wii_NAND::s_eState = 0;
        // Starts from a visible picture, so that a black screen found later was caused by the test
        // itself.
        gfx::SetBlack(false);
    }
    void TearDown() override {
        // Back to immediate processing before the base fixture tears down, so that neither it nor
        // the next test meets a processor that has to be stepped.
        gfx::SetLazyGpu(false);
        console::os::SetExitHook(nullptr);
        Tavik_Wii_NAND::s_eState = 0;
        Tavik_GX::s_bResetHasBeenPressed = 0;
        Tavik_GX::s_bPowerHasBeenPressed = 0;
        // Undoes the viewing area, aspect ratio and position that the projection tests change on
        // the shared camera.
        Tavik_Camera::SetToDefaults();
        BackEndTest::TearDown();
    }
    static void Frame() {
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
    }
};

using TavikGXRestart = TavikGX;

// TavikGXRestart is the same fixture under a second name, which makes gtest list the button tests
// as a suite of their own.
TEST_F(TavikGXRestart, PowerButtonEndsTheProgramAtTheEndOfTheNextFrame) {
    console::os::PressPower();
    EXPECT_EQ(Tavik_GX::s_bPowerHasBeenPressed, 1);
    EXPECT_TRUE(g_exits.empty()) << "the callback only raises the flag";
    Tavik_Render::BeginFrame();
    Tavik_Render::EndFrame();
    ASSERT_EQ(g_exits.size(), 1u);
    EXPECT_EQ(g_exits[0], console::os::ExitKind::ShutdownSystem);
    EXPECT_TRUE(gfx::IsBlack());
}

TEST_F(TavikGXRestart, ResetWithADiscRestarts) {
    console::os::PressReset();
    // The check is called directly here; no frame has to be drawn for a pending press to be
    // served.
    Tavik_GX::CheckForRestart();
    ASSERT_EQ(g_exits.size(), 1u);
    EXPECT_EQ(g_exits[0], console::os::ExitKind::Restart);
}

TEST_F(TavikGXRestart, FlashMemoryBusyKeepsPressesPending) {
    // Either state holds the exit back. The list is emptied on each turn because the turn before
    // ends with one recorded exit.
    for (int32_t busyState : {1, 2}) {
        g_exits.clear();
        Tavik_Wii_NAND::s_eState = busyState;
        console::os::PressPower();
        Tavik_GX::CheckForRestart();
        EXPECT_TRUE(g_exits.empty()) << "state " << busyState;
        EXPECT_EQ(Tavik_GX::s_bPowerHasBeenPressed, 1);
        Tavik_Wii_NAND::s_eState = 0;
        // No second press is made: the flag kept from the first one is enough once the state is
        // back at 0.
        Tavik_GX::CheckForRestart();
        ASSERT_EQ(g_exits.size(), 1u) << "state " << busyState;
        EXPECT_EQ(g_exits[0], console::os::ExitKind::ShutdownSystem);
    }
}

// ---- Frame pacing -----------------------------------------------------------------------------------

TEST_F(TavikGX, WithNothingOutstandingTheCopyHappensAtOnce) {
    // Let the display catch up with the warm-up frame first.
    while (Tavik_GX::s_uFramesShown != Tavik_GX::s_uFramesQueued) {
        gfx::StepRetrace();
    }
    // CopyBuffer waits by letting retraces pass, so an unchanged count shows that it did not wait.
    const uint64_t retraces = gfx::GetRetraceCount();
    gfx::ClearLog();
    Tavik_GX::CopyBuffer();
    EXPECT_EQ(gfx::GetRetraceCount(), retraces);
    ASSERT_EQ(gfx::GetLogged(gfx::Op::CopyDisp).size(), 1u);
    // The copy has already raised the queued count, so the frame just copied is the count minus
    // one. With 5 frames queued it is frame 4, in buffer 4 & 1 = 0.
    EXPECT_EQ(gfx::GetLogged(gfx::Op::CopyDisp)[0].pointer, Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1]);
    EXPECT_EQ(Tavik_GX::s_uFramesRendered, Tavik_GX::s_uFramesQueued) << "the processor keeps up";
}

TEST_F(TavikGX, WithOneFrameAheadAndAnIdleProcessorTheNextCopyWaitsUntilItIsShown) {
    while (Tavik_GX::s_uFramesShown != Tavik_GX::s_uFramesQueued) {
        gfx::StepRetrace();
    }
    Frame();
    ASSERT_EQ(Tavik_GX::s_uFramesQueued - Tavik_GX::s_uFramesShown, 1u);
    // Remembered now, because the next Frame raises the queued count and the same expression would
    // then give the other buffer.
    const void* ahead = Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1];
    gfx::ClearLog();
    Frame();
    // The log shows the display taking the waiting frame before the next copy is issued.
    const std::vector<gfx::Command>& log = gfx::GetLog();
    // The log's size stands for "not found". For the hand-over the first match is kept, for the
    // copy the last one.
    size_t handed = log.size();
    size_t copied = log.size();
    for (size_t index = 0; index < log.size(); ++index) {
        if (log[index].op == gfx::Op::SetNextFrameBuffer && log[index].pointer == ahead && handed == log.size()) {
            handed = index;
        }
        if (log[index].op == gfx::Op::CopyDisp) {
            copied = index;
        }
    }
    ASSERT_LT(handed, log.size());
    EXPECT_LT(handed, copied);
    // The lead is still one frame: a new one was queued, but only after the waiting one was shown.
    EXPECT_EQ(Tavik_GX::s_uFramesQueued - Tavik_GX::s_uFramesShown, 1u);
}

TEST_F(TavikGX, FinishedFramesAreShownOnlyOnEvenRetraces) {
    // The counters are set by hand to two finished frames with none shown, so the outcome depends
    // on the retrace numbers alone.
    Tavik_GX::s_uFramesQueued = 2;
    Tavik_GX::s_uFramesRendered = 2;
    Tavik_GX::s_uFramesShown1 = 0;
    Tavik_GX::s_uFramesShown = 0;
    gfx::ClearLog();
    struct Step {
        uint32_t retrace;
        uint32_t shown;
    };
    // Retrace 7 is odd and shows nothing, 8 shows the first frame, 9 nothing, 10 the second.
    // Retrace 12 is even, but with 2 of 2 frames shown there is nothing left to hand over.
    const Step steps[] = {{7, 0}, {8, 1}, {9, 1}, {10, 2}, {11, 2}, {12, 2}};
    for (const Step& step : steps) {
        // Both callbacks get the same retrace number, and the two shown counters must agree after
        // each pair.
        Tavik_GX::RetraceCallback(step.retrace);
        Tavik_GX::RetraceCallback2(step.retrace);
        EXPECT_EQ(Tavik_GX::s_uFramesShown, step.shown) << "retrace " << step.retrace;
        EXPECT_EQ(Tavik_GX::s_uFramesShown1, step.shown) << "retrace " << step.retrace;
    }
    // Two hand-overs for six retraces: a frame is passed on once, and frames alternate between
    // buffers 0 and 1.
    const std::vector<gfx::Command> handed = gfx::GetLogged(gfx::Op::SetNextFrameBuffer);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].pointer, Tavik_GX::s_pvFrameBuffer[0]);
    EXPECT_EQ(handed[1].pointer, Tavik_GX::s_pvFrameBuffer[1]);
}

TEST_F(TavikGX, ABusyProcessorIsHeldAtTheNextFrameUntilThePreviousOneIsVisible) {
    // Done while the processor still runs at once; with a frame outstanding the first Frame below
    // would not copy immediately.
    while (Tavik_GX::s_uFramesShown != Tavik_GX::s_uFramesQueued) {
        gfx::StepRetrace();
    }
    gfx::SetLazyGpu(true);
    Frame();  // nothing outstanding: copied at once, but the lazy processor has not run it yet
    // Plenty of pending work on the main thread: the copy waits for the processor, not the display.
    for (int command = 0; command < 1000; ++command) {
        // Cheap commands that only fill the queue, to push it past the threshold at which the
        // processor counts as busy.
        gfx::SetDither(true);
    }
    // Checks the test's own premise: below this amount the copy would wait for the display, as in
    // the idle case above.
    ASSERT_GE(gfx::GetPendingFifoBytes(), Tavik_GX::kBusyFifoBytes);
    gfx::ClearLog();
    const uint32_t shownBefore = Tavik_GX::s_uFramesShown;
    // The main thread returns from this call without waiting for the display. The hold is placed
    // in the command queue, where the processor meets it before the copy.
    Frame();
    EXPECT_EQ(gfx::GetLogged(gfx::Op::EnableBreakPoint).size(), 1u) << "one frame ahead: the breakpoint is armed";
    EXPECT_GT(gfx::GetPendingFifoBytes(), 0u) << "the processor stops before the new frame's copy";
    // Once the display shows the previous frame, the breakpoint is lifted and the processor goes on.
    for (int retrace = 0; retrace < 4 && Tavik_GX::s_uFramesShown == shownBefore; ++retrace) {
        gfx::StepRetrace();
    }
    EXPECT_GT(Tavik_GX::s_uFramesShown, shownBefore);
    // A budget far above the thousand or so queued commands. If the breakpoint were still armed,
    // bytes would remain pending.
    gfx::StepGpu(100000);
    EXPECT_EQ(gfx::GetPendingFifoBytes(), 0u);
    EXPECT_EQ(Tavik_GX::s_uFramesRendered, Tavik_GX::s_uFramesQueued);
}

TEST_F(TavikGX, DrawSyncEntriesRetireInOrderAndForeignTokensAreIgnored) {
    const uint32_t rendered = Tavik_GX::s_uFramesRendered;
    // With the processor lazy, the three entries stay in the ring until they are stepped;
    // otherwise each would retire inside the call that adds it.
    gfx::SetLazyGpu(true);
    Tavik_GX::AddDrawSyncCallback(GPU_CALLBACK_FRAME_RENDERED);
    Tavik_GX::AddDrawSyncCallback(GPU_CALLBACK_END_OF_FRAME);
    Tavik_GX::AddDrawSyncCallback(GPU_CALLBACK_FRAME_RENDERED);
    const uint16_t gpuCount = Tavik_GX::s_uDrawSyncTokenGPUCnt;
    // Tokens from 0x4444 on belong to other users of draw sync.
    Tavik_GX::DrawSyncCallback(0x4444);
    Tavik_GX::DrawSyncCallback(0xFFFF);
    EXPECT_EQ(Tavik_GX::s_uDrawSyncTokenGPUCnt, gpuCount);
    EXPECT_EQ(Tavik_GX::s_uFramesRendered, rendered);
    // The middle entry marks the end of a frame, which uses up a token but adds no rendered frame:
    // hence +1, +1, +2.
    const uint32_t expected[] = {rendered + 1, rendered + 1, rendered + 2};
    for (uint32_t step = 0; step < 3; ++step) {
        gfx::StepGpu(1);
        EXPECT_EQ(Tavik_GX::s_uFramesRendered, expected[step]) << "token " << step;
        // Masked because the count may pass the end of the ring during these three steps.
        EXPECT_EQ(Tavik_GX::s_uDrawSyncTokenGPUCnt, (gpuCount + step + 1) & Tavik_GX::kDrawSyncTokenMask);
    }
}

TEST_F(TavikGX, TheTokenCountWrapsRoundTheRing) {
    // Both counts stand on the last slot, and equal counts mean an empty ring. Adding one entry
    // gives (mask + 1) & mask = 0, and as the processor is not lazy the entry retires at once,
    // taking the other count to 0 as well.
    Tavik_GX::s_uDrawSyncTokenCPUCnt = Tavik_GX::kDrawSyncTokenMask;
    Tavik_GX::s_uDrawSyncTokenGPUCnt = Tavik_GX::kDrawSyncTokenMask;
    const uint32_t rendered = Tavik_GX::s_uFramesRendered;
    Tavik_GX::AddDrawSyncCallback(GPU_CALLBACK_FRAME_RENDERED);
    EXPECT_EQ(Tavik_GX::s_uDrawSyncTokenCPUCnt, 0);
    EXPECT_EQ(Tavik_GX::s_uDrawSyncTokenGPUCnt, 0);
    EXPECT_EQ(Tavik_GX::s_uFramesRendered, rendered + 1);
}

// ---- Projections and depth ---------------------------------------------------------------------------

TEST_F(TavikGX, ATinyViewingAreaDrawsToTheWholeScreen) {
    // A width of 0.05 is enough to have the area ignored, although its height of 0.5 is not tiny.
    // With the width at 0.5 it applies: x is 0.25 * 640 = 160, and the size is 320 by 240.
    Tavik_ViewingArea area;
    area.m_fWidth = 0.05f;
    area.m_fHeight = 0.5f;
    area.m_fX = 0.25f;
    Tavik_Camera::SetViewingArea(area);
    Tavik_Camera::SetHorizontalFieldOfView(1.2f, 1.0f);
    gfx::ClearLog();
    Tavik_Render::Platform_ApplyCameraSettings();
    EXPECT_EQ(gfx::DescribeLog({"SetViewport", "SetScissor"}),
              (std::vector<std::string>{"SetViewport(0,0,640,480,0,1)", "SetScissor(0,0,640,480)"}));
    area.m_fWidth = 0.5f;
    Tavik_Camera::SetViewingArea(area);
    gfx::ClearLog();
    Tavik_Render::Platform_ApplyCameraSettings();
    EXPECT_EQ(gfx::DescribeLog({"SetViewport", "SetScissor"}),
              (std::vector<std::string>{"SetViewport(160,0,320,240,0,1)", "SetScissor(160,0,320,240)"}));
}

TEST_F(TavikGX, ACameraWithoutAspectGetsThe75DegreeDefaultPerspective) {
    // An aspect ratio of zero marks a camera without usable settings, and dividing by it would
    // give no valid projection.
    Tavik_Camera::s_pxCurrentCamera->m_fAspectRatio = 0.0f;
    gfx::ClearLog();
    Tavik_GX::Set3DProjection(true, true);
    const std::vector<gfx::Command> projections = gfx::GetLogged(gfx::Op::LoadProjection);
    ASSERT_FALSE(projections.empty());
    // Half of 75 degrees is 37.5, whose cotangent is about 1.303. That is the vertical scale;
    // divided by the 4:3 aspect it gives about 0.977 across.
    const float cotangent = 1.0f / std::tan(37.5f * 3.14159265f / 180.0f);
    EXPECT_NEAR(projections[0].f[0], cotangent / 1.3333334f, 1e-4f);
    EXPECT_NEAR(projections[0].f[5], cotangent, 1e-4f);
    // Near 0.1 and far 2000.
    EXPECT_NEAR(projections[0].f[10], -0.1f / 1999.9f, 1e-8f);
}

TEST_F(TavikGX, TheCamerasProjectionAndViewTurnTheWorldsDownAxisUp) {
    Tavik_Camera::SetToDefaults();
    // Half of the 90 degree angle has a tangent of 1, so the horizontal scale is 1, or -1 when
    // mirrored, and the vertical one is 4/3 on a 640x480 screen.
    Tavik_Camera::SetHorizontalFieldOfView(3.14159265f / 2.0f, 1.0f);
    Tavik_Camera::SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
    Tavik_Render::s_bRenderMirrored = true;
    gfx::ClearLog();
    Tavik_GX::Set3DProjection(true, true);
    const std::vector<gfx::Command> projections = gfx::GetLogged(gfx::Op::LoadProjection);
    ASSERT_FALSE(projections.empty());
    EXPECT_NEAR(projections[0].f[0], -1.0f, 1e-5f) << "mirrored left to right";
    EXPECT_NEAR(projections[0].f[5], 4.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(projections[0].f[10], -3.3334447e-05f);
    EXPECT_FLOAT_EQ(projections[0].f[11], -0.1f);
    // This -1 makes w the negated view depth, which is positive for points in front because the
    // view looks along -z.
    EXPECT_FLOAT_EQ(projections[0].f[14], -1.0f);
    const std::vector<gfx::Command> views = gfx::GetLogged(gfx::Op::LoadPositionMatrix);
    ASSERT_FALSE(views.empty());
    // Rows: right, up (the world's down negated), back (forward negated); translation -R x position.
    const float expected[12] = {1, 0, 0, -1, 0, -1, 0, 2, 0, 0, -1, 3};
    // For position (1, 2, 3) and no rotation the last column is -1 for right, -(-1 * 2) = 2 for up
    // and -(-1 * 3) = 3 for back.
    for (int index = 0; index < 12; ++index) {
        EXPECT_FLOAT_EQ(views[0].f[index], expected[index]) << index;
    }
}

TEST_F(TavikGX, ClearingDepthTwiceStacksTheOffsetUntilTheNextFrame) {
    Tavik_Render::BeginFrame();
    Tavik_Render::Platform_ClearZBuffer();
    Tavik_Render::Platform_ClearZBuffer();
    // The two clears together bring the offset to -1 while the depth scale stays 1. The next
    // BeginFrame must return it to 0, or the offsets would pile up from frame to frame.
    EXPECT_FLOAT_EQ(Tavik_GX::s_fCurrentZOffset, -1.0f);
    EXPECT_EQ(LastLogged("SetZScaleOffset"), "SetZScaleOffset(1,-1)");
    Tavik_Render::EndFrame();
    Tavik_Render::BeginFrame();
    EXPECT_FLOAT_EQ(Tavik_GX::s_fCurrentZOffset, 0.0f);
    EXPECT_EQ(LastLogged("SetZScaleOffset"), "SetZScaleOffset(1,0)");
    Tavik_Render::EndFrame();
}

TEST_F(TavikGX, TheVertexFormatsAreDeclaredAndTheGamesHookRunsAfterThem) {
    // Static, so that the lambda below needs no capture and can be stored as a plain function
    // pointer. It is set to 0 again because the initialiser runs only once, even when the test is
    // repeated.
    static int hookCalls = 0;
    hookCalls = 0;
    Tavik_GX::s_pfnVertexFormatSetupCB = [] { ++hookCalls; };
    gfx::ClearLog();
    Tavik_GX::InitVertexFormats();
    // Removed straight away so that a later set-up of the formats does not call this test's
    // counter.
    Tavik_GX::s_pfnVertexFormatSetupCB = nullptr;
    EXPECT_EQ(hookCalls, 1);
    const std::vector<gfx::Command> formats = gfx::GetLogged(gfx::Op::SetVertexAttributeFormat);
    ASSERT_EQ(formats.size(), 25u);
    bool declaredFive = false;
    // The first argument is the format's number; despite its name the flag covers 7 as well as 5.
    for (const gfx::Command& format : formats) {
        declaredFive = declaredFive || format.i[0] == 5 || format.i[0] == 7;
    }
    EXPECT_FALSE(declaredFive) << "formats 5 and 7 are not the engine's";
    EXPECT_EQ(formats.front().Describe(), "SetVertexAttributeFormat(0,0,1,4,0)");
}

TEST_F(TavikGX, TheRenderingLockIsRecursive) {
    Tavik_GX::LockMutex();
    // The same thread locks again without blocking and only raises the count. The owner is cleared
    // to -1 when the matching number of unlocks has brought it back to 0.
    Tavik_GX::LockMutex();
    EXPECT_EQ(Tavik_GX::s_iRenderingMutexCount, 2);
    Tavik_GX::UnlockMutex();
    Tavik_GX::UnlockMutex();
    EXPECT_EQ(Tavik_GX::s_iRenderingMutexCount, 0);
    EXPECT_EQ(Tavik_GX::s_iRenderingMutexOwner, -1);
    // Letting this through would take the count to -1, and the next lock would then look like no
    // lock at all.
    Tavik_GX::UnlockMutex();  // unmatched: ignored
    EXPECT_EQ(Tavik_GX::s_iRenderingMutexCount, 0);
}

TEST_F(TavikGX, ColoursFromARGBWordsPutAlphaLast) {
    Tavik_GXColor colour;
    // Each byte of the word has a different value, so any swapped pair shows up: 0x11 at the top
    // is alpha, followed by red, green and blue.
    Tavik_GX::ARGBToGXColor(0x11223344u, colour);
    EXPECT_EQ(colour.r, 0x22);
    EXPECT_EQ(colour.g, 0x33);
    EXPECT_EQ(colour.b, 0x44);
    EXPECT_EQ(colour.a, 0x11);
    EXPECT_EQ(Tavik_GX::GetScreenWidth(), 640);
    EXPECT_EQ(Tavik_GX::GetScreenHeight(), 480);
    EXPECT_EQ(Tavik_Viewport::CentreX, 320.0f);
}

}  // namespace Tavik_GX_test_scope
}  // namespace
