/*
 * Runs the game's save-file layer against a host folder that plays the console's flash memory, and
 * checks both what the calls answer and which bytes they leave behind. The fixture points the
 * flash library and the disc at two scratch folders; tests place files there directly, call
 * Tavik_Wii_NAND and read the result back from the host. Failures come from injected faults and
 * host errors, a limited capacity or a scripted drive status. Asynchronous requests can be held so
 * that the busy state is visible; after their release a test must wait for idle before it looks at
 * the outcome. State and callbacks are shared statics, so the fixture resets them around each
 * test.
 */
#include "engine/platform/Tavik_Wii_NAND.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/flash.h"
#include "console/os.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/platform/Tavik_GX.h"
#include "tools/lib/ScratchDisc.h"

namespace flash = console::flash;
namespace fs = std::filesystem;

namespace {
namespace Tavik_Wii_NAND_test_scope {

// The profile file is its two tables one after the other: 6400 + 25984 = 32384 bytes. The record
// table holds 32 records of 812 bytes.
constexpr uint32_t kProfileFileSize = 32384;
constexpr uint32_t kHeaderTableSize = 6400;
constexpr uint32_t kRecordTableSize = 25984;

// A file that cannot be opened gives an empty vector, so a comparison with expected contents fails
// normally instead of throwing.
std::vector<uint8_t> Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the folders on the way and replaces any earlier contents, so a test can lay out nested
// paths in one call.
void Spit(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Test data in which misplaced bytes show. The step of 13 repeats after 256 bytes, and index >> 9
// adds one more for each 512 bytes, so with seed 0 byte 0 is 0 and byte 512 is 1. Two seeds that
// differ give data that differs at every position.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<uint8_t>(index * 13 + seed + (index >> 9));
    }
    return bytes;
}

// Stores the most significant byte first, the console's byte order: 0x0020AF30 becomes 00 20 AF
// 30. The vector must already reach to offset + 4.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    bytes[offset] = static_cast<uint8_t>(value >> 24);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 16);
    bytes[offset + 2] = static_cast<uint8_t>(value >> 8);
    bytes[offset + 3] = static_cast<uint8_t>(value);
}

// A texture palette file with one image whose texels are `texels`.
std::vector<uint8_t> TexturePalette(const std::vector<uint8_t>& texels, uint32_t version = 0x0020AF30) {
    // The texels start here, behind the tables, and run to the end of the file, so the file is 64
    // bytes longer than its texels. Tests rely on this to make an image that is one byte too
    // short.
    constexpr size_t kTexelOffset = 64;
    std::vector<uint8_t> file(kTexelOffset + texels.size(), 0);
    PutU32(file, 0, version);
    PutU32(file, 4, 1);   // one image
    PutU32(file, 8, 12);  // image table
    PutU32(file, 12, 20); // image header; no palette
    // Two 16-bit fields in one word, 64 and then 192, stored as 00 40 00 C0.
    PutU32(file, 20, (64u << 16) | 192u);
    PutU32(file, 24, 5);  // texel format
    PutU32(file, 28, kTexelOffset);
    if (!texels.empty()) {  // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(file.data() + kTexelOffset, texels.data(), texels.size());
    }
    return file;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// A caller's buffer with guard bytes around the part it hands over, at a chosen alignment.
class GuardedBuffer {
public:
    static constexpr uint8_t kGuard = 0xCD;
    // The least number of guard bytes in front of the part handed over. The storage also has 32
    // bytes to spare, for moving the start to an alignment boundary.
    static constexpr size_t kSlack = 64;
    GuardedBuffer(size_t size, size_t misalignment) : m_storage(size + 2 * kSlack + 32, kGuard), m_size(size) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(m_storage.data()) + kSlack;
        // Rounds up to a multiple of 32 and then steps off it by the chosen amount: a base of 80
        // with a misalignment of 5 gives 96 + 5 = 101. Rounding uses up at most 31 bytes, so with
        // the offsets used here, up to 8, at least 57 guard bytes remain behind the buffer.
        m_start = reinterpret_cast<uint8_t*>((base + 31) / 32 * 32 + misalignment);
    }
    uint8_t* Data() { return m_start; }
    // Looks at all storage before the start and after the last byte handed over, so writes on
    // either side are noticed. Bytes inside the buffer are not its concern.
    bool GuardsIntact() const {
        for (const uint8_t* byte = m_storage.data(); byte < m_start; ++byte) {
            if (*byte != kGuard) {
                return false;
            }
        }
        for (const uint8_t* byte = m_start + m_size; byte < m_storage.data() + m_storage.size(); ++byte) {
            if (*byte != kGuard) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<uint8_t> m_storage;
    size_t m_size;
    uint8_t* m_start;
};

// The results passed to the corrupt callback, in order. Tests compare the whole list, so a
// callback too many fails just like one too few.
std::vector<int32_t> g_corruptResults;
void RecordCorrupt(int32_t result) { g_corruptResults.push_back(result); }

// Gives each test an empty flash folder and an empty disc folder of its own, and a save layer in
// the idle state whose corrupt callback records into g_corruptResults.
class TavikWiiNAND : public testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test set in the flash library. It comes before SetFolder because
        // a reset also loses the folder.
        flash::ResetForTests();
        fs::create_directories(m_home);
        fs::create_directories(m_disc);
        flash::SetFolder(m_home);
        // The disc library stays up for the whole process, so only the first test initialises it.
        if (!console::disc::IsInitialised()) {
            console::disc::Init();
        }
        console::disc::ClearDriveStatusScript();
        console::disc::SetFolder(m_disc);
        Tavik_FileAccess::Initialise();  // the banner's images are read through it
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
        // Installed before the test makes any request, so no report of damage can be lost.
        Tavik_Wii_NAND::s_pfnNANDCorruptCallback = RecordCorrupt;
        g_corruptResults.clear();
    }
    void TearDown() override {
        // The flash library is reset first, before the file layer and the state it works with are
        // taken down.
        flash::ResetForTests();
        Tavik_FileAccess::Shutdown();
        console::disc::ClearDriveStatusScript();
        console::disc::SetFolder("");
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
        Tavik_Wii_NAND::s_pfnNANDCorruptCallback = nullptr;
    }
    fs::path Home(const char* name) const { return fs::path(m_home) / name; }
    // The two names match the disc paths that WriteTheGamesBanner passes, which start at the root
    // of this folder.
    void PutDiscImages(const std::vector<uint8_t>& banner, const std::vector<uint8_t>& icon) {
        Spit(fs::path(m_disc) / "graphics" / "nand_banner.tpl", banner);
        Spit(fs::path(m_disc) / "graphics" / "nand_icon.tpl", icon);
    }
    // Writes the banner with fixed titles, so that tests can compare whole files between calls. It
    // returns the answer of WriteBanner, which in the asynchronous form means only that the
    // request has started.
    bool WriteTheGamesBanner(bool asynchronous = false) {
        return Tavik_Wii_NAND::WriteBanner(u"Tolvo Skirmer", u"Profiles", "/graphics/nand_banner.tpl",
                                           "/graphics/nand_icon.tpl", asynchronous);
    }

    // Must stay in front of the two paths: members are initialised in the order of their
    // declaration, and both paths are built from this one.
    tools::ScratchDisc m_scratch;  // removed with the fixture
    std::string m_home = m_scratch.Path() + "/home";
    std::string m_disc = m_scratch.Path() + "/disc";
};

