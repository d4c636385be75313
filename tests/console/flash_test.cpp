/*
 * Tests the save store, which keeps its files in one host folder and answers with result codes.
 * The fixture gives each test a new scratch folder and resets the store before and after, since
 * faults, capacities and host-room answers set by a test are global. Tests drive the store through
 * its requests and then look at the host files directly, so a wrong answer and a wrong effect both
 * show. Failures come from two places: InjectFault fails a request outright, while InjectHostError
 * makes a host call under it fail and checks how the error is translated.
 */
#include "console/flash.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/boot.h"
#include "console/fatal.h"
#include "tools/lib/ScratchDisc.h"

namespace flash = console::flash;
namespace fs = std::filesystem;

namespace {
namespace flash_test_scope {

// A file that cannot be opened reads as an empty vector, so comparing with known bytes also
// catches a missing file.
std::vector<uint8_t> Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content and goes straight to the host, past the store's capacity checks,
// alignment rules and injected errors.
void Spit(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The index >> 8 term shifts the pattern by one every 256 bytes, since index * 7 alone repeats
// after 256: byte 0 is 0 and byte 256 is 1. The seed gives a test a different file of the same
// size.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<uint8_t>(index * 7 + seed + (index >> 8));
    }
    return bytes;
}

// Read and Write refuse a buffer that is not on a 32-byte boundary. The 256 bytes leave room
// behind the requests made here for checking that nothing beyond them is touched.
struct alignas(32) AlignedBlock {
    uint8_t bytes[256];
};

class ConsoleFlash : public testing::Test {
protected:
    void SetUp() override {
        // Several tests set limits, a host-room query or faults and do not undo them; they count
        // on this reset and the one in TearDown.
        flash::ResetForTests();
        flash::SetFolder(m_folder);
    }
    void TearDown() override { flash::ResetForTests(); }
    void CreateWith(const char* name, const std::vector<uint8_t>& bytes) {
        // Creating through the store makes the home folder as a side effect, which Spit needs. A
        // failed assertion here leaves only this helper, not the calling test.
        ASSERT_EQ(flash::Create(name, flash::kPermOwnerRead | flash::kPermOwnerWrite, 0), flash::kResultOk);
        Spit(fs::path(m_folder) / name, bytes);
    }

