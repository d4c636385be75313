#include "engine/core/Tavik_FileAccess.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace tools {
namespace Tavik_FileAccess_test_scope {
// Storages print as their names in test listings and failures (ADL finds it beside the type).
inline void PrintTo(ResourceFileWriter::Storage storage, std::ostream* out) {
    *out << ResourceFileWriter::StorageName(storage);
}
}  // namespace Tavik_FileAccess_test_scope
}  // namespace tools

namespace {
namespace Tavik_FileAccess_test_scope {

using tools::ChunkWriter;
using tools::ResourceFileWriter;
using Storage = ResourceFileWriter::Storage;

constexpr uint32_t kBufferSize = 0x8000;

void QuietReport(const char* /*text*/) {}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Skewed so that the Huffman coder uses codes of many lengths.
        const uint32_t r = (state >> 16) & 0xFFu;
        bytes[i] = static_cast<uint8_t>(r < 128 ? r % 8 : r);
    }
    return bytes;
}

const std::string kLongString(600, 'x');

// Strings first, then a large blob, so reads can be checked against the stream byte for byte.
std::vector<uint8_t> SampleChunks() {
    ChunkWriter writer;
    writer.Begin("STRS", 0, 0).String("hello").String("").NullString().String(kLongString).String("abcd").End();
    writer.Begin("BLOB", 0, 0).Bytes(Pattern(250000, 7)).End();
    writer.Terminator();
    return writer.Data();
}

class FileAccessTest : public testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        console::disc::ClearDriveStatusScript();
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
    }
    void TearDown() override {
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // Opens a file and sets its storage up; the handle, or -1.
    int32_t OpenResource(const std::string& name) {
        const int32_t handle = Tavik_FileAccess::Open(name.c_str());
        if (handle >= 0 && !Tavik_FileAccess::ProcessTavikFileHeader(handle)) {
            Tavik_FileAccess::Close(handle);
            return -1;
        }
        return handle;
    }

    tools::ScratchDisc disc_;
};

// ---- The three storages read the same -------------------------------------------------------------------

class FileAccessStorage : public FileAccessTest, public testing::WithParamInterface<Storage> {};

TEST_P(FileAccessStorage, ReadsSkipsAndStringsLandOnTheRightBytes) {
    const std::vector<uint8_t> chunks = SampleChunks();
    disc_.WriteFile("res/sample.tvkBE", ResourceFileWriter::Store(chunks, GetParam()));
    const int32_t handle = OpenResource("RES\\Sample.tvkbe");
    ASSERT_GE(handle, 0);
    const uint32_t start = Tavik_FileAccess::GetFilePosition(handle);
    size_t cursor = 0;
    auto expectPosition = [&] { EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle) - start, cursor); };

    // The strings chunk: header, then the five stored strings.
    ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, 16));
    cursor += 16;
    uint32_t length = 99;
    uint32_t words = 99;
    const char* text = Tavik_FileAccess::ReadString(handle, &length, &words);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(words, 2u);
    text = Tavik_FileAccess::ReadString(handle, &length, &words);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(words, 1u);
    EXPECT_EQ(Tavik_FileAccess::ReadString(handle, &length, &words), nullptr) << "00 FF FF 00 is the null string";
    text = Tavik_FileAccess::ReadString(handle, &length, &words);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), std::string(511, 'x'));
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(words, 151u) << "the whole stored string is consumed";
    cursor += 8 + 4 + 4 + 604;
    expectPosition();
    text = Tavik_FileAccess::ReadString(handle, &length, &words);
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(words, 2u);
    cursor += 8;
    expectPosition();

    // Reads of every size against the stream: single bytes, across buffer edges, after long skips.
    struct Step {
        bool skip;
        size_t count;
    };
    const Step steps[] = {{false, 1},     {false, 16},   {false, 1},     {false, 40000}, {false, 3},
                          {true, 100000}, {false, 1},    {false, 5000},  {true, 0},      {true, 7},
                          {false, 2},     {true, 32768}, {false, 1},     {false, 1}};
    for (const Step& step : steps) {
        if (step.skip) {
            ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, static_cast<uint32_t>(step.count)));
        } else {
            std::vector<uint8_t> buffer(step.count);
            ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, buffer.data(), static_cast<uint32_t>(step.count)))
                << "read of " << step.count << " at " << cursor;
            ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), chunks.begin() + static_cast<ptrdiff_t>(cursor)))
                << "read of " << step.count << " at " << cursor;
        }
        cursor += step.count;
        expectPosition();
    }

    // The rest of the stream, then nothing more.
    std::vector<uint8_t> rest(chunks.size() - cursor);
    ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, rest.data(), static_cast<uint32_t>(rest.size())));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), chunks.begin() + static_cast<ptrdiff_t>(cursor)));
    std::vector<uint8_t> beyond(64, 0xAA);
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, beyond.data(), 64)) << "a read past the end fails";
    EXPECT_FALSE(Tavik_FileAccess::SkipData(handle, 64));
    Tavik_FileAccess::Close(handle);
}