// ---- Synchronous reads ---------------------------------------------------------------------------------

struct ReadCase {
    const char* label;
    uint32_t fileSize;
    uint32_t offset;
    uint32_t size;
    // How many bytes the caller's buffer lies past a 32-byte boundary; 0 is an aligned buffer.
    size_t misalignment;
};

void PrintTo(const ReadCase& test, std::ostream* out) { *out << test.label; }

class TavikWiiNANDRead : public TavikWiiNAND, public testing::WithParamInterface<ReadCase> {};

TEST_P(TavikWiiNANDRead, DeliversExactlyTheRequestedBytesAndNothingPastThem) {
    const ReadCase& test = GetParam();
    const std::vector<uint8_t> file = Pattern(test.fileSize, 3);
    Spit(Home("data.bin"), file);
    // The read stops at the end of the file: 200 bytes asked for at offset 40 of a 100-byte file
    // deliver 60, and an offset of 100 delivers none. The subtraction is unsigned, so a row's
    // offset must not be larger than its file.
    const uint32_t delivered = std::min(test.size, test.fileSize - test.offset);
    GuardedBuffer buffer(test.size, test.misalignment);
    // The filler differs from the guard value, so untouched bytes inside the buffer can be told
    // from those around it.
    std::memset(buffer.Data(), 0x77, test.size);

    // A read that delivers less than was asked for, or even nothing, still counts as a success.
    ASSERT_TRUE(Tavik_Wii_NAND::ReadFile("data.bin", buffer.Data(), test.size, false, test.offset));
    if (delivered > 0) {  // an empty file's vector has no data pointer to compare against
        EXPECT_EQ(std::memcmp(buffer.Data(), file.data() + test.offset, delivered), 0);
    }
    for (uint32_t index = delivered; index < test.size; ++index) {
        ASSERT_EQ(buffer.Data()[index], 0x77) << "past the file's end, byte " << index;
    }
    EXPECT_TRUE(buffer.GuardsIntact()) << "the read wrote outside the caller's buffer";
    EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_IDLE) << "synchronous reads keep the state";
}