    tools::ScratchDisc m_scratch;  // removed with the fixture
    // The three members are initialised in the order they are declared, and each of the last two
    // is built from the one before it. Reordering them would read a member before it exists.
    std::string m_root = m_scratch.Path();
    std::string m_folder = m_root + "/home";  // made by the first Create
};

TEST_F(ConsoleFlash, NamesNeverLeaveTheHomeFolder) {
    struct Case {
        const char* label;
        const char* name;
    };
    const Case refused[] = {
        {"empty", ""},
        {"dot", "."},
        {"dot dot", ".."},
        {"parent path", "../x"},
        {"slash", "a/b"},
        {"backslash", "a\\b"},
        {"absolute", "/etc"},
        {"thirteen characters", "abcdefghijklm"},
        {"control character", "a\nb"},
    };
    for (const Case& test : refused) {
        flash::FileInfo info;
        EXPECT_EQ(flash::Create(test.name, flash::kPermOwnerRead, 0), flash::kResultInvalid) << test.label;
        EXPECT_EQ(flash::Open(test.name, &info, flash::kModeRead), flash::kResultInvalid) << test.label;
        EXPECT_EQ(flash::Delete(test.name), flash::kResultInvalid) << test.label;
        // ok.bin does not exist, yet the answer is invalid and not missing: both names are checked
        // before the store looks for either file.
        EXPECT_EQ(flash::Rename(test.name, "ok.bin"), flash::kResultInvalid) << test.label;
        EXPECT_EQ(flash::Rename("ok.bin", test.name), flash::kResultInvalid) << test.label;
    }
    EXPECT_EQ(flash::Create(nullptr, 0, 0), flash::kResultInvalid);
    // Twelve characters is the longest name taken; the thirteen in the table above are refused.
    EXPECT_EQ(flash::Create("twelve.chars", flash::kPermOwnerRead, 0), flash::kResultOk);
    EXPECT_TRUE(fs::exists(fs::path(m_folder) / "twelve.chars"));
    // Where "../x" would have landed if it had been followed out of the home folder.
    EXPECT_FALSE(fs::exists(fs::path(m_root) / "x"));
}

TEST_F(ConsoleFlash, LinksInTheFolderAreNeverFollowed) {
    ASSERT_EQ(flash::Create("real.bin", flash::kPermOwnerRead, 0), flash::kResultOk);
    const fs::path outside = fs::path(m_root) / "outside.bin";
    Spit(outside, Pattern(64));
    fs::create_symlink(outside, fs::path(m_folder) / "link.bin");

    flash::FileInfo info;
    // The link's target exists and is an ordinary file, so only the link itself can be the reason
    // for the refusal.
    EXPECT_EQ(flash::Open("link.bin", &info, flash::kModeReadWrite), flash::kResultAccess);
    // The name counts as taken although nothing is opened through it, so a create cannot write to
    // the link's target either.
    EXPECT_EQ(flash::Create("link.bin", 0, 0), flash::kResultExists);
    EXPECT_EQ(flash::Rename("link.bin", "moved.bin"), flash::kResultAccess) << "a link is never moved";
    EXPECT_EQ(flash::Rename("real.bin", "link.bin"), flash::kResultAccess) << "nor replaced";
    EXPECT_EQ(Slurp(outside), Pattern(64));
    EXPECT_TRUE(fs::is_symlink(fs::path(m_folder) / "link.bin"));
    // Deleting takes the link itself away, never what it names.
    EXPECT_EQ(flash::Delete("link.bin"), flash::kResultOk);
    // symlink_status looks at the link itself. A plain exists would follow it and answer for
    // outside.bin.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(m_folder) / "link.bin")));
    EXPECT_EQ(Slurp(outside), Pattern(64));
}

TEST_F(ConsoleFlash, CreateOpenDeleteResults) {
    flash::FileInfo info;
    EXPECT_EQ(flash::Open("missing.bin", &info, flash::kModeRead), flash::kResultNoExists);
    EXPECT_EQ(flash::Delete("missing.bin"), flash::kResultNoExists);
    EXPECT_EQ(flash::Rename("missing.bin", "file.bin"), flash::kResultNoExists);
    EXPECT_EQ(flash::Create("file.bin", flash::kPermOwnerRead, 0), flash::kResultOk);
    EXPECT_EQ(flash::Create("file.bin", flash::kPermOwnerRead, 0), flash::kResultExists);
    ASSERT_EQ(flash::Open("file.bin", &info, flash::kModeRead), flash::kResultOk);
    // Starts at a value the call must overwrite, so the 0 below is known to come from GetLength.
    uint32_t length = 99;
    EXPECT_EQ(flash::GetLength(&info, &length), flash::kResultOk);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(flash::Close(&info), flash::kResultOk);
    EXPECT_EQ(flash::Close(&info), flash::kResultInvalid) << "a closed record is not a file";
    EXPECT_EQ(flash::Delete("file.bin"), flash::kResultOk);
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / "file.bin"));
}

TEST_F(ConsoleFlash, ReadsMoveWholeBlocksAndNeedAlignment) {
    CreateWith("data.bin", Pattern(70));
    flash::FileInfo info;
    ASSERT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultOk);
    AlignedBlock block;
    // The fill marks bytes that the read has not touched; they are checked from 96 on, after the
    // padding.
    std::memset(block.bytes, 0xCD, sizeof block.bytes);

    // The refused requests must also leave the position alone: the 160-byte read further down
    // still gets all 70 bytes from the start of the file.
    EXPECT_EQ(flash::Read(&info, block.bytes + 1, 32), flash::kResultInvalid) << "unaligned buffer";
    EXPECT_EQ(flash::Read(&info, block.bytes, 33), flash::kResultInvalid) << "length not a multiple of 32";
    EXPECT_EQ(flash::Write(&info, block.bytes, 32), flash::kResultAccess) << "opened for reading";

    // 70 bytes in a 160-byte request: the file's bytes, then zeros to the end of the third block, and
    // nothing after it.
    ASSERT_EQ(flash::Read(&info, block.bytes, 160), 70);
    const std::vector<uint8_t> expected = Pattern(70);
    EXPECT_EQ(std::memcmp(block.bytes, expected.data(), 70), 0);
    // The result counts only the file's 70 bytes, but the buffer is changed up to 96, the next
    // multiple of 32. A caller needs room for the rounded length.
    for (size_t index = 70; index < 96; ++index) {
        EXPECT_EQ(block.bytes[index], 0) << index;
    }
    for (size_t index = 96; index < sizeof block.bytes; ++index) {
        EXPECT_EQ(block.bytes[index], 0xCD) << index;
    }
    EXPECT_EQ(flash::Read(&info, block.bytes, 32), 0) << "at the end";
    flash::Close(&info);
}

