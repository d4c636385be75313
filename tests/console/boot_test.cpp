#include "console/boot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/flash.h"
#include "tools/lib/ScratchDisc.h"

namespace flash = console::flash;

namespace {
namespace boot_test_scope {

// The start-up check of the save folder, run in this process on a disc folder that holds the start-up
// files, with the folder probe failing as the host would fail it.
class ConsoleBootSaveFolder : public testing::Test {
protected:
    void SetUp() override {
        m_savedOptions = console::GetBootOptions();
        flash::ResetForTests();
        m_scratch.WriteFile("disc/graphics/tools_fonts.tvkBE", std::string("font"));
        m_scratch.WriteFile("disc/misc/american.tvkBE", std::string("texts"));
        // The disc library is pointed at the disc as the other console tests point it, rather than left
        // to the boot option, which another test may have overridden.
        console::disc::SetFolder(m_scratch.HostPath("disc"));
    }
    void TearDown() override {
        flash::ResetForTests();
        console::disc::SetFolder("");
        console::MutableBootOptions() = m_savedOptions;
    }
    // The exit status a --check-only start ends with.
    int CheckOnlyStatus() {
        console::MutableBootOptions() = console::BootOptions{};
        std::vector<std::string> arguments = {"tolvo",       "--disc", m_scratch.HostPath("disc"), "--save-dir",
                                              m_scratch.HostPath("save"), "--check-only"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        int status = -1;
        EXPECT_FALSE(console::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &status));
        return status;
    }

    console::BootOptions m_savedOptions;
    tools::ScratchDisc m_scratch;
};

// A folder without a free block or file entry is a full store, which the game tells the player of (or
// saves into its existing file in place); one that cannot be written at all is refused before start-up.
TEST_F(ConsoleBootSaveFolder, AFullFolderStartsAndAnUnwritableOneIsRefused) {
    struct Case {
        const char* label;
        int error;
        int status;
    };
    const Case cases[] = {
        {"writable", 0, console::kExitDone},
        {"no free file entry or block", ENOSPC, console::kExitDone},
        {"over its quota", EDQUOT, console::kExitDone},
        {"a read-only file system", EROFS, console::kExitBadCommandLine},
        {"no permission", EACCES, console::kExitBadCommandLine},
    };
    for (const Case& test : cases) {
        flash::InjectHostError(flash::HostCall::Create, test.error);
        EXPECT_EQ(CheckOnlyStatus(), test.status) << test.label;
        flash::ResetForTests();
    }
}

}  // namespace boot_test_scope
}  // namespace
