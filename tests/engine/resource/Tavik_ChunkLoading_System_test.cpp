/*
 * Builds chunk files on a scratch disc, runs them through LoadTavikFile and checks which reader or
 * parser gets a chunk, what makes a load fail and how the loading bar follows it. The fixture puts
 * recording readers into the loader's table, keeps those it replaced and puts them back
 * afterwards. Readers and the parser are plain functions, so they leave their findings in globals,
 * which SetUp clears in part and the tests compare after the load. Two parameterised fixtures
 * repeat a test for different storages and for different ways to break the stream.
 */
#include "engine/resource/Tavik_ChunkLoading_System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/render/Tavik_ProgressDisplay.h"
#include "engine/resource/Tavik_Chunk_File_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace tools {
namespace Tavik_ChunkLoading_System_test_scope {
// Storages print as their names in test listings and failures (ADL finds it beside the type).
inline void PrintTo(ResourceFileWriter::Storage storage, std::ostream* out) {
    *out << ResourceFileWriter::StorageName(storage);
}
}  // namespace Tavik_ChunkLoading_System_test_scope
}  // namespace tools

namespace {
namespace Tavik_ChunkLoading_System_test_scope {

using tools::ChunkWriter;
using tools::ResourceFileWriter;
using Storage = ResourceFileWriter::Storage;

void QuietReport(const char* /*text*/) {}

// What the test readers saw, in order.
struct Seen {
    std::string tag;
    // In bytes, with the extra words: 16 for a plain header, 24 with two extra words.
    uint32_t headerSize;
    std::vector<uint32_t> extraWords;
    uint32_t firstWord;
};
std::vector<Seen> g_seen;
bool g_readerResult = true;

bool RecordingReader(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    Seen seen;
    char tag[5];
    header.GetTag(tag);
    seen.tag = tag;
    seen.headerSize = header.GetHeaderSize();
    for (uint32_t i = 0; i < header.GetExtraWordCount(); ++i) {
        seen.extraWords.push_back(header.GetExtraWord(i));
    }
    seen.firstWord = 0;
    // Takes one word and leaves the rest, so the loader has to find the next chunk by the size in
    // the header and not by where the reader stopped.
    stream.ReadU32(seen.firstWord);
    g_seen.push_back(seen);
    return g_readerResult;
}

// Reads one word more than its chunk holds.
bool OverrunningReader(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    uint32_t word = 0;
    // The <= gives the one read too many: with a size of 24 and a header of 16 the body has two
    // words, and i runs over 0, 1 and 2. The true at the end shows that the loader finds the
    // overrun by itself.
    for (uint32_t i = 0; i <= (header.GetSize() - header.GetHeaderSize()) / 4; ++i) {
        stream.ReadU32(word);
    }
    return true;
}

// Reads past its chunk through the file layer directly, as readers that take the handle do.
bool OverrunningHandleReader(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    // The size counts the header too, which has been read already. For a chunk of 24 bytes this
    // asks for 24 where 8 are left, 16 too many.
    std::vector<uint8_t> bytes(header.GetSize());
    Tavik_FileAccess::ReadData(stream.GetFileHandle(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

std::string g_nestedFile;
bool g_nestedResult = false;

bool NestingReader(const Tavik_Chunk_Header& /*header*/, Tavik_Chunk_Stream& /*stream*/) {
    g_nestedResult = LoadTavikFile(g_nestedFile.c_str());
    return true;
}

int g_parserCalls = 0;
bool g_parserReadsHeader = false;

bool TestParser(Tavik_Chunk_Header* header, Tavik_Chunk_File_Stream* stream) {
    ++g_parserCalls;
    if (g_parserReadsHeader) {
        // 20 bytes are the 16 of a plain header and one extra word, as XXXX and YYYY are written.
        stream->ReadChunk_GetNextHeader(*header, 20);
        uint32_t word = 0;
        stream->ReadU32(word);
        g_seen.push_back(Seen{"parser", header->GetHeaderSize(), {header->GetExtraWord(0)}, word});
    }
    // False is given whether or not the header was taken, and the load goes on with the next chunk
    // in both cases.
    return false;
}

class CountingDisplay : public Tavik_ProgressDisplay {
public:
    explicit CountingDisplay(float start) : Tavik_ProgressDisplay(start) {}
    bool Update(float value) override {
        // Compared before the value is stored. The answer decides whether the loader draws a
        // frame, so the same value twice gives one render.
        const bool changed = value != m_fValue;
        m_fValue = value;
        values.push_back(value);
        return changed;
    }
    void Render() override { ++renders; }
    std::vector<float> values;
    int renders = 0;
};

// Tags have four characters, hence the space in the last one. The order matters: previous_ is
// matched to this list by position.
constexpr const char* kTestTags[] = {"ATBL", "GISN", "STPS", "FONT", "FOG "};

class ChunkLoadingTest : public testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        console::disc::ClearDriveStatusScript();
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        g_seen.clear();
        g_readerResult = true;
        g_parserCalls = 0;
        g_parserReadsHeader = false;
        for (const char* tag : kTestTags) {
            // SetChunkReader returns the reader it replaces, which TearDown needs to restore the
            // table for other tests.
            previous_.push_back(Tavik_ChunkLoading_System::SetChunkReader(ChunkWriter::TagID(tag), RecordingReader));
        }
        SetProjectSpecificChunkParser(nullptr);
        // The size is static and would carry over from an earlier test; at 0 the bar is not
        // updated.
        Tavik_ChunkLoading_System::s_fUncompressedFileSize = 0.0f;
    }
    void TearDown() override {
        for (size_t i = 0; i < previous_.size(); ++i) {
            Tavik_ChunkLoading_System::SetChunkReader(ChunkWriter::TagID(kTestTags[i]), previous_[i]);
        }
        SetProjectSpecificChunkParser(nullptr);
        // The displays are locals of the test bodies and are gone by now, so the loader must not
        // keep its pointer to one.
        Tavik_ChunkLoading_System::KillLoadingBar();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    void Write(const std::string& name, const ChunkWriter& writer, Storage storage = Storage::Plain) {
        disc_.WriteFile(name, ResourceFileWriter::Store(writer.Data(), storage));
    }

    tools::ScratchDisc disc_;
    std::vector<Tavik_ChunkReader> previous_;
};

TEST_F(ChunkLoadingTest, AFileOfOnlyTheTerminatorLoadsAndCallsNoReader) {
    ChunkWriter writer;
    writer.Terminator();
    Write("empty.tvkBE", writer);
    EXPECT_TRUE(LoadTavikFile("empty.tvkBE"));
    EXPECT_TRUE(g_seen.empty());
    // The level is back at -1 and handle 0 is closed once no load is running; the next test checks
    // the same after a failure.
    EXPECT_EQ(Tavik_ChunkLoading_System::s_iRecursionLevel, -1);
    EXPECT_FALSE(Tavik_FileAccess::IsOpen(0));
}

TEST_F(ChunkLoadingTest, MissingFilesAndRefusedMagicsLoadNothing) {
    EXPECT_FALSE(LoadTavikFile("missing.tvkBE"));
    disc_.WriteFile("bad.tvkBE", std::string("NotTavik and more"));
    EXPECT_FALSE(LoadTavikFile("bad.tvkBE"));
    EXPECT_EQ(Tavik_ChunkLoading_System::s_iRecursionLevel, -1);
    EXPECT_FALSE(Tavik_FileAccess::IsOpen(0));
}

class ChunkLoadingStorage : public ChunkLoadingTest, public testing::WithParamInterface<Storage> {};

TEST_P(ChunkLoadingStorage, EachTagGoesToItsReaderWithItsHeader) {
    ChunkWriter writer;
    writer.Begin("ATBL", 1, 0, {11, 12}).U32(100).End();  // a header of 24 bytes: 16 + 2 words
    writer.Begin("GISN", 0, 0, std::vector<uint32_t>(25, 5)).U32(200).U32(0).End();  // 116 bytes
    writer.Begin("STPS", 0, 0, std::vector<uint32_t>(12, 6)).U32(300).End();         // 64 bytes
    writer.Begin("FONT").U32(400).Padding(100).End();
    writer.Begin("FOG ").U32(500).End();
    writer.Terminator();
    Write("tags.tvkBE", writer, GetParam());
    ASSERT_TRUE(LoadTavikFile("tags.tvkBE"));
    ASSERT_EQ(g_seen.size(), 5u);
    const std::vector<std::string> tags = {"ATBL", "GISN", "STPS", "FONT", "FOG "};
    const std::vector<uint32_t> sizes = {24, 116, 64, 16, 16};
    for (size_t i = 0; i < g_seen.size(); ++i) {
        EXPECT_EQ(g_seen[i].tag, tags[i]);
        EXPECT_EQ(g_seen[i].headerSize, sizes[i]) << tags[i];
        // The words 100 to 500 follow the order of the chunks, so this also shows that no reader
        // got another one's data.
        EXPECT_EQ(g_seen[i].firstWord, 100u * (i + 1)) << tags[i];
    }
    EXPECT_EQ(g_seen[0].extraWords, (std::vector<uint32_t>{11, 12}));
}

INSTANTIATE_TEST_SUITE_P(Storages, ChunkLoadingStorage, testing::Values(Storage::Plain, Storage::Zlib, Storage::Huffman),
                         [](const testing::TestParamInfo<Storage>& info) {
                             return std::string(ResourceFileWriter::StorageName(info.param));
                         });

TEST_F(ChunkLoadingTest, SkippedChunksAndFailingReadersDoNotStopTheLoad) {
    g_readerResult = false;
    ChunkWriter writer;
    writer.Begin("PADD").Padding(4080, 0xEE).End();  // 4096 bytes in all
    writer.Begin("ENGU").U32(1).End();
    writer.Begin("XXXX", 0, 0).U32(2).End();         // outside the table
    writer.Begin("TEXT", 0, 0, {3}).U32(3).End();    // a table tag with no reader yet
    writer.Begin("ATBL", 0, 0, {0, 0}).U32(4).U32(5).End();
    writer.Begin("FONT").U32(6).End();
    writer.Terminator();
    Write("skips.tvkBE", writer);
    EXPECT_TRUE(LoadTavikFile("skips.tvkBE"));
    ASSERT_EQ(g_seen.size(), 2u) << "the failing ATBL reader does not stop FONT";
    EXPECT_EQ(g_seen[0].firstWord, 4u);
    EXPECT_EQ(g_seen[1].firstWord, 6u);
}

TEST_F(ChunkLoadingTest, TheGamesParserSeesOnlyTagsOutsideTheTable) {
    SetProjectSpecificChunkParser(TestParser);
    ChunkWriter writer;
    writer.Begin("ENGU").U32(1).End();
    writer.Begin("XXXX", 0, 0, {41}).U32(2).End();
    writer.Begin("YYYY", 0, 0, {42}).U32(3).U32(99).End();
    writer.Begin("FONT").U32(4).End();
    writer.Terminator();
    Write("game.tvkBE", writer);

    // First the parser leaves the header unread, so the loader has to pass over both chunks for
    // it.
    g_parserReadsHeader = false;
    EXPECT_TRUE(LoadTavikFile("game.tvkBE"));
    EXPECT_EQ(g_parserCalls, 2) << "ENGU never reaches the parser";
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].firstWord, 4u);

    g_seen.clear();
    g_parserCalls = 0;
    g_parserReadsHeader = true;  // takes XXXX and YYYY with a 20-byte header
    EXPECT_TRUE(LoadTavikFile("game.tvkBE"));
    // XXXX, YYYY and FONT in file order, so entry 1 is YYYY, with extra word 42 and first word 3.
    // Its second word, 99, stays unread and does not disturb FONT.
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[1].tag, "parser");
    EXPECT_EQ(g_seen[1].extraWords[0], 42u);
    EXPECT_EQ(g_seen[1].firstWord, 3u);
    EXPECT_EQ(g_seen[2].firstWord, 4u);
}

struct Breakage {
    const char* label;
    Tavik_ChunkReader fontReader;
    size_t cutBytes;        // bytes cut from the end of the chunk stream
    uint32_t fontSizeField; // 0: as written
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const Breakage& row, std::ostream* out) { *out << row.label; }

class ChunkLoadingBroken : public ChunkLoadingTest, public testing::WithParamInterface<Breakage> {};

TEST_P(ChunkLoadingBroken, ASequenceThatBreaksOffFailsTheLoad) {
    const Breakage& row = GetParam();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FONT"), row.fontReader);
    ChunkWriter writer;
    writer.Begin("ATBL", 0, 0, {0, 0}).U32(1).End();
    const size_t fontStart = writer.Size();
    writer.Begin("FONT").U32(2).U32(3).End();
    writer.Begin("STPS", 0, 0, std::vector<uint32_t>(12, 0)).U32(4).End();
    writer.Terminator();
    if (row.fontSizeField != 0) {
        // The size field lies 4 bytes into a chunk, behind the tag. It is patched after the chunks
        // are complete, so the damage is confined to this one number.
        writer.PatchU32(fontStart + 4, row.fontSizeField);
    }
    std::vector<uint8_t> chunks = writer.Data();
    // The terminator takes the last 16 bytes. Cutting 22 removes it and 6 bytes of STPS: its one
    // body word and the last 2 bytes of its 64-byte header.
    chunks.resize(chunks.size() - row.cutBytes);
    disc_.WriteFile("broken.tvkBE", ResourceFileWriter::Store(chunks, Storage::Plain));
    EXPECT_FALSE(LoadTavikFile("broken.tvkBE"));
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].tag, "ATBL") << "chunks before the break are processed";
    EXPECT_EQ(Tavik_ChunkLoading_System::s_iRecursionLevel, -1);
}