TEST_F(ConsoleFlash, WritesChangeOnlyTheirBytesAndSeeksStayInTheFile) {
    CreateWith("data.bin", Pattern(100));
    flash::FileInfo info;
    ASSERT_EQ(flash::Open("data.bin", &info, flash::kModeReadWrite), flash::kResultOk);
    // The end itself, 100, is a valid position, as the later seek to the end shows; 101 and -1 lie
    // outside and are refused.
    EXPECT_EQ(flash::Seek(&info, 101, flash::SeekOrigin::Begin), flash::kResultInvalid);
    EXPECT_EQ(flash::Seek(&info, -1, flash::SeekOrigin::Begin), flash::kResultInvalid);
    EXPECT_EQ(flash::Seek(&info, -10, flash::SeekOrigin::End), 90);
    // Counted from the 90 reached just before, which gives 95.
    EXPECT_EQ(flash::Seek(&info, 5, flash::SeekOrigin::Current), 95);
    EXPECT_EQ(flash::Seek(&info, 40, flash::SeekOrigin::Begin), 40);
    AlignedBlock block;
    std::memset(block.bytes, 0xAB, sizeof block.bytes);
    // Refused without moving the position: the next write still lands at 40.
    EXPECT_EQ(flash::Write(&info, block.bytes + 4, 8), flash::kResultInvalid) << "unaligned data";
    // A write, unlike a read, may have any length, here 10; only the buffer must be aligned. It
    // covers bytes 40 to 49.
    EXPECT_EQ(flash::Write(&info, block.bytes, 10), 10);
    EXPECT_EQ(flash::Seek(&info, 0, flash::SeekOrigin::End), 100);
    EXPECT_EQ(flash::Write(&info, block.bytes, 20), 20) << "writing on at the end extends the file";
    flash::Close(&info);

    // 100 original bytes with 10 replaced in the middle and 20 added at the end, 120 in all.
    // Comparing the whole file shows that no other byte moved.
    std::vector<uint8_t> expected = Pattern(100);
    std::fill(expected.begin() + 40, expected.begin() + 50, 0xAB);
    expected.insert(expected.end(), 20, 0xAB);
    EXPECT_EQ(Slurp(fs::path(m_folder) / "data.bin"), expected);
}

TEST_F(ConsoleFlash, CheckAnswersWhatASaveRunsShortOf) {
    CreateWith("a.bin", Pattern(flash::kBlockSize + 1));  // two blocks, one file
    flash::Capacity capacity;
    // With two blocks and one file in use, a request for 4 blocks reaches 6 and just fits the
    // system limit. Asking for 5 reaches 7 and passes only that one, while 9 reaches 11 and passes
    // the home limit of 10 too. For files, 2 more make 3, over the system's 2 but not the home's
    // 3, and 3 more make 4, over both.
    capacity.homeBlocks = 10;
    capacity.homeFiles = 3;
    capacity.systemBlocks = 6;
    capacity.systemFiles = 2;
    flash::SetCapacity(capacity);
    struct Case {
        const char* label;
        uint32_t blocks;
        uint32_t files;
        uint32_t answer;
    };
    const Case cases[] = {
        {"fits", 4, 1, 0},
        {"system blocks", 5, 1, flash::kCheckSystemBlocks},
        {"both block limits", 9, 1, flash::kCheckHomeBlocks | flash::kCheckSystemBlocks},
        {"system files", 1, 2, flash::kCheckSystemFiles},
        {"both file limits", 1, 3, flash::kCheckHomeFiles | flash::kCheckSystemFiles},
    };
    for (const Case& test : cases) {
        // No combination of shortages is expected to give this value, so an answer that was not
        // written shows. The call returns OK even when room is short; the shortage is only in the
        // answer bits.
        uint32_t answer = 0xFFFF;
        EXPECT_EQ(flash::Check(test.blocks, test.files, &answer), flash::kResultOk) << test.label;
        EXPECT_EQ(answer, test.answer) << test.label;
        uint32_t blocks = 0;
        uint32_t files = 0;
        // Gives back the amounts last asked for, not the answer to them.
        flash::GetLastCheck(&blocks, &files);
        EXPECT_EQ(blocks, test.blocks) << test.label;
        EXPECT_EQ(files, test.files) << test.label;
    }
}

TEST_F(ConsoleFlash, AFullStoreRefusesBlocksAndFiles) {
    flash::Capacity capacity;
    capacity.homeBlocks = 2;
    capacity.homeFiles = 1;
    flash::SetCapacity(capacity);
    // An empty file takes up the only file entry but no block, so both blocks are still there for
    // the writes below.
    ASSERT_EQ(flash::Create("one.bin", flash::kPermOwnerWrite, 0), flash::kResultOk);
    EXPECT_EQ(flash::Create("two.bin", flash::kPermOwnerWrite, 0), flash::kResultMaxFiles);

    flash::FileInfo info;
    ASSERT_EQ(flash::Open("one.bin", &info, flash::kModeWrite), flash::kResultOk);
    alignas(32) static uint8_t data[3 * flash::kBlockSize];
    // One byte over two blocks needs a third, and the write is refused as a whole instead of being
    // cut short. The position stays at 0, so the next write fits exactly and the file ends at two
    // blocks.
    EXPECT_EQ(flash::Write(&info, data, 2 * flash::kBlockSize + 1), flash::kResultMaxBlocks);
    EXPECT_EQ(flash::Write(&info, data, 2 * flash::kBlockSize), static_cast<int32_t>(2 * flash::kBlockSize));
    flash::Close(&info);
    EXPECT_EQ(fs::file_size(fs::path(m_folder) / "one.bin"), 2u * flash::kBlockSize);
}