TEST_P(FileAccessStorage, EmptyReadsAndReadsIntoNothingFailAndChangeNothing) {
    const std::vector<uint8_t> chunks = SampleChunks();
    disc_.WriteFile("a.bin", ResourceFileWriter::Store(chunks, GetParam()));
    const int32_t handle = OpenResource("a.bin");
    ASSERT_GE(handle, 0);
    const uint32_t position = Tavik_FileAccess::GetFilePosition(handle);
    uint8_t byte = 0x5A;
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, &byte, 0));
    EXPECT_EQ(byte, 0x5A);
    EXPECT_TRUE(Tavik_FileAccess::SkipData(handle, 0));
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, nullptr, 4));
    EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle), position);
    uint8_t word[4] = {};
    ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, word, 4));
    EXPECT_TRUE(std::equal(word, word + 4, chunks.begin())) << "the stream is where it was";
    Tavik_FileAccess::Close(handle);
}

INSTANTIATE_TEST_SUITE_P(Storages, FileAccessStorage, testing::Values(Storage::Plain, Storage::Zlib, Storage::Huffman),
                         [](const testing::TestParamInfo<Storage>& info) {
                             return std::string(ResourceFileWriter::StorageName(info.param));
                         });

// ---- Reads of every size to the end of the stream ---------------------------------------------------------

// A chunk stream whose plain file is exactly two disc buffers long, so that the last read ends where a
// buffer ends and the file does.
std::vector<uint8_t> TwoBufferChunks() {
    const size_t overhead = ChunkWriter().Begin("BLOB", 0, 0).End().Terminator().Data().size();
    ChunkWriter writer;
    writer.Begin("BLOB", 0, 0).Bytes(Pattern(2 * kBufferSize - ResourceFileWriter::kMagicSize - overhead, 9)).End();
    writer.Terminator();
    return writer.Data();
}

struct ReadRow {
    std::string label;
    Storage storage;
    bool twoBuffers;              // the stream of TwoBufferChunks, else SampleChunks
    std::vector<uint32_t> sizes;  // read sizes, taken in turn while the stream has the next one left
};

void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.label; }

class FileAccessReadSizes : public FileAccessTest, public testing::WithParamInterface<ReadRow> {};

// Reads of one size after another cross every buffer edge of the storage (the disc buffer, the decoders'
// input and output buffers) at every phase; after each, a read of 0 bytes fails and changes nothing. The
// last read takes exactly what is left, and nothing follows it.
TEST_P(FileAccessReadSizes, EveryReadLandsOnTheRightBytesUpToTheEndOfTheFile) {
    const ReadRow& row = GetParam();
    const std::vector<uint8_t> chunks = row.twoBuffers ? TwoBufferChunks() : SampleChunks();
    const std::vector<uint8_t> file = ResourceFileWriter::Store(chunks, row.storage);
    if (row.twoBuffers && row.storage == Storage::Plain) {
        ASSERT_EQ(file.size(), 2 * kBufferSize);
    }
    disc_.WriteFile("r.bin", file);
    const int32_t handle = OpenResource("r.bin");
    ASSERT_GE(handle, 0);
    const uint32_t start = Tavik_FileAccess::GetFilePosition(handle);

    size_t cursor = 0;
    std::vector<uint8_t> buffer;
    auto readAndCheck = [&](size_t count) {
        buffer.assign(count, 0xAA);
        const bool ok = Tavik_FileAccess::ReadData(handle, buffer.data(), static_cast<uint32_t>(count));
        const bool same = std::equal(buffer.begin(), buffer.end(), chunks.begin() + static_cast<ptrdiff_t>(cursor));
        EXPECT_TRUE(ok && same) << "read of " << count << " at " << cursor << (ok ? ": wrong bytes" : ": failed");
        cursor += count;
        EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle) - start, cursor);
        uint8_t untouched = 0x5A;
        EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, &untouched, 0));
        EXPECT_EQ(untouched, 0x5A);
        EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle) - start, cursor);
        return ok && same;
    };
    for (size_t turn = 0;; ++turn) {
        const uint32_t size = row.sizes[turn % row.sizes.size()];
        if (chunks.size() - cursor < size || !readAndCheck(size)) {
            break;
        }
    }
    if (!HasFailure() && cursor < chunks.size()) {
        readAndCheck(chunks.size() - cursor);
    }
    // The Huffman coder has no end mark (past its coded length it decodes zero words), so only the
    // other two storages know where their stream ends.
    if (row.storage != Storage::Huffman) {
        uint8_t beyond[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, beyond, 4)) << "the stream has ended";
        EXPECT_EQ(std::count(beyond, beyond + 4, 0), 4) << "what did not arrive is zero";
    }
    Tavik_FileAccess::Close(handle);
}