// Each row breaks one thing: the end of the stream, the FONT reader or the FONT size. A size of 8
// is smaller than the 16-byte header, and 100000 reaches far past the file.
INSTANTIATE_TEST_SUITE_P(
    Breakages, ChunkLoadingBroken,
    testing::Values(Breakage{"TerminatorMissing", RecordingReader, 16, 0},
                    Breakage{"CutInsideTheLastChunk", RecordingReader, 22, 0},
                    Breakage{"ReaderOverrunsItsChunk", OverrunningReader, 0, 0},
                    Breakage{"ReaderOverrunsThroughTheHandle", OverrunningHandleReader, 0, 0},
                    Breakage{"ChunkSizeBelowItsHeader", RecordingReader, 0, 8},
                    Breakage{"ChunkSizePastTheFile", RecordingReader, 0, 100000}),
    [](const testing::TestParamInfo<Breakage>& info) { return info.param.label; });

TEST_F(ChunkLoadingTest, CompressedFilesThatBreakOffFailToo) {
    ChunkWriter writer;
    writer.Begin("FONT").U32(2).End();
    writer.Begin("FONT").U32(3).End();
    const size_t secondStart = 20;
    writer.PatchU32(secondStart + 4, 5000);  // reaches past the end of the stream
    writer.Terminator();
    for (Storage storage : {Storage::Zlib, Storage::Huffman}) {
        g_seen.clear();
        Write("broken.tvkBE", writer, storage);
        EXPECT_FALSE(LoadTavikFile("broken.tvkBE")) << ResourceFileWriter::StorageName(storage);
        // Both readers run, since the second chunk's header and word are intact; the load fails on
        // the way to its claimed end at 5000 bytes.
        EXPECT_EQ(g_seen.size(), 2u);
    }
}