TEST_F(ConsoleFlash, InjectedFaultsFailTheNextRequestsOfTheirKind) {
    CreateWith("data.bin", Pattern(32));
    // The two faults are counted separately. Both opens use up the fault meant for opens, so the
    // one for any operation is still waiting when Delete comes. After that both are spent and the
    // third open succeeds.
    flash::InjectFault(flash::Operation::Open, flash::kResultCorrupt, 2);
    flash::InjectFault(flash::Operation::Any, flash::kResultBusy);
    flash::FileInfo info;
    EXPECT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultCorrupt);
    EXPECT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultCorrupt);
    EXPECT_EQ(flash::Delete("data.bin"), flash::kResultBusy);
    EXPECT_TRUE(fs::exists(fs::path(m_folder) / "data.bin")) << "a failed request touches nothing";
    EXPECT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultOk);
    flash::Close(&info);
}

// An open or a read can fail as the host disk reports it, after the calls of its kind that pass first: the
// request then says what the host's error means (EIO: the host refused; ENOENT: no such file).
TEST_F(ConsoleFlash, AnOpenOrAReadFailsAsTheHostReportsIt) {
    CreateWith("data.bin", Pattern(64, 1));
    // Lets one host open pass and fails the one after it, while the read error below hits the
    // first read.
    flash::InjectHostError(flash::HostCall::Open, EIO, 1, 1);
    flash::InjectHostError(flash::HostCall::Read, EIO);
    flash::FileInfo info;
    ASSERT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultOk) << "the first open passes";
    AlignedBlock block;
    std::memset(block.bytes, 0xEE, sizeof block.bytes);
    EXPECT_EQ(flash::Read(&info, block.bytes, 64), flash::kResultUnknown);
    EXPECT_EQ(block.bytes[0], 0xEE) << "a failed read delivers nothing";
    // Gets all 64 bytes, so the failed read did not move the position, and the injected error was
    // used up by one call.
    EXPECT_EQ(flash::Read(&info, block.bytes, 64), 64);
    flash::Close(&info);
    EXPECT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultUnknown) << "the second fails";
    // A failed open must leave no descriptor number in the record, or a later use could reach some
    // other open file.
    EXPECT_EQ(info.hostDescriptor, -1);
    // The file is there the whole time; the answer follows the host's error and not a look at the
    // folder.
    flash::InjectHostError(flash::HostCall::Open, ENOENT);
    EXPECT_EQ(flash::Open("data.bin", &info, flash::kModeWrite), flash::kResultNoExists);
    ASSERT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultOk);
    flash::Close(&info);
}

// Records what the asynchronous callbacks saw, in order.
std::vector<int32_t> g_results;
// Atomic so the count can be read while requests are still pending. The vector beside it is not,
// and is read only after WaitUntilIdle has returned true.
std::atomic<int> g_completed{0};
void Record(int32_t result, flash::CommandBlock*) {
    g_results.push_back(result);
    ++g_completed;
}