std::vector<ReadRow> ReadRows() {
    struct Shape {
        const char* label;
        bool twoBuffers;
        std::vector<uint32_t> sizes;
    };
    const Shape shapes[] = {
        {"Bytes", false, {1}},
        {"Words", false, {4}},
        {"PastOneBuffer", false, {33000}},
        {"Mixed", false, {4, 33000, 1, 4095, 32768, 3, 32767, 65536}},
        {"WordsToABufferEnd", true, {4}},
        {"PiecesToABufferEnd", true, {4096}},
        // Every few-byte field size, so that each way the small copy overlaps its two moves is read
        // (from the buffer and from what the decoders left over) and crosses each buffer edge.
        {"FewBytes", false, {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"FewBytesToABufferEnd", true, {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    std::vector<ReadRow> rows;
    for (Storage storage : {Storage::Plain, Storage::Zlib, Storage::Huffman}) {
        for (const Shape& shape : shapes) {
            rows.push_back(ReadRow{std::string(ResourceFileWriter::StorageName(storage)) + shape.label, storage,
                                   shape.twoBuffers, shape.sizes});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Reads, FileAccessReadSizes, testing::ValuesIn(ReadRows()),
                         [](const testing::TestParamInfo<ReadRow>& info) { return info.param.label; });

// ---- Magic ----------------------------------------------------------------------------------------------

struct MagicCase {
    const char* label;
    const char* magic;
    Storage body;
    bool accepted;
    uint32_t kind;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const MagicCase& row, std::ostream* out) { *out << row.label; }

class FileAccessMagic : public FileAccessTest, public testing::WithParamInterface<MagicCase> {};

TEST_P(FileAccessMagic, MatchesTheThreeMagicsInAnyCaseAndNothingElse) {
    const MagicCase& row = GetParam();
    std::vector<uint8_t> file = ResourceFileWriter::Store(SampleChunks(), row.body);
    std::memcpy(file.data(), row.magic, 8);
    disc_.WriteFile("m.bin", file);
    const int32_t handle = Tavik_FileAccess::Open("m.bin");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Tavik_FileAccess::ProcessTavikFileHeader(handle), row.accepted);
    if (row.accepted) {
        EXPECT_EQ(Tavik_FileAccess::GetDecoderKind(handle), row.kind);
        uint8_t id[4];
        ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, id, 4));
        EXPECT_EQ(std::memcmp(id, "SRTS", 4), 0) << "the first chunk's reversed tag";
    }
    Tavik_FileAccess::Close(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Magics, FileAccessMagic,
    testing::Values(MagicCase{"Plain", "Tavik   ", Storage::Plain, true, Tavik_DecoderWrapper::KIND_NONE},
                    MagicCase{"PlainUpper", "TAVIK   ", Storage::Plain, true, Tavik_DecoderWrapper::KIND_NONE},
                    MagicCase{"ZlibMixed", "tAvIkzLB", Storage::Zlib, true, Tavik_DecoderWrapper::KIND_ZLIB},
                    MagicCase{"HuffmanLower", "tavikcmp", Storage::Huffman, true, Tavik_DecoderWrapper::KIND_HUFFMAN},
                    MagicCase{"OtherSuffix", "TavikXYZ", Storage::Plain, false, 0},
                    MagicCase{"ZlibCutShort", "TavikZl ", Storage::Zlib, false, 0},
                    MagicCase{"PlainWithTail", "Tavik  x", Storage::Plain, false, 0},
                    MagicCase{"ShortEngineWord", "Tavi    ", Storage::Plain, false, 0},
                    MagicCase{"NotTheEngine", "Gavik   ", Storage::Plain, false, 0}),
    [](const testing::TestParamInfo<MagicCase>& info) { return info.param.label; });

TEST_F(FileAccessTest, AFileShorterThanItsMagicIsRefused) {
    disc_.WriteFile("short.bin", std::string("Tavik"));
    EXPECT_LT(OpenResource("short.bin"), 0);
}

// ---- Compressed streams that are damaged ----------------------------------------------------------------

TEST_F(FileAccessTest, ATruncatedZlibStreamFailsTheRead) {
    const std::vector<uint8_t> chunks = SampleChunks();
    std::vector<uint8_t> file = ResourceFileWriter::Store(chunks, Storage::Zlib);
    file.resize(file.size() - 200);  // the header still announces the full stream
    disc_.WriteFile("cut.bin", file);
    const int32_t handle = OpenResource("cut.bin");
    ASSERT_GE(handle, 0);
    std::vector<uint8_t> data(chunks.size(), 0xAA);
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, data.data(), static_cast<uint32_t>(data.size())));
    EXPECT_EQ(data.back(), 0) << "what did not arrive is zeroed";
    Tavik_FileAccess::Close(handle);
}

// The bytes that zlib itself inflates from a zlib resource file cut short (the inner magic dropped).
size_t InflatableBytes(const std::vector<uint8_t>& file) {
    constexpr size_t kStreamStart = ResourceFileWriter::kMagicSize + 12;
    std::vector<uint8_t> input(file.begin() + kStreamStart, file.end());
    std::vector<uint8_t> output(1u << 20);
    z_stream stream{};
    inflateInit2(&stream, 13);
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    inflate(&stream, Z_NO_FLUSH);
    const size_t produced = output.size() - stream.avail_out;
    inflateEnd(&stream);
    return produced - ResourceFileWriter::kMagicSize;
}

// The stream's input is read in large pieces: a file cut short, wherever the cut falls, still has
// everything before the cut inflated, in small reads (through the output buffer) and in one large read
// (straight into the destination) alike.
TEST_F(FileAccessTest, ATruncatedZlibStreamDeliversWhatLiesBeforeTheCut) {
    const std::vector<uint8_t> chunks = SampleChunks();
    const std::vector<uint8_t> whole = ResourceFileWriter::Store(chunks, Storage::Zlib);
    for (const size_t cut : {whole.size() - 200, whole.size() * 45 / 100, whole.size() * 60 / 100,
                             whole.size() * 75 / 100}) {
        const std::vector<uint8_t> file(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
        disc_.WriteFile("cut.bin", file);
        const size_t expected = InflatableBytes(file);
        for (const uint32_t size : {4u, static_cast<uint32_t>(chunks.size())}) {
            const int32_t handle = OpenResource("cut.bin");
            ASSERT_GE(handle, 0);
            const uint32_t start = Tavik_FileAccess::GetFilePosition(handle);
            std::vector<uint8_t> data(chunks.size(), 0xAA);
            size_t offset = 0;
            while (offset + size <= data.size() && Tavik_FileAccess::ReadData(handle, data.data() + offset, size)) {
                offset += size;
            }
            const size_t arrived = Tavik_FileAccess::GetFilePosition(handle) - start;
            EXPECT_EQ(arrived, expected) << "cut at " << cut << ", reads of " << size;
            EXPECT_TRUE(std::equal(data.begin(), data.begin() + static_cast<ptrdiff_t>(arrived), chunks.begin()))
                << "cut at " << cut << ", reads of " << size;
            Tavik_FileAccess::Close(handle);
        }
    }
}

TEST_F(FileAccessTest, ADamagedZlibStreamFailsTheRead) {
    const std::vector<uint8_t> chunks = SampleChunks();
    std::vector<uint8_t> file = ResourceFileWriter::Store(chunks, Storage::Zlib);
    for (size_t i = 200; i < 260; ++i) {
        file[i] ^= 0x5A;
    }
    disc_.WriteFile("bad.bin", file);
    const int32_t handle = OpenResource("bad.bin");
    ASSERT_GE(handle, 0);
    std::vector<uint8_t> data(chunks.size());
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, data.data(), static_cast<uint32_t>(data.size())));
    Tavik_FileAccess::Close(handle);
}

struct HeaderDamage {
    const char* label;
    size_t offset;  // file offset of the word to overwrite
    uint32_t value;
};

void PrintTo(const HeaderDamage& row, std::ostream* out) { *out << row.label; }

class FileAccessHuffmanHeader : public FileAccessTest, public testing::WithParamInterface<HeaderDamage> {};

// The coder's own tables take any header, so a file is never refused for one; what its stream then
// decodes to is the chunk loader's to judge.
TEST_P(FileAccessHuffmanHeader, AHeaderTheEncoderNeverWritesStillOpensTheFile) {
    std::vector<uint8_t> file = ResourceFileWriter::Store(SampleChunks(), Storage::Huffman);
    const HeaderDamage& row = GetParam();
    for (int i = 0; i < 4; ++i) {
        file[row.offset + static_cast<size_t>(i)] = static_cast<uint8_t>(row.value >> (24 - 8 * i));
    }
    disc_.WriteFile("h.bin", file);
    const int32_t handle = Tavik_FileAccess::Open("h.bin");
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(Tavik_FileAccess::ProcessTavikFileHeader(handle));
    EXPECT_EQ(Tavik_FileAccess::GetDecoderKind(handle), Tavik_DecoderWrapper::KIND_HUFFMAN);
    std::vector<uint8_t> data(4096);
    Tavik_FileAccess::ReadData(handle, data.data(), static_cast<uint32_t>(data.size()));  // ends, whatever it holds
    Tavik_FileAccess::Close(handle);
}

// Header fields: coded length at 8, counts of lengths 1..11 at 16..59.
INSTANTIATE_TEST_SUITE_P(Damages, FileAccessHuffmanHeader,
                         testing::Values(HeaderDamage{"NegativeCount", 16 + 4 * 4, 0xFFFFFFFFu},
                                         HeaderDamage{"OverFullCodeSpace", 16, 3},
                                         HeaderDamage{"MoreCodesThanSymbols", 16 + 4 * 10, 300},
                                         HeaderDamage{"CodedLengthNotWords", 8, 4099}),
                         [](const testing::TestParamInfo<HeaderDamage>& info) { return info.param.label; });

// ---- Start-up -----------------------------------------------------------------------------------------------

TEST_F(FileAccessTest, StartingUpSwitchesTheDiscLibrarysFatalErrorMessagingOn) {
    Tavik_FileAccess::Shutdown();
    console::disc::SetAutoFatalMessaging(false);
    Tavik_FileAccess::Initialise();
    EXPECT_TRUE(console::disc::IsAutoFatalMessaging());
}

// ---- Handles ----------------------------------------------------------------------------------------------

TEST_F(FileAccessTest, AThirdFileIsRefusedAndTheTwoOpenOnesAreUntouched) {
    disc_.WriteFile("one.bin", std::vector<uint8_t>{1, 2, 3, 4});
    disc_.WriteFile("two.bin", std::vector<uint8_t>{5, 6, 7, 8});
    disc_.WriteFile("three.bin", std::vector<uint8_t>{9});
    const int32_t first = Tavik_FileAccess::Open("one.bin");
    const int32_t second = Tavik_FileAccess::Open("two.bin");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    uint8_t byte = 0;
    ASSERT_TRUE(Tavik_FileAccess::ReadData(first, &byte, 1));
    EXPECT_EQ(Tavik_FileAccess::Open("three.bin"), -1);
    ASSERT_TRUE(Tavik_FileAccess::ReadData(first, &byte, 1));
    EXPECT_EQ(byte, 2);
    ASSERT_TRUE(Tavik_FileAccess::ReadData(second, &byte, 1));
    EXPECT_EQ(byte, 5);
    EXPECT_STREQ(Tavik_FileAccess::GetFilename(second), "two.bin");

    Tavik_FileAccess::Close(first);
    Tavik_FileAccess::Close(first);  // a second close changes nothing
    const int32_t third = Tavik_FileAccess::Open("three.bin");
    EXPECT_EQ(third, first);
    EXPECT_EQ(Tavik_FileAccess::Open("one.bin"), -1);
    Tavik_FileAccess::Close(second);
    Tavik_FileAccess::Close(third);
    EXPECT_EQ(Tavik_FileAccess::Open("missing.bin"), -1);
}

TEST_F(FileAccessTest, BadHandlesReadNothing) {
    uint8_t byte = 0;
    for (int32_t handle : {-1, 0, 1, 2}) {
        EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, &byte, 1)) << handle;
        EXPECT_FALSE(Tavik_FileAccess::SkipData(handle, 1)) << handle;
        EXPECT_FALSE(Tavik_FileAccess::ProcessTavikFileHeader(handle)) << handle;
        EXPECT_STREQ(Tavik_FileAccess::GetFilename(handle), "");
    }
}

