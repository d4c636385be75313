// The operating-system stand-in's output: start-up lines held until the game's start releases them.
#include "console/os.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace os_test_scope {

std::string g_captured;
void Capture(const char* text) { g_captured += text; }

TEST(OsStartUpReports, AreHeldUntilReleasedThenPrintedInOrderAndPassStraightOnAfterwards) {
    // This process is a test, not the game: nothing has released the start-up lines.
    testing::internal::CaptureStdout();
    console::os::ReportAtStartUp("Held %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    console::os::ReleaseStartUpReports();
    console::os::ReportAtStartUp("Straight %d\n", 2);
    console::os::ReleaseStartUpReports();  // a second release prints nothing again
    const std::string printed = testing::internal::GetCapturedStdout();
    const size_t held = printed.find("Held 1\n");
    ASSERT_NE(held, std::string::npos) << printed;
    EXPECT_EQ(printed.find("Held 1\n", held + 1), std::string::npos) << printed;
    EXPECT_GT(printed.find("Straight 2\n"), held) << printed;
    EXPECT_NE(printed.find("Straight 2\n"), std::string::npos) << printed;
}

TEST(OsStartUpReports, GoToAnInstalledSinkAtOnce) {
    g_captured.clear();
    console::os::SetReportSink(Capture);
    console::os::ReportAtStartUp("Detected %dMb.\n", 48);
    console::os::SetReportSink(nullptr);
    EXPECT_EQ(g_captured, "Detected 48Mb.\n");
}

}  // namespace os_test_scope
}  // namespace
