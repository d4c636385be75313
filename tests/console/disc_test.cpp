/*
 * Drives the disc library against a scratch folder on the host that stands for the disc. The
 * fixture writes three small files and points the library at them. The tests then resolve names,
 * open and read files, list folders and play scripted drive statuses. Reads report through
 * RecordCompletion into one global, so a test sees both how often and with what result a command
 * ended. A status script holds a command back until GetDriveStatus has handed out the scripted
 * values, so polling is what moves a waiting read forward.
 */
#include "console/disc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/fatal.h"
#include "tools/lib/ScratchDisc.h"

namespace disc = console::disc;
namespace fs = std::filesystem;

namespace {
namespace disc_test_scope {

// Counting the calls as well as keeping the last result tells a command that has not completed (0
// calls) from one that completed with result 0.
struct Completion {
    int32_t result = 0;
    int calls = 0;
};
Completion g_completion;

void RecordCompletion(int32_t result, disc::FileInfo* /*info*/) {
    g_completion.result = result;
    ++g_completion.calls;
}

// Neighbouring bytes differ by 7 modulo 256, so data delivered from a wrong offset shows. Byte 1
// is 10, and byte 96 is 675 modulo 256, which is 163.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return bytes;
}

class DiscTest : public testing::Test {
protected:
    void SetUp() override {
        disc::ClearDriveStatusScript();
        // The record is global and outlives a fixture, so a count left by an earlier test would
        // spoil the checks for exactly one call.
        g_completion = {};
        scratch_.WriteFile("Graphics/GFX.tvkBE", Pattern(100));
        scratch_.WriteFile("misc/american.tvkBE", std::string("text"));
        scratch_.WriteFile("top.bin", Pattern(40));
        disc::SetFolder(scratch_.Path());
    }
    // Runs before scratch_ is destroyed, so the library is off the folder by the time the folder
    // goes. Clearing the script also drops a status that a test left unread.
    void TearDown() override {
        disc::ClearDriveStatusScript();
        disc::SetFolder("");
    }
    tools::ScratchDisc scratch_;
};

struct NameCase {
    const char* label;
    const char* name;
    const char* expectedHostName;  // relative to the disc folder, null when refused
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const NameCase& row, std::ostream* out) { *out << row.label; }

class DiscNames : public DiscTest, public testing::WithParamInterface<NameCase> {};

TEST_P(DiscNames, ResolveInsideTheFolderOnly) {
    const NameCase& row = GetParam();
    std::string hostPath;
    // The resolved path must equal the canonical host path, which carries the spelling on the host
    // and not the one asked for. A refused name has to fail in FileExists too, so both ways in
    // agree.
    const bool resolved = disc::ResolveName(row.name, &hostPath);
    if (row.expectedHostName == nullptr) {
        EXPECT_FALSE(resolved);
        EXPECT_FALSE(disc::FileExists(row.name));
    } else {
        ASSERT_TRUE(resolved);
        EXPECT_EQ(fs::path(hostPath), fs::canonical(scratch_.HostPath(row.expectedHostName)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, DiscNames,
    testing::Values(NameCase{"Backslashes", "graphics\\gfx.tvkBE", "Graphics/GFX.tvkBE"},
                    NameCase{"AnyCase", "GRAPHICS/gfx.TVKBE", "Graphics/GFX.tvkBE"},
                    NameCase{"LeadingSlashIsTheDiscRoot", "/misc/AMERICAN.tvkbe", "misc/american.tvkBE"},
                    NameCase{"DotComponents", "./misc//american.tvkBE", "misc/american.tvkBE"},
                    NameCase{"DotDotInside", "graphics/../top.bin", nullptr},
                    NameCase{"DotDotOutside", "..\\top.bin", nullptr},
                    NameCase{"HostAbsolutePathStaysOnTheDisc", "/etc/passwd", nullptr},
                    NameCase{"Folder", "graphics", nullptr},
                    NameCase{"Missing", "graphics/none.tvkBE", nullptr},
                    NameCase{"FileAsFolder", "top.bin/x", nullptr},
                    NameCase{"Empty", "", nullptr}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST_F(DiscTest, LinksLeadingOutOfTheFolderAreRefused) {
    tools::ScratchDisc outside;
    outside.WriteFile("secret.bin", std::string("secret"));
    fs::create_symlink(outside.HostPath("secret.bin"), scratch_.HostPath("link_out.bin"));
    fs::create_directory_symlink(outside.Path(), scratch_.HostPath("folder_out"));
    // The refusal depends on where a link ends, not on its being a link: this one stays inside the
    // folder and is found, even when asked for in another case.
    fs::create_symlink(scratch_.HostPath("top.bin"), scratch_.HostPath("link_in.bin"));

    EXPECT_FALSE(disc::FileExists("link_out.bin"));
    EXPECT_FALSE(disc::FileExists("folder_out/secret.bin"));
    EXPECT_TRUE(disc::FileExists("LINK_IN.bin"));
    disc::FileInfo info;
    EXPECT_FALSE(disc::Open("link_out.bin", &info));
}

TEST_F(DiscTest, AnExactNameWinsOverOneDifferingInCase) {
    // The two files differ in length, 5 and 6 bytes, so info.length alone tells which one was
    // opened. The host file system must tell case apart for both to exist.
    scratch_.WriteFile("Dup.bin", std::string("upper"));
    scratch_.WriteFile("dup.bin", std::string("lower!"));
    disc::FileInfo info;
    ASSERT_TRUE(disc::Open("dup.bin", &info));
    EXPECT_EQ(info.length, 6u);
    disc::Close(&info);
    ASSERT_TRUE(disc::Open("DUP.BIN", &info));  // no exact match: the smaller name, "Dup.bin"
    EXPECT_EQ(info.length, 5u);
    disc::Close(&info);
}

TEST_F(DiscTest, NoFolderMeansNoDisc) {
    disc::SetFolder("");
    EXPECT_FALSE(disc::FileExists("top.bin"));
}

TEST_F(DiscTest, ReadsReachTheLengthRoundedUpTo32WithZerosBehindTheEnd) {
    disc::FileInfo info;
    ASSERT_TRUE(disc::Open("graphics/gfx.tvkbe", &info));
    ASSERT_EQ(info.length, 100u);
    const std::vector<uint8_t> expected = Pattern(100);

    std::vector<uint8_t> buffer(128, 0xAA);
    // 100 bytes round up to 128, the most a read may reach. The 0xAA fill makes the 28 zeros
    // behind the end provable as written by the read.
    ASSERT_TRUE(disc::ReadAsyncPrio(&info, buffer.data(), 128, 0, RecordCompletion, 2));
    EXPECT_EQ(g_completion.calls, 1) << "with no script a command completes at once";
    EXPECT_EQ(g_completion.result, 128);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    for (size_t i = 100; i < 128; ++i) {
        EXPECT_EQ(buffer[i], 0) << i;
    }

    // Offset 96 plus 8 bytes ends at 104, past the true length of 100 but within 128, so the read
    // succeeds in full.
    ASSERT_TRUE(disc::ReadAsyncPrio(&info, buffer.data(), 8, 96, RecordCompletion, 2));
    EXPECT_EQ(g_completion.result, 8);
    EXPECT_EQ(buffer[0], expected[96]);

    // Past the rounded length, or at an offset the drive cannot address, the command fails.
    ASSERT_TRUE(disc::ReadAsyncPrio(&info, buffer.data(), 32, 128, RecordCompletion, 2));
    // The request itself was accepted and returned true; the failure arrives only as a negative
    // result in the callback. Offset 128 is already the rounded end, and offset 2 below is not a
    // multiple of 4.
    EXPECT_LT(g_completion.result, 0);
    ASSERT_TRUE(disc::ReadAsyncPrio(&info, buffer.data(), 4, 2, RecordCompletion, 2));
    EXPECT_LT(g_completion.result, 0);
    disc::Close(&info);
}

TEST_F(DiscTest, ScriptedStatusesHoldCommandsUntilTheDriveIsReady) {
    disc::FileInfo info;
    ASSERT_TRUE(disc::Open("top.bin", &info));
    disc::ScriptDriveStatus({disc::kStatusNoDisc, disc::kStatusWrongDisc, disc::kStatusRetry, disc::kStatusBusy});
    EXPECT_EQ(disc::CheckDisk(), 0);

    std::vector<uint8_t> buffer(32);
    // Accepted while the drive is not ready: the command waits and the callback has not run when
    // the loop starts.
    ASSERT_TRUE(disc::ReadAsyncPrio(&info, buffer.data(), 32, 0, RecordCompletion, 2));
    const std::vector<int32_t> expected = {disc::kStatusNoDisc, disc::kStatusWrongDisc, disc::kStatusRetry,
                                           disc::kStatusBusy};
    // Each GetDriveStatus call takes one status off the script, so the order of polls matters. The
    // fifth call finds the script used up, answers ready, and by then the read has completed.
    for (int32_t status : expected) {
        EXPECT_EQ(g_completion.calls, 0);
        EXPECT_EQ(disc::GetDriveStatus(), status);
    }
    EXPECT_EQ(disc::GetDriveStatus(), disc::kStatusReady);
    EXPECT_EQ(g_completion.calls, 1);
    EXPECT_EQ(g_completion.result, 32);
    EXPECT_EQ(buffer[1], Pattern(40)[1]);
    EXPECT_EQ(disc::CheckDisk(), 1);
    disc::Close(&info);
}

TEST_F(DiscTest, ClosingAFileEndsItsWaitingCommand) {
    disc::FileInfo info;
    ASSERT_TRUE(disc::Open("top.bin", &info));
    disc::ScriptDriveStatus({disc::kStatusBusy});
    std::vector<uint8_t> buffer(32);
    ASSERT_TRUE(disc::ReadAsyncPrio(&info, buffer.data(), 32, 0, RecordCompletion, 2));
    // Closing runs the callback of the waiting read once with a negative result, so its caller is
    // not left waiting. The second close fails because the record is no longer open.
    EXPECT_TRUE(disc::Close(&info));
    EXPECT_EQ(g_completion.calls, 1);
    EXPECT_LT(g_completion.result, 0);
    EXPECT_FALSE(disc::Close(&info));
}

// A drive in its fatal state: reported like any other status while automatic fatal-error messaging is
// off; with it on, the console's own message is shown and the console stops, while the statuses that
// the game shows its own screen for still reach the game.
TEST_F(DiscTest, AFatalDriveStopsTheConsoleOnlyWithFatalMessagingOn) {
    // The switch belongs to the whole library and is not reset by the fixture, so the test puts it
    // back itself.
    const bool wasOn = disc::IsAutoFatalMessaging();
    disc::SetAutoFatalMessaging(false);
    EXPECT_FALSE(disc::IsAutoFatalMessaging());
    disc::ScriptDriveStatus({disc::kStatusFatalError});
    EXPECT_EQ(disc::GetDriveStatus(), disc::kStatusFatalError);

    disc::SetAutoFatalMessaging(true);
    EXPECT_TRUE(disc::IsAutoFatalMessaging());
    const std::vector<int32_t> others = {disc::kStatusNoDisc, disc::kStatusWrongDisc, disc::kStatusRetry,
                                         disc::kStatusBusy};
    for (int32_t status : others) {
        disc::ScriptDriveStatus({status});
        EXPECT_EQ(disc::GetDriveStatus(), status);
    }
    disc::Init();
    EXPECT_TRUE(disc::IsAutoFatalMessaging()) << "starting the library leaves the switch as it is";

    testing::FLAGS_gtest_death_test_style = "threadsafe";
    disc::ScriptDriveStatus({disc::kStatusFatalError});
    // The call runs in a child process, so the parent's script still holds the fatal status
    // afterwards; TearDown clears it.
    EXPECT_EXIT(disc::GetDriveStatus(), testing::ExitedWithCode(console::os::kFatalExitStatus),
                "FATAL ERROR.*disc drive has stopped");
    disc::SetAutoFatalMessaging(wasOn);
}

// Every entry of a listing, "name/" for a folder.
std::vector<std::string> List(const char* folder) {
    std::vector<std::string> names;
    disc::DirInfo dir;
    // The marker keeps a folder that cannot be opened apart from one that opens and is empty.
    if (!disc::OpenDir(folder, &dir)) {
        return {"(not opened)"};
    }
    disc::DirEntry entry;
    while (disc::ReadDir(&dir, &entry)) {
        names.push_back(std::string(entry.name) + (entry.isFolder ? "/" : ""));
    }
    EXPECT_TRUE(disc::CloseDir(&dir));
    EXPECT_FALSE(disc::ReadDir(&dir, &entry)) << "closed";
    return names;
}

TEST_F(DiscTest, FoldersListInNameOrderWithTheirSubFoldersMarked) {
    scratch_.WriteFile("envs/level_01.wii", std::string("a"));
    scratch_.WriteFile("envs/mp/mp_02.WII", std::string("b"));
    scratch_.WriteFile("envs/notes.txt", std::string("c"));
    EXPECT_EQ(List("envs"), (std::vector<std::string>{"level_01.wii", "mp/", "notes.txt"}));
    EXPECT_EQ(List("ENVS\\MP"), (std::vector<std::string>{"mp_02.WII"})) << "named as files are";
    // Name order here is byte order: "Graphics/" comes before "envs/" because G (71) sorts before
    // e (101). The names keep the case they have on the host.
    EXPECT_EQ(List(""), (std::vector<std::string>{"Graphics/", "envs/", "misc/", "top.bin"})) << "the root";
    EXPECT_EQ(List("top.bin"), (std::vector<std::string>{"(not opened)"})) << "a file is no folder";
    EXPECT_EQ(List("../"), (std::vector<std::string>{"(not opened)"}));

    tools::ScratchDisc outside;
    outside.WriteFile("secret.bin", std::string("secret"));
    // The link sits beside the three entries already listed, so a size of 3 shows it was left out.
    // Opening it by name fails too.
    fs::create_directory_symlink(outside.Path(), scratch_.HostPath("envs/folder_out"));
    EXPECT_EQ(List("envs").size(), 3u) << "a link out of the disc is not listed";
    EXPECT_EQ(List("envs/folder_out"), (std::vector<std::string>{"(not opened)"}));
    disc::SetFolder("");
    EXPECT_EQ(List("envs"), (std::vector<std::string>{"(not opened)"})) << "no disc";
}

}  // namespace disc_test_scope
}  // namespace