// ---- The console half's buffer ------------------------------------------------------------------------------

TEST_F(FileAccessTest, APlainReadPastTheEndDeliversWhatThereIsAndFails) {
    disc_.WriteFile("ten.bin", std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const int32_t handle = Tavik_FileAccess::Open("ten.bin");
    ASSERT_GE(handle, 0);
    uint8_t buffer[8];
    ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, 6));
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, buffer, 8));
    const uint8_t expected[8] = {6, 7, 8, 9, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);
    EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle), 10u);
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, buffer, 1));
    Tavik_FileAccess::Close(handle);
}

// A plain file's position is where its reads and skips have brought it, and at the end of the file it
// stays there however the file was reached: the last disc read is padded to the drive's 32-byte unit, and
// none of that padding counts.
struct FileEndRow {
    const char* label;
    uint32_t size;
    uint32_t skip;  // the first skip, from the start
    bool skipOk;
};

void PrintTo(const FileEndRow& row, std::ostream* out) { *out << row.label; }

class FileAccessPlainEnd : public FileAccessTest, public testing::WithParamInterface<FileEndRow> {};

TEST_P(FileAccessPlainEnd, TheEndOfAPlainFileIsItsLength) {
    const FileEndRow& row = GetParam();
    disc_.WriteFile("end.bin", Pattern(row.size, 6));
    const int32_t handle = Tavik_FileAccess::Open("end.bin");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Tavik_FileAccess::SkipData(handle, row.skip), row.skipOk);
    EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle), row.size);
    uint8_t word[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, word, 4));
    EXPECT_EQ(std::count(word, word + 4, 0), 4) << "what did not arrive is zero";
    EXPECT_FALSE(Tavik_FileAccess::SkipData(handle, 1));
    EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle), row.size);
    Tavik_FileAccess::Close(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FileAccessPlainEnd,
    testing::Values(FileEndRow{"SmallFileSkippedToItsEnd", 10, 10, true},
                    FileEndRow{"SmallFileSkippedPastItsEnd", 10, 11, false},
                    FileEndRow{"WholeBuffersSkippedToTheirEnd", 2 * kBufferSize, 2 * kBufferSize, true},
                    FileEndRow{"LongFileSkippedToItsEnd", 2 * kBufferSize + 10, 2 * kBufferSize + 10, true},
                    FileEndRow{"LongFileSkippedPastItsEnd", 2 * kBufferSize + 10, 3 * kBufferSize, false}),
    [](const testing::TestParamInfo<FileEndRow>& info) { return info.param.label; });

