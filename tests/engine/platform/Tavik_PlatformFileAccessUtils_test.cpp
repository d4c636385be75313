/*
 * Checks how drive trouble becomes an error number, a screen and a paused game, first by calling
 * the disc check directly and then through real file reads. The tests queue drive statuses in a
 * script, run the code, and compare the recorded call trace and system reports with what they
 * expect. The script, the trace and the report list are global state, so the fixture clears them
 * around each test that uses it. File access is started after the disc folder is set, and the
 * statuses are scripted only once the file is open, so the trouble falls inside the read.
 */
#include "engine/platform/Tavik_PlatformFileAccessUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/fatal.h"
#include "console/os.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/render/Tavik_Render.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace Tavik_PlatformFileAccessUtils_test_scope {

namespace disc = console::disc;

// Global because the report sink is a plain function pointer and has no object to carry the list.
std::vector<std::string> g_reports;

void RecordReport(const char* text) { g_reports.emplace_back(text); }

class DiscErrorScreen : public testing::Test {
protected:
    void SetUp() override {
        g_reports.clear();
        console::os::SetReportSink(RecordReport);
        disc::ClearDriveStatusScript();
        Tavik_CallTrace::Clear();
        Tavik_CallTrace::Enable(true);
    }
    // Undoes what a test may have switched on, including the rumble flag that the scripted-drive
    // test sets, and takes the sink away so later tests outside this fixture no longer write to
    // g_reports.
    void TearDown() override {
        Tavik_CallTrace::Enable(false);
        Tavik_CallTrace::Clear();
        disc::ClearDriveStatusScript();
        Tavik_Rumble_System::s_bInitialised = false;
        console::os::SetReportSink(nullptr);
    }
    static std::vector<std::string> Trace() {
        std::vector<std::string> calls;
        for (uint32_t i = 0; i < Tavik_CallTrace::GetCount(); ++i) {
            calls.emplace_back(Tavik_CallTrace::Get(i));
        }
        return calls;
    }
    // Counts entries that start with the name: rfind with position 0 can match only at the very
    // start. So "Disc error detected." also matches the report that ends in a newline, and a call
    // matches whatever its arguments are.
    static int Count(const std::vector<std::string>& calls, const std::string& name) {
        int count = 0;
        for (const std::string& call : calls) {
            count += call.rfind(name, 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

TEST(DiscErrors, DriveStatusesMapToTheScreensErrors) {
    struct Row {
        int32_t status;
        int32_t error;
    };
    // The last three rows use bare status numbers, which must give 0, meaning no error to show.
    const Row rows[] = {{disc::kStatusFatalError, 3}, {disc::kStatusReady, 0}, {disc::kStatusBusy, 0},
                        {disc::kStatusNoDisc, 1},     {disc::kStatusWrongDisc, 2}, {disc::kStatusRetry, 3},
                        {2, 0},                       {5, 0},                      {12, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(Tavik_PlatformFileAccessUtils::GetDiscError(row.status), row.error) << "status " << row.status;
    }
}

TEST_F(DiscErrorScreen, AGoodDriveShowsNothing) {
    EXPECT_FALSE(Tavik_PlatformFileAccessUtils::CheckDiscStatus(nullptr));
    EXPECT_TRUE(Trace().empty());
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(DiscErrorScreen, AScriptedDriveShowsTheScreenUntilTheDiscIsBack) {
    Tavik_Rumble_System::s_bInitialised = true;
    Tavik_Rumble_System::s_bPaused = false;
    Tavik_Render::s_bEnableScreenClear = false;
    // Busy maps to error 0 in the table above, yet it still gets a message frame here, because the
    // loop goes on until the drive is ready.
    disc::ScriptDriveStatus({disc::kStatusNoDisc, disc::kStatusWrongDisc, disc::kStatusRetry, disc::kStatusBusy});

    EXPECT_TRUE(Tavik_PlatformFileAccessUtils::CheckDiscStatus(nullptr));

    // The trace holds each call as text with its argument names, not their values. The two
    // adjacent literals join into a single entry.
    const std::vector<std::string> message = {"Tavik_Render::BeginFrame()",
                                              "Tavik_Wii_ROMFont::RenderString(kMessageX, kMessageY, 0, "
                                              "PlatformProject_GetDiscErrorString(iError))",
                                              "Tavik_Render::EndFrame()"};
    // The full trace is 5 opening entries, 4 times 3 for the message frames and 6 closing ones, 23
    // in all. Sound is paused before the mutex is taken and resumed after it is released.
    std::vector<std::string> expected = {"Tavik_Rumble_System::Update()",
                                         "Tavik_Sound_System::PauseAllSystems(false)", "Tavik_GX::LockMutex()",
                                         "Tavik_Render::BeginFrame()", "Tavik_Render::EndFrame()"};
    // No disc, wrong disc, retry, busy: four frames with the message; the ready drive ends the loop.
    for (int frame = 0; frame < 4; ++frame) {
        expected.insert(expected.end(), message.begin(), message.end());
    }
    const std::vector<std::string> tail = {"Tavik_Render::BeginFrame()", "Tavik_Render::EndFrame()",
                                           "Tavik_Render::BeginFrame()", "Tavik_Render::EndFrame()",
                                           "Tavik_GX::UnlockMutex()", "Tavik_Sound_System::UnpauseAllSystems()"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Disc error detected.\n", "Disc error resolved.\n"}));
    EXPECT_FALSE(Tavik_Rumble_System::s_bPaused);
    EXPECT_FALSE(Tavik_Render::s_bEnableScreenClear) << "the screen-clear setting is put back";
    EXPECT_EQ(disc::GetScriptedStatusCount(), 0u);
}

TEST_F(DiscErrorScreen, AReadWaitsOutTheErrorAndCompletes) {
    tools::ScratchDisc scratch;
    std::vector<uint8_t> data(70000);
    for (size_t i = 0; i < data.size(); ++i) {
        // Gives each run of 256 bytes its own value, wrapping at 256, so a read from the wrong
        // place shows. Byte 40000 holds 156 and byte 69999 holds 273 - 256 = 17.
        data[i] = static_cast<uint8_t>(i / 256);
    }
    scratch.WriteFile("big.bin", data);
    disc::SetFolder(scratch.Path());
    Tavik_FileAccess::Initialise();
    const int32_t handle = Tavik_FileAccess::Open("big.bin");
    ASSERT_GE(handle, 0);
    // Leaves exactly the 30000 bytes that the read below asks for.
    ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, 40000));

    // The disc goes missing while the next buffer is read.
    disc::ScriptDriveStatus({disc::kStatusNoDisc, disc::kStatusNoDisc});
    Tavik_CallTrace::Clear();
    std::vector<uint8_t> buffer(30000);
    ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, buffer.data(), 30000));
    EXPECT_EQ(buffer.front(), data[40000]);
    EXPECT_EQ(buffer.back(), data[69999]);
    EXPECT_EQ(Count(Trace(), "Tavik_Wii_ROMFont::RenderString"), 2) << "one frame per report of the missing disc";
    EXPECT_EQ(Count(g_reports, "Disc error detected."), 1);
    Tavik_FileAccess::Close(handle);
    Tavik_FileAccess::Shutdown();
    disc::SetFolder("");
}

// Once file access has started, a drive in its fatal state never reaches the disc-error screen (which
// would show error 3 and let the read go on once the drive recovers): the disc library shows the
// console's own message and the console stops in the middle of the read.
TEST_F(DiscErrorScreen, AFatalDriveAfterStartUpStopsWithTheConsolesMessage) {
    tools::ScratchDisc scratch;
    scratch.WriteFile("big.bin", std::vector<uint8_t>(70000, 7));
    disc::SetFolder(scratch.Path());
    Tavik_FileAccess::Initialise();
    const int32_t handle = Tavik_FileAccess::Open("big.bin");
    ASSERT_GE(handle, 0);

    disc::ScriptDriveStatus({disc::kStatusFatalError});
    std::vector<uint8_t> buffer(40000);
    // The threadsafe style starts the test program again for the child, which runs this test from
    // its beginning up to the statement that must exit.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(Tavik_FileAccess::ReadData(handle, buffer.data(), 40000),
                testing::ExitedWithCode(console::os::kFatalExitStatus), "disc drive has stopped");
    // The read ran in the child process, so the parent's script still holds the fatal status; it
    // must go before the parent touches the file again.
    disc::ClearDriveStatusScript();
    Tavik_FileAccess::Close(handle);
    Tavik_FileAccess::Shutdown();
    disc::SetFolder("");
}

}  // namespace Tavik_PlatformFileAccessUtils_test_scope
}  // namespace
