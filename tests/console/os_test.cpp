// The operating-system stand-in's output (start-up lines held until the game's start releases them) and
// the halt steps a program's end carries out.
#include "console/os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
namespace os_test_scope {

std::string g_captured;
void Capture(const char* text) { g_captured += text; }

// In the child: what it finds wrong goes to standard error, and the exit status says whether it found
// anything. This process is a test, not the game: nothing has released the start-up lines.
[[noreturn]] void HoldThenRelease() {
    std::string problems;
    testing::internal::CaptureStdout();
    console::os::ReportAtStartUp("Held %d\n", 1);
    const std::string beforeRelease = testing::internal::GetCapturedStdout();
    if (!beforeRelease.empty()) {
        problems += "printed before the release: [" + beforeRelease + "]\n";
    }

    testing::internal::CaptureStdout();
    console::os::ReleaseStartUpReports();
    console::os::ReportAtStartUp("Straight %d\n", 2);
    console::os::ReleaseStartUpReports();  // a second release prints nothing again
    const std::string printed = testing::internal::GetCapturedStdout();
    const size_t held = printed.find("Held 1\n");
    const size_t straight = printed.find("Straight 2\n");
    if (held == std::string::npos) {
        problems += "the held line was not printed at the release\n";
    } else if (printed.find("Held 1\n", held + 1) != std::string::npos) {
        problems += "the held line was printed twice\n";
    }
    if (straight == std::string::npos) {
        problems += "a line after the release was not printed\n";
    } else if (held != std::string::npos && straight < held) {
        problems += "a line after the release came before the held one\n";
    }
    if (!problems.empty()) {
        std::fprintf(stderr, "%sprinted: [%s]\n", problems.c_str(), printed.c_str());
    }
    std::_Exit(problems.empty() ? 0 : 1);
}

TEST(OsStartUpReports, AreHeldUntilReleasedThenPrintedInOrderAndPassStraightOnAfterwards) {
    // The release holds for the rest of the process: a child takes it, so that this program, run again
    // in one process, finds the lines held as before.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HoldThenRelease(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(OsStartUpReports, GoToAnInstalledSinkAtOnce) {
    g_captured.clear();
    console::os::SetReportSink(Capture);
    console::os::ReportAtStartUp("Detected %dMb.\n", 48);
    console::os::SetReportSink(nullptr);
    EXPECT_EQ(g_captured, "Detected 48Mb.\n");
}

// Which halt steps ran, in order; a plain array, read in the child as it ends.
char g_stepsRun[8] = {};
void Record(char step) { g_stepsRun[std::strlen(g_stepsRun)] = step; }

// In the child: the steps run latest added first, and a second run (a step's own work ending the
// program again) finds each one done.
[[noreturn]] void AddStepsAndRunThemTwice() {
    if (!console::os::AddHaltStep([] { Record('a'); }) || !console::os::AddHaltStep([] { Record('b'); })) {
        std::_Exit(2);
    }
    console::os::RunHaltSteps();
    console::os::RunHaltSteps();
    std::_Exit(std::strcmp(g_stepsRun, "ba") == 0 ? 0 : 1);
}

TEST(OsHaltSteps, RunLatestAddedFirstAndEachOnce) {
    // In a process of its own: the steps here would otherwise take the place of this program's own.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AddStepsAndRunThemTwice(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace os_test_scope
}  // namespace