// Small reads are served from the bytes the buffer holds; one that takes exactly the bytes left refills
// the buffer at once, as a large one does, and the reads on both sides of the refill land on the right bytes.
TEST_F(FileAccessTest, ASmallReadThatEmptiesTheBufferRefillsItAtOnce) {
    const std::vector<uint8_t> data = Pattern(3 * kBufferSize, 11);
    disc_.WriteFile("words.bin", data);
    console::disc::ResetStatistics();
    const int32_t handle = Tavik_FileAccess::Open("words.bin");
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, kBufferSize - 12));
    size_t cursor = kBufferSize - 12;
    for (const uint32_t readsAfter : {1u, 1u, 2u, 2u}) {
        uint8_t word[4] = {};
        ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, word, 4)) << "at " << cursor;
        EXPECT_TRUE(std::equal(word, word + 4, data.begin() + static_cast<ptrdiff_t>(cursor))) << "at " << cursor;
        cursor += 4;
        EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle), cursor);
        EXPECT_EQ(console::disc::GetStatistics().reads, readsAfter) << "after the read that ended at " << cursor;
    }
    Tavik_FileAccess::Close(handle);
}

// A handle's buffered bytes go with its file: once it is closed a read on it fails and writes nothing, and
// the same handle opened on a compressed file delivers the decoded stream, not the coded bytes that the
// console half now holds for it.
TEST_F(FileAccessTest, AHandleReopenedOnACompressedFileReadsItsDecodedStream) {
    const std::vector<uint8_t> chunks = SampleChunks();
    disc_.WriteFile("plain.bin", ResourceFileWriter::Store(chunks, Storage::Plain));
    for (const Storage storage : {Storage::Zlib, Storage::Huffman}) {
        const std::string name = ResourceFileWriter::StorageName(storage);
        disc_.WriteFile(name + ".bin", ResourceFileWriter::Store(chunks, storage));
        const int32_t handle = OpenResource("plain.bin");
        ASSERT_GE(handle, 0);
        uint8_t word[4] = {};
        ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, word, 4));
        Tavik_FileAccess::Close(handle);
        std::fill(word, word + 4, 0xAA);
        EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, word, 4)) << name;
        EXPECT_EQ(std::count(word, word + 4, 0xAA), 4) << name << ": a closed handle writes nothing";

        ASSERT_EQ(OpenResource(name + ".bin"), handle) << name;
        const uint32_t start = Tavik_FileAccess::GetFilePosition(handle);
        for (size_t cursor = 0; cursor < 64; cursor += 4) {
            ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, word, 4)) << name << " at " << cursor;
            EXPECT_TRUE(std::equal(word, word + 4, chunks.begin() + static_cast<ptrdiff_t>(cursor)))
                << name << " at " << cursor;
            EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle) - start, cursor + 4) << name;
        }
        Tavik_FileAccess::Close(handle);
    }
}