// The first rows read as the profile code lays out its file; record 5, for instance, starts at
// 6400 + 812 * 5 = 10460. The others go for the edges: odd sizes, unaligned buffers, a read that
// stops 4 bytes before the end (7 + 39990 of 40001), and files or remainders of no length.
INSTANTIATE_TEST_SUITE_P(
    Cases, TavikWiiNANDRead,
    testing::Values(
        ReadCase{"ProfileHeaders", kProfileFileSize, 0, kHeaderTableSize, 0},
        ReadCase{"ProfileRecords", kProfileFileSize, kHeaderTableSize, kRecordTableSize, 0},
        ReadCase{"ProfileRecordsUnaligned", kProfileFileSize, kHeaderTableSize, kRecordTableSize, 4},
        ReadCase{"OneProfileRecord", kProfileFileSize, kHeaderTableSize + 812 * 5, 812, 0},
        ReadCase{"TailShorterThanABlock", 1000, 990, 10, 0},
        ReadCase{"OddCountToTheEnd", 40001, 0, 40001, 0},
        ReadCase{"OddCountUnalignedAcrossPieces", 40001, 7, 39990, 8},
        ReadCase{"BufferLargerThanTheRest", 100, 40, 200, 0},
        ReadCase{"OffsetAtTheEnd", 100, 100, 32, 0},
        ReadCase{"EmptyFile", 0, 0, 64, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// An offset of 51 in a 50-byte file is an error, whereas an offset exactly at the end is a read of
// nothing. A name that climbs out of the home folder is refused as well, and a failed read leaves
// the buffer as it was.
TEST_F(TavikWiiNAND, ReadsFailOnMissingFilesAndOffsetsPastTheEnd) {
    uint8_t buffer[64];
    std::memset(buffer, 0x11, sizeof buffer);
    EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("profiles.bin", buffer, sizeof buffer));
    EXPECT_EQ(Tavik_Wii_NAND::GetFileSize("profiles.bin"), -1);
    Spit(Home("data.bin"), Pattern(50));
    EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("data.bin", buffer, sizeof buffer, false, 51));
    EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("../data.bin", buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(Tavik_Wii_NAND::GetFileSize("data.bin"), 50);
}

// A size and a read tell a file that is not there from one that is there and cannot be opened, measured
// or read now; the plain forms answer -1 and false for both.
TEST_F(TavikWiiNAND, SizesAndReadsTellAMissingFileFromOneThatCannotBeRead) {
    using Outcome = Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome;
    constexpr Outcome kDone = Tavik_Wii_NAND::eNAND_OUTCOME_DONE;
    constexpr Outcome kMissing = Tavik_Wii_NAND::eNAND_OUTCOME_MISSING;
    constexpr Outcome kNotDone = Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE;
    const std::vector<uint8_t> file = Pattern(100, 4);
    Spit(Home("data.bin"), file);
    fs::create_directories(Home("folder.bin"));
    // Opening a pipe for reading normally waits until somebody writes to it, so a layer that
    // simply opened this name would hang the test.
    ASSERT_EQ(mkfifo(Home("pipe.bin").c_str(), 0600), 0);
    Spit(Home("../outside.bin"), file);
    // The link leads out of the home folder to a perfectly readable file, so a refusal can only
    // come from its being a link.
    fs::create_symlink(Home("../outside.bin"), Home("link.bin"));
    struct Case {
        const char* label;
        const char* name;
        flash::HostCall call;
        int error;  // 0: nothing fails
        Outcome size;
        Outcome read;
    };
    // The outcome depends on where the failure happens: an error at the read leaves the size
    // known, while an error at the open leaves neither. Only the name that does not exist counts
    // as missing; a pipe, a folder or a link is there but cannot be used.
    const Case cases[] = {
        {"a file", "data.bin", flash::HostCall::Open, 0, kDone, kDone},
        {"no file", "none.bin", flash::HostCall::Open, 0, kMissing, kMissing},
        {"EIO at the open", "data.bin", flash::HostCall::Open, EIO, kNotDone, kNotDone},
        {"EIO at the read", "data.bin", flash::HostCall::Read, EIO, kDone, kNotDone},
        {"a pipe", "pipe.bin", flash::HostCall::Open, 0, kNotDone, kNotDone},
        {"a folder", "folder.bin", flash::HostCall::Open, 0, kNotDone, kNotDone},
        {"a link", "link.bin", flash::HostCall::Open, 0, kNotDone, kNotDone},
    };
    for (const Case& test : cases) {
        // Each request meets the failure afresh.
        const auto failing = [&] {
            // The reset also drops the folder, so it must be set again before the next request.
            flash::ResetForTests();
            flash::SetFolder(m_home);
            flash::InjectHostError(test.call, test.error);
        };
        const int32_t expectedSize = test.size == kDone ? 100 : -1;
        failing();
        // A value that no case expects, so the checks show that the size is written on failure
        // too, where it becomes -1.
        int32_t size = 12345;
        EXPECT_EQ(Tavik_Wii_NAND::GetFileSizeWithOutcome(test.name, &size), test.size) << test.label;
        EXPECT_EQ(size, expectedSize) << test.label;
        failing();
        EXPECT_EQ(Tavik_Wii_NAND::GetFileSize(test.name), expectedSize) << test.label;

        std::vector<uint8_t> buffer(100, 0x11);
        failing();
        EXPECT_EQ(Tavik_Wii_NAND::ReadFileWithOutcome(test.name, buffer.data(), 100), test.read) << test.label;
        // The contents are compared only where the read succeeded; after a failure the buffer is
        // not checked.
        if (test.read == kDone) {
            EXPECT_EQ(buffer, file) << test.label;
        }
        failing();
        EXPECT_EQ(Tavik_Wii_NAND::ReadFile(test.name, buffer.data(), 100), test.read == kDone) << test.label;
    }
    // The link points to the same bytes as data.bin, so this checks that the target is still whole
    // after the refused requests.
    EXPECT_EQ(Slurp(Home("../outside.bin")), file) << "what the link names is never read through it";
}

// ---- Synchronous writes --------------------------------------------------------------------------------

TEST_F(TavikWiiNAND, WritingIntoAnExistingFileChangesOnlyThoseBytes) {
    const std::vector<uint8_t> original = Pattern(1000, 1);
    Spit(Home("data.bin"), original);
    const std::vector<uint8_t> patch = Pattern(200, 99);
    // Writes 200 bytes at offset 400, so bytes 0 to 399 and 600 to 999 must survive. The first
    // flag lets the call use an existing file; the second would make it asynchronous.
    ASSERT_TRUE(Tavik_Wii_NAND::WriteFile("data.bin", patch.data() + 0, 200, true, false, 400));
    std::vector<uint8_t> expected = original;
    std::copy(patch.begin(), patch.end(), expected.begin() + 400);
    EXPECT_EQ(Slurp(Home("data.bin")), expected);
}

// With the flag off, a write may create a file but not touch one that exists. The second call
// therefore fails, and the first contents stay.
TEST_F(TavikWiiNAND, ANewNameIsCreatedOnceWhenExistingFilesAreRefused) {
    const std::vector<uint8_t> first = Pattern(300, 5);
    const std::vector<uint8_t> second = Pattern(300, 6);
    EXPECT_TRUE(Tavik_Wii_NAND::WriteFile("new.bin", first.data(), 300, false));
    EXPECT_FALSE(Tavik_Wii_NAND::WriteFile("new.bin", second.data(), 300, false));
    EXPECT_EQ(Slurp(Home("new.bin")), first);
}

// An aligned and an unaligned source, written to the same name one after the other. The two
// patterns have different seeds, so the first round's file cannot pass for the second's.
TEST_F(TavikWiiNAND, WritesOfAnyAlignmentStoreEveryByte) {
    for (size_t misalignment : {size_t{0}, size_t{3}}) {
        const std::vector<uint8_t> data = Pattern(40000 + misalignment, static_cast<uint8_t>(misalignment));
        GuardedBuffer buffer(40000, misalignment);
        std::memcpy(buffer.Data(), data.data(), 40000);
        ASSERT_TRUE(Tavik_Wii_NAND::WriteFile("big.bin", buffer.Data(), 40000, true)) << misalignment;
        EXPECT_EQ(Slurp(Home("big.bin")), std::vector<uint8_t>(data.begin(), data.begin() + 40000)) << misalignment;
    }
}

// Allows one block and asks for one byte more than a block holds, the smallest file that does not
// fit.
TEST_F(TavikWiiNAND, AFullMemoryFailsTheWrite) {
    flash::Capacity capacity;
    capacity.homeBlocks = 1;
    flash::SetCapacity(capacity);
    const std::vector<uint8_t> data = Pattern(flash::kBlockSize + 1);
    EXPECT_FALSE(Tavik_Wii_NAND::WriteFile("big.bin", data.data(), flash::kBlockSize + 1, true));
}

// Each synchronous write, rename and delete says whether it reached the memory (done, done without the
// memory's confirmation, partly done, or not done and why), so that a caller keeping a copy of a file's
// contents never has to guess what the file now holds.
TEST_F(TavikWiiNAND, SynchronousRequestsSayWhetherTheyReachedTheMemory) {
    const std::vector<uint8_t> old = Pattern(40000, 1);
    const std::vector<uint8_t> data = Pattern(40000, 2);
    // The size of 40000 splits into pieces of 16384, 16384 and 7232 bytes, which lets a case fail
    // between two of them.
    GuardedBuffer unaligned(40000, 3);  // written in 16 KB pieces
    std::memcpy(unaligned.Data(), data.data(), data.size());
    struct Case {
        const char* label;
        bool existing;
        flash::HostCall call;
        int error;
        uint32_t after;  // calls of that kind that pass first
        Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome outcome;
        size_t bytesWritten;  // into a file that was there
    };
    // A file that was there cannot be taken back to its old contents, so its outcome tells how far
    // the write got: nothing, the first 16384 bytes, or all of it without confirmation. A file the
    // call itself made is removed on failure, so those cases end with nothing on the flash and
    // report either no room or not done.
    const Case cases[] = {
        {"a file that was there, EIO at its close", true, flash::HostCall::Close, EIO, 0,
         Tavik_Wii_NAND::eNAND_OUTCOME_NOT_COMMITTED, 40000},
        {"a file that was there, EIO at its sync", true, flash::HostCall::Sync, EIO, 0,
         Tavik_Wii_NAND::eNAND_OUTCOME_NOT_COMMITTED, 40000},
        {"a file that was there, a full disk at the first piece", true, flash::HostCall::Write, ENOSPC, 0,
         Tavik_Wii_NAND::eNAND_OUTCOME_NO_ROOM, 0},
        {"a file that was there, EIO at the second piece", true, flash::HostCall::Write, EIO, 1,
         Tavik_Wii_NAND::eNAND_OUTCOME_PARTLY_DONE, 16384},
        {"a new file, EIO at its close", false, flash::HostCall::Close, EIO, 0, Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE,
         0},
        {"a new file, a quota at the second piece", false, flash::HostCall::Write, EDQUOT, 1,
         Tavik_Wii_NAND::eNAND_OUTCOME_NO_ROOM, 0},
        {"a new file, no free file entry", false, flash::HostCall::Create, ENOSPC, 0,
         Tavik_Wii_NAND::eNAND_OUTCOME_NO_ROOM, 0},
    };
    for (const Case& test : cases) {
        fs::remove(Home("data.bin"));
        if (test.existing) {
            Spit(Home("data.bin"), old);
        }
        // Fails one call of the given kind after letting test.after of them pass, so a value of 1
        // hits the second piece.
        flash::InjectHostError(test.call, test.error, 1, test.after);
        EXPECT_EQ(Tavik_Wii_NAND::WriteFileWithOutcome("data.bin", unaligned.Data(), 40000, true), test.outcome)
            << test.label;
        if (test.existing) {
            // Builds the file as it must now look: new bytes up to where the write stopped, old
            // ones behind them.
            std::vector<uint8_t> expected = old;
            std::copy_n(data.begin(), test.bytesWritten, expected.begin());
            EXPECT_EQ(Slurp(Home("data.bin")), expected) << test.label;
        } else {
            EXPECT_FALSE(fs::exists(Home("data.bin"))) << test.label << ": the file it made is gone";
        }
    }
    // The last case left no file behind, so the first call creates it and the second finds the
    // name in use.
    EXPECT_EQ(Tavik_Wii_NAND::WriteFileWithOutcome("data.bin", data.data(), 300, false),
              Tavik_Wii_NAND::eNAND_OUTCOME_DONE);
    EXPECT_EQ(Tavik_Wii_NAND::WriteFileWithOutcome("data.bin", data.data(), 300, false),
              Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE)
        << "the name is taken";

    // A rename that is made but not committed has put the new file under the name.
    Spit(Home("new.tmp"), data);
    // The error strikes once the rename is already made. The caller must learn that the name now
    // holds the new contents, even though the flash has not confirmed it.
    flash::InjectHostError(flash::HostCall::Sync, EIO);
    EXPECT_EQ(Tavik_Wii_NAND::RenameFileWithOutcome("new.tmp", "data.bin"), Tavik_Wii_NAND::eNAND_OUTCOME_NOT_COMMITTED);
    EXPECT_EQ(Slurp(Home("data.bin")), data);
    // The earlier rename has already used up the source, so repeating it finds nothing to move.
    EXPECT_EQ(Tavik_Wii_NAND::RenameFileWithOutcome("new.tmp", "data.bin"), Tavik_Wii_NAND::eNAND_OUTCOME_MISSING);

    // Deleting clears a file, a link (never what it names) and an empty folder; a pipe and a folder with
    // entries stay.
    Spit(Home("../outside.bin"), old);
    fs::create_symlink(Home("../outside.bin"), Home("link.bin"));
    fs::create_directories(Home("empty.bin"));
    Spit(Home("full.bin/kept"), old);
    ASSERT_EQ(mkfifo(Home("pipe.bin").c_str(), 0600), 0);
    struct DeleteCase {
        const char* name;
        Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome outcome;
    };
    // The order matters for the first two rows: the same name is deleted, and then it is missing.
    const DeleteCase deletes[] = {
        {"data.bin", Tavik_Wii_NAND::eNAND_OUTCOME_DONE},     {"data.bin", Tavik_Wii_NAND::eNAND_OUTCOME_MISSING},
        {"link.bin", Tavik_Wii_NAND::eNAND_OUTCOME_DONE},     {"empty.bin", Tavik_Wii_NAND::eNAND_OUTCOME_DONE},
        {"full.bin", Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE}, {"pipe.bin", Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE},
    };
    for (const DeleteCase& test : deletes) {
        EXPECT_EQ(Tavik_Wii_NAND::DeleteFileWithOutcome(test.name), test.outcome) << test.name;
    }
    // Deleting the link took away the link itself; the file it pointed to is unchanged.
    EXPECT_EQ(Slurp(Home("../outside.bin")), old);
    EXPECT_EQ(Slurp(Home("full.bin/kept")), old);
    EXPECT_TRUE(fs::is_fifo(Home("pipe.bin")));
}

// A delete answers true only when it removed something, so the second one is false.
TEST_F(TavikWiiNAND, DeletingFiles) {
    Spit(Home("data.bin"), Pattern(10));
    EXPECT_TRUE(Tavik_Wii_NAND::DeleteFile("data.bin"));
    EXPECT_FALSE(fs::exists(Home("data.bin")));
    EXPECT_FALSE(Tavik_Wii_NAND::DeleteFile("data.bin"));
}

TEST_F(TavikWiiNAND, RenamingReplacesTheTargetWhole) {
    Spit(Home("live.bin"), Pattern(300, 1));
    Spit(Home("new.tmp"), Pattern(500, 2));
    ASSERT_TRUE(Tavik_Wii_NAND::RenameFile("new.tmp", "live.bin"));
    EXPECT_EQ(Slurp(Home("live.bin")), Pattern(500, 2)) << "the longer new file replaces the old, none of it mixed in";
    EXPECT_FALSE(fs::exists(Home("new.tmp")));

    // A missing source, a name that would leave the home folder, and a failing library each leave the
    // target as it was.
    EXPECT_FALSE(Tavik_Wii_NAND::RenameFile("new.tmp", "live.bin"));
    // The first rename took the source away. Without a new one, the calls below would fail for
    // lack of a source and not for the reason under test.
    Spit(Home("new.tmp"), Pattern(10, 3));
    EXPECT_FALSE(Tavik_Wii_NAND::RenameFile("new.tmp", "../live.bin"));
    // The rename fails inside the flash library with the code for damage, which must also reach
    // the corrupt callback.
    flash::InjectFault(flash::Operation::Rename, flash::kResultCorrupt);
    EXPECT_FALSE(Tavik_Wii_NAND::RenameFile("new.tmp", "live.bin"));
    EXPECT_EQ(Slurp(Home("live.bin")), Pattern(500, 2));
    // A single entry: the missing source and the refused name have failed without being reported
    // as damage.
    EXPECT_EQ(g_corruptResults, (std::vector<int32_t>{flash::kResultCorrupt}));

    // A folder under the target name is never replaced.
    fs::create_directories(Home("dir.bin"));
    EXPECT_FALSE(Tavik_Wii_NAND::RenameFile("new.tmp", "dir.bin"));
    EXPECT_TRUE(fs::is_directory(Home("dir.bin")));
}

// Damage found while reading or while creating a file reaches the callback with the library's own
// code. A busy library is an ordinary failure, so the list ends with two entries, not three.
TEST_F(TavikWiiNAND, DamagedMemoryGoesToTheCorruptCallback) {
    Spit(Home("data.bin"), Pattern(100));
    uint8_t buffer[100];
    flash::InjectFault(flash::Operation::Read, flash::kResultCorrupt);
    EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("data.bin", buffer, sizeof buffer));
    flash::InjectFault(flash::Operation::Create, flash::kResultCorrupt);
    EXPECT_FALSE(Tavik_Wii_NAND::WriteFile("data.bin", buffer, sizeof buffer, true));
    flash::InjectFault(flash::Operation::Open, flash::kResultBusy);
    EXPECT_EQ(Tavik_Wii_NAND::GetFileSize("data.bin"), -1) << "other failures are not corruption";
    EXPECT_EQ(g_corruptResults, (std::vector<int32_t>{flash::kResultCorrupt, flash::kResultCorrupt}));
}

// ---- Asynchronous forms -----------------------------------------------------------------------------------

TEST_F(TavikWiiNAND, AnAsynchronousWriteRefusesEverythingUntilItEnds) {
    Spit(Home("other.bin"), Pattern(64));
    const std::vector<uint8_t> data = Pattern(20000, 9);
    // Keeps the request from finishing, so the checks below run while the write is certainly still
    // pending.
    flash::HoldAsync(true);
    // Starting at data + 1 makes the source unaligned as well as odd in length. The vector stays
    // alive until the request has ended.
    ASSERT_TRUE(Tavik_Wii_NAND::WriteFile("save.bin", data.data() + 1, 19999, false, true));
    EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_WRITING);

    uint8_t buffer[64];
    // Both forms of each request are refused with false, synchronous ones too: they do not wait
    // for the write to end.
    EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("other.bin", buffer, sizeof buffer));
    EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("other.bin", buffer, sizeof buffer, true));
    EXPECT_FALSE(Tavik_Wii_NAND::WriteFile("other.bin", buffer, sizeof buffer, true));
    EXPECT_FALSE(Tavik_Wii_NAND::WriteFile("other.bin", buffer, sizeof buffer, true, true));
    EXPECT_FALSE(Tavik_Wii_NAND::DeleteFile("other.bin"));
    EXPECT_FALSE(Tavik_Wii_NAND::RenameFile("other.bin", "moved.bin"));
    EXPECT_FALSE(Tavik_Wii_NAND::DeleteBanner());
    EXPECT_FALSE(WriteTheGamesBanner());
    EXPECT_TRUE(fs::exists(Home("other.bin")));

    // Releases the request first. Waiting for idle while it is still held could not succeed.
    flash::HoldAsync(false);
    ASSERT_TRUE(flash::WaitUntilIdle());
    EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_IDLE);
    // The refused requests have left no trace in the file that was being written.
    EXPECT_EQ(Slurp(Home("save.bin")), std::vector<uint8_t>(data.begin() + 1, data.end()));
}