TEST_F(ConsoleFlash, AsynchronousRequestsCompleteInOrderThroughTheirCallbacks) {
    g_results.clear();
    g_completed = 0;
    flash::CommandBlock block;
    flash::FileInfo info;
    alignas(32) static uint8_t data[64];
    std::memset(data, 0x5A, sizeof data);

    // Holding the queue first makes sure that nothing runs while the five requests are lined up,
    // so the checks before the release do not depend on timing.
    flash::HoldAsync(true);
    ASSERT_EQ(flash::CreateAsync("async.bin", flash::kPermOwnerWrite, 0, Record, &block), flash::kResultOk);
    // Accepted although async.bin does not exist yet: OK here only means queued, and the create
    // ahead of it will have run by then. The record, the data and the command block must stay
    // alive until the requests complete.
    ASSERT_EQ(flash::OpenAsync("async.bin", &info, flash::kModeReadWrite, Record, &block), flash::kResultOk);
    ASSERT_EQ(flash::WriteAsync(&info, data, 40, Record, &block), flash::kResultOk);
    ASSERT_EQ(flash::GetLengthAsync(&info, Record, &block), flash::kResultOk);
    ASSERT_EQ(flash::CloseAsync(&info, Record, &block), flash::kResultOk);
    // Refused at once for want of a callback, and not queued: the results further down hold five
    // entries, not six.
    EXPECT_EQ(flash::OpenAsync("x", &info, flash::kModeRead, nullptr, &block), flash::kResultInvalid);
    // Answers false instead of waiting for requests that cannot finish while they are held.
    EXPECT_FALSE(flash::WaitUntilIdle()) << "held requests do not run";
    EXPECT_EQ(g_completed.load(), 0);
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / "async.bin"));

    flash::HoldAsync(false);
    ASSERT_TRUE(flash::WaitUntilIdle());
    // A callback receives what the direct call would return, so the write reports 40 and the
    // others OK.
    EXPECT_EQ(g_results, (std::vector<int32_t>{flash::kResultOk, flash::kResultOk, 40, flash::kResultOk,
                                               flash::kResultOk}));
    // The length request puts its value into the command block; its callback result says only that
    // it succeeded.
    EXPECT_EQ(block.length, 40u);
    EXPECT_EQ(Slurp(fs::path(m_folder) / "async.bin"), std::vector<uint8_t>(40, 0x5A));
}

TEST_F(ConsoleFlash, InitBannerLaysOutItsFields) {
    // Filled with a value other than zero, so the zeros in the text fields and the untouched image
    // bytes can both be proven.
    std::vector<uint8_t> banner(flash::kBannerSize, 0xEE);
    const std::u16string longTitle(40, u'T');
    flash::InitBanner(banner.data(), 0x10, u"Sa\u00E9", longTitle.c_str());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(banner.data()), 4), "TBN1");
    // Multi-byte fields are stored with the high byte first, so the small flag value lands in the
    // last of four bytes, and the icon speed in the second of two.
    EXPECT_EQ(banner[flash::kBannerFlagsOffset + 3], 0x10);
    EXPECT_EQ(banner[flash::kBannerIconSpeedOffset + 1], flash::kBannerIconSpeedNormal);
    // Two bytes per character, high byte first, then a zero character as the end mark.
    const uint8_t title[] = {0, 'S', 0, 'a', 0, 0xE9, 0, 0};
    EXPECT_EQ(std::memcmp(banner.data() + flash::kBannerTitleOffset, title, sizeof title), 0);
    // A long subtitle keeps its terminator: 31 characters and a zero.
    const uint8_t* subtitle = banner.data() + flash::kBannerSubtitleOffset;
    // The field holds 32 characters in 64 bytes. The 31st fills bytes 60 and 61, and the
    // terminator bytes 62 and 63, so 9 of the 40 characters are dropped.
    EXPECT_EQ(subtitle[61], 'T');
    EXPECT_EQ(subtitle[62], 0);
    EXPECT_EQ(subtitle[63], 0);
    EXPECT_EQ(banner[flash::kBannerImageOffset], 0xEE) << "images are left alone";
    EXPECT_EQ(flash::kBannerSizeOneIcon, 29344u);
}

TEST_F(ConsoleFlash, TheDefaultFolderFollowsTheBootOptionThenTheUsersDataFolder) {
    // Takes away the folder the fixture chose; with it set, the default would not be used.
    flash::SetFolder("");
    const std::string savedOption = console::GetBootOptions().saveFolder;
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied because the text getenv points to may change or go away once setenv or unsetenv is
    // called. Later only the null test of the old pointer is used.
    const std::string xdgCopy = savedXdg != nullptr ? savedXdg : "";

    // The option is tried while it competes with the environment; it is cleared afterwards to let
    // the next choice through.
    console::MutableBootOptions().saveFolder = "/tmp/chosen";
    EXPECT_EQ(flash::GetFolder(), "/tmp/chosen");
    console::MutableBootOptions().saveFolder.clear();
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(flash::GetFolder(), "/tmp/xdg/tolvo-skirmer");
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Without a home folder in the environment there is no expected path to compare with, so this
    // step is skipped.
    if (home != nullptr && home[0] != '\0') {
        EXPECT_EQ(flash::GetFolder(), std::string(home) + "/.local/share/tolvo-skirmer");
    }

    console::MutableBootOptions().saveFolder = savedOption;
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (savedXdg != nullptr) {
        setenv("XDG_DATA_HOME", xdgCopy.c_str(), 1);
    }
}

// ---- The host under the store -----------------------------------------------------------------------------

// The host disk's answer the stand-in sees while a test stands in for a full disk.
flash::HostRoom g_hostRoom;
// The query is a plain function without a context argument, so the row under test is passed to it
// through the global.
bool ReportHostRoom(const std::string& /*folder*/, flash::HostRoom* room) {
    *room = g_hostRoom;
    return true;
}