TEST_F(ChunkLoadingTest, TheLoadingBarFollowsTheOutermostFile) {
    CountingDisplay display(0.2f);
    Tavik_ChunkLoading_System::UseLoadingBar(&display, 0.6f, nullptr);
    Tavik_ChunkLoading_System::SetFileSize(1000);
    Tavik_ChunkLoading_System::UpdateLoadingBarWithForcedFilePosition(500);
    ASSERT_FALSE(display.values.empty());
    // The bar runs from the display's start of 0.2 to the given 0.6: halfway, 0.2 + 0.5 * 0.4 =
    // 0.4.
    EXPECT_FLOAT_EQ(display.values.back(), 0.4f);
    EXPECT_EQ(display.renders, 1) << "the display changed, so a frame is drawn";
    Tavik_ChunkLoading_System::UpdateLoadingBarWithForcedFilePosition(500);
    EXPECT_EQ(display.renders, 1) << "no change, no frame";
    Tavik_ChunkLoading_System::UpdateLoadingBarWithForcedFilePosition(100000);
    // The limit is 1.0 and not the 0.6 given as the end.
    EXPECT_FLOAT_EQ(display.values.back(), 1.0f) << "clamped";
    Tavik_ChunkLoading_System::SetFileSize(0);
    const size_t updates = display.values.size();
    Tavik_ChunkLoading_System::UpdateLoadingBarWithForcedFilePosition(10);
    EXPECT_EQ(display.values.size(), updates) << "no size, no update";
}