// The exits asked for. The hook records them and returns, so the test can go on after the reset.
std::vector<console::os::ExitKind> g_exits;
void RecordExit(console::os::ExitKind kind) { g_exits.push_back(kind); }

// The button press is only noted; CheckForRestart acts on it. While a write is pending the check
// does nothing but keeps the press, so once the write has ended the next check makes the exit
// without a second press.
TEST_F(TavikWiiNAND, TheResetButtonWaitsForAPendingWrite) {
    g_exits.clear();
    console::os::SetExitHook(RecordExit);
    Tavik_Core::PlatformInitialise();  // installs the button callbacks
    // The flags are statics that an earlier test may have left set, and a stale press would cause
    // an exit of its own.
    Tavik_GX::s_bResetHasBeenPressed = 0;
    Tavik_GX::s_bPowerHasBeenPressed = 0;
    const std::vector<uint8_t> data = Pattern(5000);

    flash::HoldAsync(true);
    ASSERT_TRUE(Tavik_Wii_NAND::WriteFile("save.bin", data.data(), 5000, true, true));
    console::os::PressReset();
    Tavik_GX::CheckForRestart();
    EXPECT_TRUE(g_exits.empty()) << "a save in progress is never cut off";
    flash::HoldAsync(false);
    ASSERT_TRUE(flash::WaitUntilIdle());
    Tavik_GX::CheckForRestart();
    EXPECT_EQ(g_exits.size(), 1u);
    // The save reached the flash complete before the exit was made.
    EXPECT_EQ(Slurp(Home("save.bin")), data);

    // Takes the hook and the press back, since the fixture does not know about either.
    console::os::SetExitHook(nullptr);
    Tavik_GX::s_bResetHasBeenPressed = 0;
}