// A nearly full host disk or one without a free file entry is a full store: the room check says so,
// and a request that would need the missing room is refused before it changes anything.
TEST_F(ConsoleFlash, TheHostDisksFreeRoomLimitsTheStore) {
    CreateWith("live.bin", Pattern(32384));  // two blocks already held
    struct Case {
        const char* label;
        flash::HostRoom room;
        uint32_t checkAnswer;  // for one more two-block file
        int32_t create;
        int32_t grow;  // a new file written with two blocks
        bool rewriteFits;  // the live file's own blocks rewritten
    };
    // A room is free bytes, then free file entries. One byte less than two blocks still lets a
    // file be created, since an empty one needs no block, and stops only the write. With no file
    // entry the create fails, so the grow column then holds what opening the missing file answers.
    const Case cases[] = {
        {"room enough", {1u << 20, 100}, 0, flash::kResultOk, 32384, true},
        {"under two blocks free", {2 * flash::kBlockSize - 1, 100}, flash::kCheckSystemBlocks, flash::kResultOk,
         flash::kResultMaxBlocks, true},
        {"no free file entry", {1u << 20, 0}, flash::kCheckSystemFiles, flash::kResultMaxFiles, flash::kResultNoExists,
         true},
        {"nothing free", {0, 0}, flash::kCheckSystemBlocks | flash::kCheckSystemFiles, flash::kResultMaxFiles,
         flash::kResultNoExists, true},
    };
    flash::SetHostRoomQuery(ReportHostRoom);
    alignas(32) static uint8_t data[32384];
    for (const Case& test : cases) {
        g_hostRoom = test.room;
        uint32_t answer = 0xFFFF;
        EXPECT_EQ(flash::Check(2, 1, &answer), flash::kResultOk) << test.label;
        EXPECT_EQ(answer, test.checkAnswer) << test.label;

        EXPECT_EQ(flash::Create("copy.bin", flash::kPermOwnerWrite, 0), test.create) << test.label;
        flash::FileInfo info;
        // Opened whether or not the create worked: a refused create must not have left a file
        // behind, which shows as a missing file here.
        const int32_t opened = flash::Open("copy.bin", &info, flash::kModeWrite);
        if (opened == flash::kResultOk) {
            EXPECT_EQ(flash::Write(&info, data, sizeof data), test.grow) << test.label;
            EXPECT_EQ(flash::Close(&info), flash::kResultOk) << test.label;
            EXPECT_EQ(fs::file_size(fs::path(m_folder) / "copy.bin"), test.grow > 0 ? 32384u : 0u)
                << test.label << ": a refused write changes nothing";
            // Removes the copy so that the next row's create meets a free name and the blocks held
            // are the same for each row.
            EXPECT_EQ(flash::Delete("copy.bin"), flash::kResultOk);
        } else {
            EXPECT_EQ(opened, test.grow) << test.label;
        }

        ASSERT_EQ(flash::Open("live.bin", &info, flash::kModeWrite), flash::kResultOk) << test.label;
        // Writing 32384 bytes over the same 32384 needs no new block, so it passes even with
        // nothing free. That is what lets a game save into its existing file on a full disk.
        EXPECT_EQ(flash::Write(&info, data, sizeof data) == 32384, test.rewriteFits) << test.label;
        EXPECT_EQ(flash::Close(&info), flash::kResultOk) << test.label;
    }
}