TEST_F(ChunkLoadingTest, OnlyTheOutermostFilesInformationSetsTheSize) {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FONT"), NestingReader);
    ChunkWriter inner;
    inner.Begin("FNFO").U32(999999).End().Terminator();
    Write("inner.tvkBE", inner, Storage::Zlib);
    g_nestedFile = "inner.tvkBE";

    ChunkWriter outer;
    outer.Begin("FNFO", 1).U32(4000).U32(0xFFFF).End();  // version 1: a second word, skipped
    outer.Begin("FONT").End();
    outer.Begin("ATBL", 0, 0, {0, 0}).Padding(3000).End();
    outer.Terminator();
    Write("outer.tvkBE", outer);

    CountingDisplay display(0.0f);
    Tavik_ChunkLoading_System::UseLoadingBar(&display, 1.0f, nullptr);
    EXPECT_TRUE(LoadTavikFile("outer.tvkBE"));
    EXPECT_TRUE(g_nestedResult);
    // The inner file's 999999 must not replace this, or the outer bar would jump back.
    EXPECT_FLOAT_EQ(Tavik_ChunkLoading_System::s_fUncompressedFileSize, 4000.0f);
    ASSERT_FALSE(display.values.empty());
    // After the FNFO chunk (position 8 + 24) the bar follows the file to its end.
    EXPECT_FLOAT_EQ(display.values.front(), 32.0f / 4000.0f);
    // The file has 8 bytes before the chunks. The last update comes when the terminator's tag has
    // been read, with 12 of its 16 bytes left: 8 + 3080 - 12 = 3076, or 0.769 of 4000.
    const float expectedEnd = static_cast<float>(8 + outer.Size() - 12) / 4000.0f;
    EXPECT_FLOAT_EQ(display.values.back(), expectedEnd);
    EXPECT_GT(display.renders, 0);
}

}  // namespace Tavik_ChunkLoading_System_test_scope
}  // namespace