// Uses a file of 32391 bytes, an odd length, with an aligned and an unaligned buffer. The buffer
// must have room for the whole file, and the guards show that the last piece did not run past it.
TEST_F(TavikWiiNAND, AnAsynchronousReadDeliversTheWholeFile) {
    for (size_t misalignment : {size_t{0}, size_t{5}}) {
        const std::vector<uint8_t> file = Pattern(kProfileFileSize + 7, static_cast<uint8_t>(misalignment));
        Spit(Home("data.bin"), file);
        GuardedBuffer buffer(file.size(), misalignment);
        flash::HoldAsync(true);
        ASSERT_TRUE(Tavik_Wii_NAND::ReadFile("data.bin", buffer.Data(), static_cast<uint32_t>(file.size()), true));
        // The state changes as soon as the request is accepted, before any data has arrived.
        EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_READING);
        EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("data.bin", buffer.Data(), 32)) << "busy";
        flash::HoldAsync(false);
        ASSERT_TRUE(flash::WaitUntilIdle());
        EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_IDLE) << misalignment;
        EXPECT_EQ(std::memcmp(buffer.Data(), file.data(), file.size()), 0) << misalignment;
        EXPECT_TRUE(buffer.GuardsIntact()) << misalignment;
    }
}

// An asynchronous request that will fail can still be accepted: the start returns true, and the
// failure shows only in the state once the library is idle. Each case also starts from the error
// state the one before it left, which shows that this state does not refuse new work.
TEST_F(TavikWiiNAND, FailedAsynchronousRequestsEndInTheErrorStateWhichBlocksNothing) {
    Spit(Home("data.bin"), Pattern(500));
    GuardedBuffer small(100, 0);
    std::memset(small.Data(), 0x42, 100);
    struct Case {
        const char* label;
        // A plain function pointer is enough because the lambdas below capture nothing; the buffer
        // is handed in.
        bool (*start)(uint8_t* buffer);
    };
    // An asynchronous read takes the whole file, so 500 bytes for a buffer of 100 must end in an
    // error and not in a shortened read.
    const Case cases[] = {
        {"read of a file longer than the buffer",
         [](uint8_t* buffer) { return Tavik_Wii_NAND::ReadFile("data.bin", buffer, 100, true); }},
        {"read of a missing file",
         [](uint8_t* buffer) { return Tavik_Wii_NAND::ReadFile("missing.bin", buffer, 100, true); }},
        {"write into an existing file that is refused",
         [](uint8_t* buffer) { return Tavik_Wii_NAND::WriteFile("data.bin", buffer, 100, false, true); }},
    };
    for (const Case& test : cases) {
        ASSERT_TRUE(test.start(small.Data())) << test.label;
        ASSERT_TRUE(flash::WaitUntilIdle()) << test.label;
        EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_ERROR) << test.label;
    }
    EXPECT_TRUE(small.GuardsIntact());
    EXPECT_EQ(small.Data()[0], 0x42) << "nothing was read into the small buffer";
    EXPECT_EQ(Slurp(Home("data.bin")), Pattern(500)) << "the refused write changed nothing";

    flash::InjectFault(flash::Operation::Write, flash::kResultMaxBlocks);
    const std::vector<uint8_t> data = Pattern(64);
    ASSERT_TRUE(Tavik_Wii_NAND::WriteFile("new.bin", data.data(), 64, true, true)) << "the error state blocks nothing";
    ASSERT_TRUE(flash::WaitUntilIdle());
    EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_ERROR) << "a failed write";

    // A request that succeeds also clears the error of the one before it and brings the state back
    // to idle.
    ASSERT_TRUE(Tavik_Wii_NAND::WriteFile("new.bin", data.data(), 64, true, true));
    ASSERT_TRUE(flash::WaitUntilIdle());
    EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_IDLE);
    EXPECT_EQ(Slurp(Home("new.bin")), data);
}

// An asynchronous request works on the whole file from its start. One with an offset is refused at
// once, with the state still idle, so a caller cannot take the wrong bytes for the right ones.
TEST_F(TavikWiiNAND, AsynchronousFormsRefuseAnOffsetTheyWouldIgnore) {
    Spit(Home("data.bin"), Pattern(500));
    std::vector<uint8_t> buffer(500);
    EXPECT_FALSE(Tavik_Wii_NAND::ReadFile("data.bin", buffer.data(), 500, true, 100));
    EXPECT_FALSE(Tavik_Wii_NAND::WriteFile("data.bin", buffer.data(), 100, true, true, 100));
    EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_IDLE);
    EXPECT_EQ(Slurp(Home("data.bin")), Pattern(500));
}

// ---- Room for a save ---------------------------------------------------------------------------------------