// A failing host disk reports itself at the close, when the file is forced to the disk, or at the
// folder's sync after a rename. Either request was carried out (the file closed with its bytes in it, the
// name moved) and says so apart from one that was not: it is not committed.
TEST_F(ConsoleFlash, AFailedSyncOrCloseIsReportedAsNotCommitted) {
    CreateWith("data.bin", Pattern(64));
    struct Case {
        const char* label;
        flash::HostCall call;
        int error;
    };
    const Case cases[] = {
        {"EIO at the close", flash::HostCall::Close, EIO},
        {"EIO at the sync", flash::HostCall::Sync, EIO},
        {"no room found at the sync", flash::HostCall::Sync, ENOSPC},
    };
    alignas(32) static uint8_t written[32];
    std::memset(written, 0x5A, sizeof written);
    for (const Case& test : cases) {
        flash::InjectHostError(test.call, test.error);
        // A file only read neither syncs nor reports a close error: the fault waits for a written one.
        flash::FileInfo info;
        // This close must not use up the injected error, or the close of the written file below
        // would succeed and fail the test.
        ASSERT_EQ(flash::Open("data.bin", &info, flash::kModeRead), flash::kResultOk);
        EXPECT_EQ(flash::Close(&info), flash::kResultOk) << test.label;
        ASSERT_EQ(flash::Open("data.bin", &info, flash::kModeReadWrite), flash::kResultOk);
        ASSERT_EQ(flash::Write(&info, written, sizeof written), 32);
        // Kept because Close sets the record's own copy to -1, and the check below needs the
        // number.
        const int descriptor = info.hostDescriptor;
        EXPECT_EQ(flash::Close(&info), flash::kResultNotCommitted) << test.label;
        EXPECT_EQ(info.hostDescriptor, -1) << test.label;
        // F_GETFD fails on a number that is not open. It is asked right after the close, before
        // another open could take the same number.
        EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << test.label << ": the host descriptor is closed";
        EXPECT_EQ(Slurp(fs::path(m_folder) / "data.bin")[0], 0x5A) << test.label << ": the bytes are in the file";
    }
    // A fault can let calls of its kind pass first.
    flash::InjectHostError(flash::HostCall::Close, EIO, 1, 1);
    for (const int32_t result : {flash::kResultOk, flash::kResultNotCommitted, flash::kResultOk}) {
        flash::FileInfo info;
        // No Write is called in this loop: opening for writing is enough for the close to meet the
        // injected error.
        ASSERT_EQ(flash::Open("data.bin", &info, flash::kModeWrite), flash::kResultOk);
        EXPECT_EQ(flash::Close(&info), result);
    }
    // The rename happens; that it is not known to be on the disk is reported as such. A rename that is
    // not made is not.
    flash::InjectHostError(flash::HostCall::Sync, EIO);
    EXPECT_EQ(flash::Rename("data.bin", "moved.bin"), flash::kResultNotCommitted);
    EXPECT_TRUE(fs::exists(fs::path(m_folder) / "moved.bin"));
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / "data.bin"));
    // This rename fails because data.bin has already moved, so no sync is made and the error stays
    // pending. The next rename, which does move the file, is the one that meets it.
    flash::InjectHostError(flash::HostCall::Sync, EIO);
    EXPECT_EQ(flash::Rename("data.bin", "moved.bin"), flash::kResultNoExists);
    EXPECT_EQ(flash::Rename("moved.bin", "data.bin"), flash::kResultNotCommitted) << "the failed rename synced nothing";
    EXPECT_EQ(flash::Rename("data.bin", "moved.bin"), flash::kResultOk);
}

// Only a regular file is opened: a pipe under a file's name neither holds the opener (nobody writes
// to it) nor is taken for a file, and neither is a folder.
TEST_F(ConsoleFlash, APipeOrAFolderUnderTheNameIsRefusedWithoutWaiting) {
    // Made by hand because no file has been created through the store yet, and mkfifo needs the
    // folder to exist.
    fs::create_directories(m_folder);
    ASSERT_EQ(mkfifo((fs::path(m_folder) / "pipe.bin").c_str(), 0600), 0);
    fs::create_directories(fs::path(m_folder) / "folder.bin");
    // Gives this folder content, so that Delete can be seen to spare a full folder and clear the
    // empty one.
    Spit(fs::path(m_folder) / "folder.bin" / "kept", Pattern(8));
    fs::create_directories(fs::path(m_folder) / "empty.bin");
    for (const char* name : {"pipe.bin", "folder.bin", "empty.bin"}) {
        // Opening a pipe blocks differently for reading and for writing on the host, so each mode
        // is tried; a store that waited would hang here.
        for (const uint8_t mode : {flash::kModeRead, flash::kModeWrite, flash::kModeReadWrite}) {
            flash::FileInfo info;
            EXPECT_EQ(flash::Open(name, &info, mode), flash::kResultAccess) << name << " mode " << int{mode};
            EXPECT_EQ(info.hostDescriptor, -1);
        }
        // The names are still taken, so a create is refused although none of the three can be
        // opened.
        EXPECT_EQ(flash::Create(name, flash::kPermOwnerWrite, 0), flash::kResultExists) << name;
    }
    // Deleting clears an empty folder, a leftover with nothing in it, and nothing else of these.
    EXPECT_EQ(flash::Delete("pipe.bin"), flash::kResultAccess);
    EXPECT_EQ(flash::Delete("folder.bin"), flash::kResultAccess);
    EXPECT_EQ(Slurp(fs::path(m_folder) / "folder.bin" / "kept"), Pattern(8));
    EXPECT_EQ(flash::Delete("empty.bin"), flash::kResultOk);
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / "empty.bin"));
    EXPECT_TRUE(fs::is_fifo(fs::path(m_folder) / "pipe.bin"));
    uint32_t answer = 0xFFFF;
    flash::Capacity capacity;
    // The pipe and the full folder are still there. If either counted, one more file would make
    // two, over this limit, and the answer would not be 0.
    capacity.homeFiles = 1;
    flash::SetCapacity(capacity);
    EXPECT_EQ(flash::Check(1, 1, &answer), flash::kResultOk);
    EXPECT_EQ(answer, 0u) << "neither counts as a file of the store";
}

