// A program's end with frames still queued for the executor, through the game's Halt and as a test
// program ends (the halt steps once its tests are over, then the return from main): every queued frame
// is drawn and written, and the executor's thread has ended before any exit handler runs. The driver's
// shader compiler registers its exit clean-up as it first needs each part, after the executor has
// started; a handler registered late here stands for that clean-up.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/boot.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "tools/lib/ScratchDisc.h"

namespace gfx = console::gfx;

namespace {
namespace graphics_exit_test_scope {

constexpr int kFrames = 24;
// Exit statuses the late handler gives when it finds the executor still at work.
constexpr int kExecutorStillRunning = 3;
constexpr int kFrameMissing = 4;

// Set in the child before Halt; a plain array, so that no destructor of ours runs before the handler.
char g_folder[4096] = {};

std::string FramePath(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return (std::filesystem::path(g_folder) / name).string();
}

// Registered after the executor started, so it runs before any atexit handler the executor has.
void LateExitHandler() {
    if (gfx::IsExecutorRunning()) {
        std::_Exit(kExecutorStillRunning);
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        if (!std::filesystem::exists(FramePath(frame))) {
            std::_Exit(kFrameMissing);
        }
    }
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
}

// In the child: frames are copied and shown as the game's frame end does, with every one written, and
// the program ends at once, without waiting for the executor.
[[noreturn]] void ShowFramesAndEnd(void (*end)()) {
    // Left for the handler to remove; held by a static so it is not taken for a leak at exit.
    static const tools::ScratchDisc* folder = nullptr;
    folder = new tools::ScratchDisc;
    std::snprintf(g_folder, sizeof g_folder, "%s", folder->Path().c_str());
    console::MutableBootOptions().framesOutFolder = folder->Path();
    console::MutableBootOptions().frameEvery = 1;
    console::MutableBootOptions().headlessNull = false;
    if (!gfx::StartExecutor()) {
        std::_Exit(0);  // no EGL here: the parent has skipped already
    }
    std::atexit(&LateExitHandler);
    gfx::ResetHardware();
    gfx::InitDisplay();
    gfx::InitGpu(nullptr, 0);
    gfx::SetPixelFormat(gfx::PixelFormat::Rgb8Z24);
    gfx::SetBlack(false);
    std::array<std::vector<uint8_t>, 2> buffers{std::vector<uint8_t>(64), std::vector<uint8_t>(64)};
    for (int frame = 0; frame < kFrames; ++frame) {
        gfx::SetCopyClear(gfx::Colour{static_cast<uint8_t>(10 * frame), 40, 90, 255}, 0xFFFFFF);
        gfx::CopyDisp(buffers[frame % 2].data(), true);
        gfx::SetNextFrameBuffer(buffers[frame % 2].data());
        gfx::Flush();
        gfx::WaitForRetrace();
    }
    // One more retrace shows the last frame copied.
    gfx::WaitForRetrace();
    end();
    std::exit(0);
}

void HaltTheGame() { console::os::Halt("graphics_exit_test", __LINE__, "done\n"); }
// What the test programs' main does once RUN_ALL_TESTS has returned; the caller then exits.
void EndATestProgram() { console::os::RunHaltSteps(); }

TEST(ExecutorAtTheEnd, QueuedFramesAreWrittenAndTheThreadEndsBeforeExitHandlers) {
    if (!gfx::StartExecutor()) {
        GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
    }
    // The child runs this test afresh in a new process: its executor starts there, not forked from ours.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*end)();
    };
    const Case cases[] = {{"the game's halt", &HaltTheGame}, {"a test program's return from main", &EndATestProgram}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(ShowFramesAndEnd(c.end), testing::ExitedWithCode(0), "");
    }
}

}  // namespace graphics_exit_test_scope
}  // namespace