TEST_F(TavikWiiNAND, TheRoomCheckCountsAMissingBanner) {
    struct Case {
        const char* label;
        bool bannerPresent;
        uint32_t bytes;
        uint32_t blocks;
        uint32_t files;
        uint32_t answer;
    };
    // Blocks are counted by rounding up, and a missing banner adds two blocks and one file: a
    // single byte needs 1 + 2 = 3 blocks and 2 files. The 32384 profile bytes need two blocks, so
    // four with the banner. The largest request gives 262144 blocks of 16384 bytes; adding 16383
    // to it in 32 bits for rounding would wrap and make it look tiny.
    const Case cases[] = {
        {"1 byte, no banner", false, 1, 3, 2, 0},
        {"1 byte, banner", true, 1, 1, 1, 0},
        {"profiles, no banner", false, kProfileFileSize, 4, 2, 0},
        {"one block exactly, banner", true, flash::kBlockSize, 1, 1, 0},
        {"largest request, banner", true, 0xFFFFFFFFu, 262144, 1,
         flash::kCheckHomeBlocks | flash::kCheckSystemBlocks},
    };
    for (const Case& test : cases) {
        if (test.bannerPresent) {
            Spit(Home("banner.bin"), Pattern(29344));
        } else {
            fs::remove(Home("banner.bin"));
        }
        EXPECT_EQ(Tavik_Wii_NAND::CheckAvailableSpaceBytes(test.bytes), test.answer) << test.label;
        uint32_t blocks = 0;
        uint32_t files = 0;
        // Reads back what the library was asked for, so the sums are checked apart from its
        // answer.
        flash::GetLastCheck(&blocks, &files);
        EXPECT_EQ(blocks, test.blocks) << test.label;
        EXPECT_EQ(files, test.files) << test.label;
    }
}

// The save needs four blocks and two files together with its banner, and here there are three home
// blocks and one system file. Both shortages must appear in the answer, not just the first one
// found.
TEST_F(TavikWiiNAND, TheRoomCheckPassesOnTheLibrarysAnswer) {
    flash::Capacity capacity;
    capacity.homeBlocks = 3;
    capacity.systemFiles = 1;
    flash::SetCapacity(capacity);
    EXPECT_EQ(Tavik_Wii_NAND::CheckAvailableSpaceBytes(kProfileFileSize),
              flash::kCheckHomeBlocks | flash::kCheckSystemFiles);
    flash::InjectFault(flash::Operation::Check, flash::kResultBusy);
    EXPECT_NE(Tavik_Wii_NAND::CheckAvailableSpaceBytes(1), 0u) << "an unanswered check is no room";
}

// ---- The save banner -------------------------------------------------------------------------------------

TEST_F(TavikWiiNAND, TheBannerIsBuiltFromTheDiscImages) {
    // The image and the icon get different seeds, so exchanging them or placing them wrongly would
    // show in the comparisons.
    const std::vector<uint8_t> bannerTexels = Pattern(flash::kBannerImageSize, 21);
    const std::vector<uint8_t> iconTexels = Pattern(flash::kBannerIconSize, 42);
    PutDiscImages(TexturePalette(bannerTexels), TexturePalette(iconTexels));
    EXPECT_FALSE(Tavik_Wii_NAND::DoesBannerExist());

    ASSERT_TRUE(WriteTheGamesBanner());
    const std::vector<uint8_t> banner = Slurp(Home("banner.bin"));
    ASSERT_EQ(banner.size(), 29344u);
    EXPECT_EQ(std::string(banner.begin(), banner.begin() + 4), "TBN1");
    EXPECT_EQ(banner[flash::kBannerFlagsOffset + 3], 16);
    EXPECT_EQ(banner[flash::kBannerIconSpeedOffset] * 256 + banner[flash::kBannerIconSpeedOffset + 1], 0)
        << "one still icon";
    // Titles are stored as 16-bit characters with the high byte first, so a Latin letter is a zero
    // followed by its code.
    const uint8_t titleStart[] = {0, 'T', 0, 'o', 0, 'l'};
    EXPECT_EQ(std::memcmp(banner.data() + flash::kBannerTitleOffset, titleStart, sizeof titleStart), 0);
    const uint8_t subtitleStart[] = {0, 'P', 0, 'r'};
    EXPECT_EQ(std::memcmp(banner.data() + flash::kBannerSubtitleOffset, subtitleStart, sizeof subtitleStart), 0);
    EXPECT_EQ(std::vector<uint8_t>(banner.begin() + flash::kBannerImageOffset,
                                   banner.begin() + flash::kBannerImageOffset + flash::kBannerImageSize),
              bannerTexels);
    // The icon is the last part of the file, so it runs from its offset to the end.
    EXPECT_EQ(std::vector<uint8_t>(banner.begin() + flash::kBannerIconOffset, banner.end()), iconTexels);
    EXPECT_TRUE(Tavik_Wii_NAND::DoesBannerExist());

    EXPECT_TRUE(Tavik_Wii_NAND::DeleteBanner());
    EXPECT_FALSE(Tavik_Wii_NAND::DoesBannerExist());
    // There is nothing left to delete, and the call says so.
    EXPECT_FALSE(Tavik_Wii_NAND::DeleteBanner());
}

// The call returns before the file is complete, so its size may be looked at only after the wait.
TEST_F(TavikWiiNAND, TheBannerCanBeWrittenAsynchronously) {
    PutDiscImages(TexturePalette(Pattern(flash::kBannerImageSize)), TexturePalette(Pattern(flash::kBannerIconSize)));
    ASSERT_TRUE(WriteTheGamesBanner(true));
    ASSERT_TRUE(flash::WaitUntilIdle());
    EXPECT_EQ(Tavik_Wii_NAND::s_eState, Tavik_Wii_NAND::eNAND_STATE_IDLE);
    EXPECT_EQ(fs::file_size(Home("banner.bin")), 29344u);
}

// One entry for each report, so that a message can be counted by comparing whole entries.
std::vector<std::string> g_reports;
void RecordReport(const char* text) { g_reports.emplace_back(text); }

// The disc goes missing while the images are read: the game waits at the disc-error screen and the
// banner is saved with its real pictures once the disc is back.
TEST_F(TavikWiiNAND, ADiscErrorWhileTheImagesAreReadShowsTheDiscErrorScreen) {
    // Different seeds again: the comparison at the end proves that the real pictures were read
    // after the disc returned.
    const std::vector<uint8_t> bannerTexels = Pattern(flash::kBannerImageSize, 5);
    const std::vector<uint8_t> iconTexels = Pattern(flash::kBannerIconSize, 9);
    PutDiscImages(TexturePalette(bannerTexels), TexturePalette(iconTexels));
    g_reports.clear();
    console::os::SetReportSink(RecordReport);
    // The drive reports no disc twice and then asks for a retry. WriteBanner must go through all
    // three answers before it returns.
    console::disc::ScriptDriveStatus({console::disc::kStatusNoDisc, console::disc::kStatusNoDisc,
                                      console::disc::kStatusRetry});

    const bool written = WriteTheGamesBanner();
    // Taken down before the first ASSERT, which could otherwise leave the test with the sink still
    // installed.
    console::os::SetReportSink(nullptr);

    ASSERT_TRUE(written);
    EXPECT_EQ(console::disc::GetScriptedStatusCount(), 0u);
    // The missing disc is seen twice but announced once, and its return is announced once as well.
    EXPECT_EQ(std::count(g_reports.begin(), g_reports.end(), "Disc error detected.\n"), 1);
    EXPECT_EQ(std::count(g_reports.begin(), g_reports.end(), "Disc error resolved.\n"), 1);
    const std::vector<uint8_t> banner = Slurp(Home("banner.bin"));
    ASSERT_EQ(banner.size(), 29344u);
    EXPECT_EQ(std::vector<uint8_t>(banner.begin() + flash::kBannerImageOffset,
                                   banner.begin() + flash::kBannerImageOffset + flash::kBannerImageSize),
              bannerTexels);
    EXPECT_EQ(std::vector<uint8_t>(banner.begin() + flash::kBannerIconOffset, banner.end()), iconTexels);
}