TEST_F(FileAccessTest, DiscReadsAreWholeBuffersAndLongSkipsSeek) {
    const std::vector<uint8_t> data = Pattern(300000, 3);
    disc_.WriteFile("big.bin", data);
    disc_.WriteFile("small.bin", Pattern(1000, 4));

    console::disc::ResetStatistics();
    int32_t handle = Tavik_FileAccess::Open("small.bin");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(console::disc::GetStatistics().reads, 1u);
    EXPECT_EQ(console::disc::GetStatistics().bytesRead, 1024u) << "a small file is read whole, rounded up to 32";
    Tavik_FileAccess::Close(handle);

    console::disc::ResetStatistics();
    handle = Tavik_FileAccess::Open("big.bin");
    ASSERT_GE(handle, 0);
    std::vector<uint8_t> buffer(kBufferSize);
    // Ending exactly at the buffer's end refills it at once.
    ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, buffer.data(), kBufferSize));
    EXPECT_EQ(console::disc::GetStatistics().reads, 2u);

    ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, buffer.data(), 10000 - 0));  // position 42768, 10000 into the buffer
    console::disc::ResetStatistics();
    ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, 100000));
    EXPECT_EQ(console::disc::GetStatistics().seeks, 1u) << "two whole buffers are passed over";
    EXPECT_EQ(console::disc::GetStatistics().reads, 1u);
    uint8_t byte = 0;
    ASSERT_TRUE(Tavik_FileAccess::ReadData(handle, &byte, 1));
    EXPECT_EQ(byte, data[kBufferSize + 10000 + 100000]);
    Tavik_FileAccess::Close(handle);
}