// Under a file-size limit the host would end the program with a signal at the write that passes it;
// the store refuses that write whole, as a full memory, and its room check says so first. Run in a
// child, which takes the limit (and the signal's default action) with it.
TEST_F(ConsoleFlash, AWritePastTheFileSizeLimitIsAFullStoreNotASignal) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The fast style forks at the statement, so the child sees this fixture's folder. The
    // threadsafe style would start the test afresh in a new process with a scratch folder of its
    // own.
    GTEST_FLAG_SET(death_test_style, "fast");  // the child works in this test's folder and leaves it to it
    const auto writeUnderTheLimit = [] {
        struct rlimit limit {};
        // Lies between one block and two, so a one-block file fits under the limit and a two-block
        // file does not.
        limit.rlim_cur = 20000;
        limit.rlim_max = 20000;
        // The default action ends the process, so a write that reached the host past the limit
        // would show as death by signal and not as an exit code.
        std::signal(SIGXFSZ, SIG_DFL);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            // Failures in the child are told apart by exit code, one number for each step, as a
            // gtest expectation there would not reach the parent. _exit also skips the
            // destructors, so the child does not remove the folder.
            _exit(10);
        }
        uint32_t answer = 0;
        if (flash::Check(2, 1, &answer) != flash::kResultOk || answer != flash::kCheckSystemBlocks) {
            _exit(11);
        }
        if (flash::Check(1, 1, &answer) != flash::kResultOk || answer != 0) {
            _exit(12);
        }
        // The limit holds for each file: two files of a block each fit under it, though their sum does not.
        if (flash::Check(2, 2, &answer) != flash::kResultOk || answer != 0) {
            _exit(17);
        }
        alignas(32) static uint8_t data[32384];
        flash::FileInfo info;
        if (flash::Create("big.bin", flash::kPermOwnerWrite, 0) != flash::kResultOk ||
            flash::Open("big.bin", &info, flash::kModeWrite) != flash::kResultOk) {
            _exit(13);
        }
        // 32384 bytes would pass the limit of 20000. None of them may be written, which the next
        // step relies on.
        if (flash::Write(&info, data, sizeof data) != flash::kResultMaxBlocks) {
            _exit(14);
        }
        // Ending exactly at 20000 is allowed, and it works only if the refused write left the
        // position at 0. Another 32 bytes would end at 20032 and are refused.
        if (flash::Write(&info, data, 20000) != 20000 || flash::Write(&info, data, 32) != flash::kResultMaxBlocks) {
            _exit(15);
        }
        if (flash::Close(&info) != flash::kResultOk) {
            _exit(16);
        }
        _exit(0);
    };
    EXPECT_EXIT(writeUnderTheLimit(), testing::ExitedWithCode(0), "");
    // The style is a flag of the whole test program, so the earlier value is put back for what
    // runs later.
    GTEST_FLAG_SET(death_test_style, style);
}

// The start-up probe reports the host's error, and leaves nothing behind.
TEST_F(ConsoleFlash, TheFolderProbeReportsTheHostsError) {
    fs::create_directories(m_folder);
    // Zero means the folder can be written; otherwise the host's error number comes back
    // untranslated, so that start-up can tell a full disk from a read-only one.
    EXPECT_EQ(flash::ProbeFolder(), 0);
    EXPECT_TRUE(fs::is_empty(m_folder));
    for (const int error : {ENOSPC, EDQUOT, EROFS}) {
        flash::InjectHostError(flash::HostCall::Create, error);
        EXPECT_EQ(flash::ProbeFolder(), error);
    }
    flash::InjectHostError(flash::HostCall::Create, ENOSPC);
    // The same host error gives a different answer here than in the probe: Create translates it
    // into a result of the store.
    EXPECT_EQ(flash::Create("new.bin", flash::kPermOwnerWrite, 0), flash::kResultMaxFiles)
        << "a host out of room at a create is out of file entries";
}

TEST(ConsoleFatal, ShowsTheMessageAndStops) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The text is matched against the child's error output, and the exit status must be the fatal
    // one, so a crash or a normal return would fail the test.
    EXPECT_EXIT(console::os::Fatal(0xFFFFFF00u, 0x000000FFu, "The memory is damaged."),
                testing::ExitedWithCode(console::os::kFatalExitStatus), "The memory is damaged\\.");
}

}  // namespace flash_test_scope
}  // namespace