// The file layer has two handles; with both taken the images cannot be read, and no banner with
// blank pictures is saved in their place.
TEST_F(TavikWiiNAND, ImagesThatCannotBeReadWriteNoBanner) {
    PutDiscImages(TexturePalette(Pattern(flash::kBannerImageSize)), TexturePalette(Pattern(flash::kBannerIconSize)));
    // Takes both handles before the banner is written, so that the images cannot be opened
    // although they are on the disc.
    const int32_t first = Tavik_FileAccess::Open("/graphics/nand_icon.tpl");
    const int32_t second = Tavik_FileAccess::Open("/graphics/nand_icon.tpl");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_FALSE(WriteTheGamesBanner());
    EXPECT_FALSE(fs::exists(Home("banner.bin")));
    Tavik_FileAccess::Close(first);
    Tavik_FileAccess::Close(second);
    EXPECT_TRUE(WriteTheGamesBanner()) << "the handles are free again";
}

// One image is present and the other is not. That is enough to refuse the banner, and no
// half-built file may be left.
TEST_F(TavikWiiNAND, AMissingImageWritesNoBanner) {
    Spit(fs::path(m_disc) / "graphics" / "nand_banner.tpl", TexturePalette(Pattern(flash::kBannerImageSize)));
    EXPECT_FALSE(WriteTheGamesBanner()) << "no icon file";
    EXPECT_FALSE(fs::exists(Home("banner.bin")));
}

// An image file that is there but cannot be used does not stop the banner, unlike one that is
// absent: its field is filled with zeros and the other picture is still written.
TEST_F(TavikWiiNAND, AnUnusableImageLeavesItsFieldBlank) {
    struct Case {
        const char* label;
        std::vector<uint8_t> bannerFile;
    };
    // Each row spoils the file in one way: a version number one higher than expected, one texel
    // byte too few, the first 12 bytes alone, and no bytes at all.
    const Case cases[] = {
        {"another version", TexturePalette(Pattern(flash::kBannerImageSize), 0x0020AF31)},
        {"texels too short", TexturePalette(Pattern(flash::kBannerImageSize - 1))},
        {"header only", Truncated(TexturePalette({}), 12)},
        {"empty file", {}},
    };
    const std::vector<uint8_t> iconTexels = Pattern(flash::kBannerIconSize, 42);
    for (const Case& test : cases) {
        PutDiscImages(test.bannerFile, TexturePalette(iconTexels));
        ASSERT_TRUE(WriteTheGamesBanner()) << test.label;
        const std::vector<uint8_t> banner = Slurp(Home("banner.bin"));
        ASSERT_EQ(banner.size(), 29344u) << test.label;
        EXPECT_EQ(std::vector<uint8_t>(banner.begin() + flash::kBannerImageOffset,
                                       banner.begin() + flash::kBannerImageOffset + flash::kBannerImageSize),
                  std::vector<uint8_t>(flash::kBannerImageSize, 0))
            << test.label;
        EXPECT_EQ(std::vector<uint8_t>(banner.begin() + flash::kBannerIconOffset, banner.end()), iconTexels)
            << test.label;
    }
}

// The game saves its profiles and then writes the banner only while none exists: the disc's images are
// read for the first save and never again.
TEST_F(TavikWiiNAND, TheBannerIsWrittenOnce) {
    PutDiscImages(TexturePalette(Pattern(flash::kBannerImageSize)), TexturePalette(Pattern(flash::kBannerIconSize)));
    const std::vector<uint8_t> profiles = Pattern(kProfileFileSize);
    // The order of a real save: the profiles first, and then the banner if there is none.
    auto saveLikeTheGame = [&] {
        Tavik_Wii_NAND::WriteFile("profiles.bin", profiles.data(), kProfileFileSize, true);
        if (!Tavik_Wii_NAND::DoesBannerExist()) {
            WriteTheGamesBanner();
        }
    };
    // Counts disc opens from here, so the first save should show two, one for each image, and
    // later saves should add none.
    console::disc::ResetStatistics();
    saveLikeTheGame();
    EXPECT_EQ(console::disc::GetStatistics().opens, 2u);
    const auto firstWrite = fs::last_write_time(Home("banner.bin"));
    saveLikeTheGame();
    saveLikeTheGame();
    EXPECT_EQ(console::disc::GetStatistics().opens, 2u);
    // An unchanged time shows that the later saves did not write the banner again with the same
    // contents.
    EXPECT_EQ(fs::last_write_time(Home("banner.bin")), firstWrite);
    EXPECT_EQ(Tavik_Wii_NAND::CheckAvailableSpaceBytes(kProfileFileSize), 0u);
    uint32_t blocks = 0;
    uint32_t files = 0;
    flash::GetLastCheck(&blocks, &files);
    EXPECT_EQ(files, 1u) << "with the banner present only the save's own file counts";
}

// A banner of any other size than a banner write leaves was cut short: it is missing, so that the next
// save writes it again, and the room check counts its rewrite (a second file only when there is none).
TEST_F(TavikWiiNAND, ATornBannerIsMissingAndItsRewriteIsCounted) {
    struct Case {
        const char* label;
        int64_t size;  // -1: no banner
        bool exists;
        uint32_t files;
    };
    // Only the exact size of 29344 bytes counts as a banner; one byte fewer or more is treated
    // like half a file.
    const Case cases[] = {
        {"none", -1, false, 2},
        {"created, never written", 0, false, 1},
        {"half", 8192, false, 1},
        {"one byte short", 29343, false, 1},
        {"one byte long", 29345, false, 1},
        {"whole", 29344, true, 1},
    };
    for (const Case& test : cases) {
        fs::remove(Home("banner.bin"));
        if (test.size >= 0) {
            Spit(Home("banner.bin"), Pattern(static_cast<size_t>(test.size)));
        }
        EXPECT_EQ(Tavik_Wii_NAND::DoesBannerExist(), test.exists) << test.label;
        Tavik_Wii_NAND::CheckAvailableSpaceBytes(kProfileFileSize);
        uint32_t blocks = 0;
        uint32_t files = 0;
        flash::GetLastCheck(&blocks, &files);
        // The profiles need two blocks. A banner to be rewritten adds its full two blocks, even
        // where a torn one already fills some, but a second file is counted only when no banner
        // file exists.
        EXPECT_EQ(blocks, test.exists ? 2u : 4u) << test.label;
        EXPECT_EQ(files, test.files) << test.label;
    }
}