TEST_F(FileAccessTest, AFailingDiscReadFailsTheRead) {
    disc_.WriteFile("shrinks.bin", Pattern(100000, 5));
    const int32_t handle = Tavik_FileAccess::Open("shrinks.bin");
    ASSERT_GE(handle, 0);
    std::filesystem::resize_file(disc_.HostPath("shrinks.bin"), 1000);
    std::vector<uint8_t> buffer(40000);
    EXPECT_FALSE(Tavik_FileAccess::ReadData(handle, buffer.data(), 40000));
    Tavik_FileAccess::Close(handle);
}

TEST_F(FileAccessTest, FileExistsAndSize) {
    disc_.WriteFile("Graphics/Gfx.tvkBE", Pattern(77, 1));
    EXPECT_TRUE(Tavik_FileAccess::Platform_FileExists("graphics\\gfx.tvkbe"));
    EXPECT_FALSE(Tavik_FileAccess::Platform_FileExists("graphics\\none.tvkbe"));
    const int32_t handle = Tavik_FileAccess::Open("graphics\\gfx.tvkbe");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Tavik_FileAccess::Platform_GetFileSize(handle), 77u);
    Tavik_FileAccess::Close(handle);
}

}  // namespace Tavik_FileAccess_test_scope
}  // namespace