// The banner goes in whole: written under another name and renamed over the old one where the memory
// has room for the second file, written in place where it has not; a banner of another size never keeps
// a tail of its old bytes, and nothing is left beside it.
TEST_F(TavikWiiNAND, TheBannerIsReplacedWholeOrWrittenInPlaceWhereNoCopyFits) {
    PutDiscImages(TexturePalette(Pattern(flash::kBannerImageSize, 3)),
                  TexturePalette(Pattern(flash::kBannerIconSize, 4)));
    ASSERT_TRUE(WriteTheGamesBanner());
    // The first write, into an empty folder, gives the reference that all later cases must match
    // byte for byte.
    const std::vector<uint8_t> expected = Slurp(Home("banner.bin"));
    ASSERT_EQ(expected.size(), 29344u);
    // Two ways to leave no room for a copy. With one file entry the copy cannot be created beside
    // the banner; with two blocks, just what a banner needs, the copy does not fit while the old
    // file still holds one of them.
    flash::Capacity noSecondFile;
    noSecondFile.homeFiles = 1;
    flash::Capacity noSecondBlocks;
    noSecondBlocks.homeBlocks = 2;
    // What lies under the copy's name before the write: a leftover copy, a link or an empty folder goes;
    // a pipe or a folder with entries is not ours to remove, and the banner is written in place.
    enum class AtTheCopysName { Nothing, LeftoverCopy, Link, Pipe, EmptyFolder, Folder };
    struct Case {
        const char* label;
        int64_t oldSize;  // -1: none
        flash::Capacity capacity;
        AtTheCopysName atTheCopysName;
        int copysWriteError = 0;  // the host's error at the copy's first write, once it is started
    };
    // Whatever the route, the result must be the same. The over-long old banner of 40000 bytes
    // checks that writing in place also cuts the file, and the quota row checks that a copy
    // already begun is given up and removed before the banner is written in place.
    const Case cases[] = {
        {"room, none before", -1, flash::Capacity{}, AtTheCopysName::Nothing},
        {"room, a torn banner", 8192, flash::Capacity{}, AtTheCopysName::Nothing},
        {"room, but a quota runs out at the copy's write", 8192, flash::Capacity{}, AtTheCopysName::Nothing, EDQUOT},
        {"no second file entry, a torn banner", 0, noSecondFile, AtTheCopysName::Nothing},
        {"no second file entry, an over-long banner", 40000, noSecondFile, AtTheCopysName::Nothing},
        {"too few blocks, a torn banner", 16384, noSecondBlocks, AtTheCopysName::Nothing},
        {"a copy left by an interrupted write", 8192, flash::Capacity{}, AtTheCopysName::LeftoverCopy},
        {"a link at the copy's name", 8192, flash::Capacity{}, AtTheCopysName::Link},
        {"a pipe at the copy's name", 8192, flash::Capacity{}, AtTheCopysName::Pipe},
        {"an empty folder at the copy's name", 8192, flash::Capacity{}, AtTheCopysName::EmptyFolder},
        {"a folder with entries at the copy's name", 8192, flash::Capacity{}, AtTheCopysName::Folder},
    };
    const std::vector<uint8_t> outside = Pattern(100, 9);
    for (const Case& test : cases) {
        // The previous case's limits are lifted before the files for this one are laid out.
        flash::ResetCapacity();
        fs::remove(Home("banner.bin"));
        // The case before may have left a folder with a file in it, which a plain remove would not
        // delete.
        fs::remove_all(Home("banner.tmp"));
        Spit(Home("../outside.bin"), outside);
        if (test.oldSize >= 0) {
            // The old banner is filled with a single byte value, so any part of it left in the new
            // file would show.
            Spit(Home("banner.bin"), std::vector<uint8_t>(static_cast<size_t>(test.oldSize), 0xEE));
        }
        switch (test.atTheCopysName) {
            case AtTheCopysName::Nothing:
                break;
            case AtTheCopysName::LeftoverCopy:
                Spit(Home("banner.tmp"), std::vector<uint8_t>(1000, 0xAB));
                break;
            case AtTheCopysName::Link:
                fs::create_symlink(Home("../outside.bin"), Home("banner.tmp"));
                break;
            case AtTheCopysName::Pipe:
                ASSERT_EQ(mkfifo(Home("banner.tmp").c_str(), 0600), 0) << test.label;
                break;
            case AtTheCopysName::EmptyFolder:
                fs::create_directories(Home("banner.tmp"));
                break;
            case AtTheCopysName::Folder:
                Spit(Home("banner.tmp/kept"), outside);
                break;
        }
        flash::SetCapacity(test.capacity);
        // Strikes the first host write of the banner, which is the one to the copy; the write in
        // place that follows must succeed. Rows without an error pass 0, which injects nothing.
        flash::InjectHostError(flash::HostCall::Write, test.copysWriteError);
        EXPECT_TRUE(WriteTheGamesBanner()) << test.label;
        EXPECT_EQ(Slurp(Home("banner.bin")), expected) << test.label;
        EXPECT_TRUE(Tavik_Wii_NAND::DoesBannerExist()) << test.label;
        // Only what the game may not remove is still there afterwards.
        const bool stays = test.atTheCopysName == AtTheCopysName::Pipe || test.atTheCopysName == AtTheCopysName::Folder;
        // symlink_status looks at the name itself and does not follow a link, so a link left
        // behind would be noticed whatever it points to.
        EXPECT_EQ(fs::exists(fs::symlink_status(Home("banner.tmp"))), stays) << test.label;
        EXPECT_EQ(Slurp(Home("../outside.bin")), outside) << test.label << ": what a link names is never touched";
        if (test.atTheCopysName == AtTheCopysName::Pipe) {
            EXPECT_TRUE(fs::is_fifo(Home("banner.tmp"))) << test.label;
        }
        if (test.atTheCopysName == AtTheCopysName::Folder) {
            EXPECT_EQ(Slurp(Home("banner.tmp/kept")), outside) << test.label;
        }
    }
    fs::remove_all(Home("banner.tmp"));
}

// A write whose close fails (the close commits the file) has failed: a file it made is removed, and the
// banner's copy is never renamed over the banner.
TEST_F(TavikWiiNAND, AWriteWhoseCloseFailsHasFailed) {
    PutDiscImages(TexturePalette(Pattern(flash::kBannerImageSize)), TexturePalette(Pattern(flash::kBannerIconSize)));
    const std::vector<uint8_t> data = Pattern(kProfileFileSize);
    const std::vector<uint8_t> tornBanner(8192, 0xEE);
    // A write can fail at its very end in two places, the sync and the close, and both must count
    // as a failed write.
    for (const flash::HostCall call : {flash::HostCall::Close, flash::HostCall::Sync}) {
        const char* label = call == flash::HostCall::Close ? "EIO at the close" : "EIO at the sync";
        flash::InjectHostError(call, EIO);
        EXPECT_FALSE(Tavik_Wii_NAND::WriteFile("new.bin", data.data(), kProfileFileSize, false)) << label;
        EXPECT_FALSE(fs::exists(Home("new.bin"))) << label << ": the file it made is gone";

        // A torn banner is already there, so the check can tell an untouched file from one that
        // was replaced or partly overwritten.
        Spit(Home("banner.bin"), tornBanner);
        flash::InjectHostError(call, EIO);
        // Unlike a lack of room, this error does not lead to a write in place: the copy is removed
        // and the old banner stays as it was.
        EXPECT_FALSE(WriteTheGamesBanner()) << label;
        EXPECT_EQ(Slurp(Home("banner.bin")), tornBanner) << label;
        EXPECT_FALSE(fs::exists(Home("banner.tmp"))) << label;
    }
    // The injected errors are used up, so the same two writes now succeed, and nothing left by the
    // failed attempts stands in their way.
    EXPECT_TRUE(Tavik_Wii_NAND::WriteFile("new.bin", data.data(), kProfileFileSize, false));
    EXPECT_TRUE(WriteTheGamesBanner());
    EXPECT_TRUE(Tavik_Wii_NAND::DoesBannerExist());
}

}  // namespace Tavik_Wii_NAND_test_scope
}  // namespace
