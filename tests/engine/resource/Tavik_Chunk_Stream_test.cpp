/*
 * Checks how chunk data is read and written through the different kinds of stream: memory, a
 * caller's cursor, a save block, a measuring dummy and a file. Most reading cases build their
 * bytes with ChunkWriter, lay a stream over them and compare both the values and the position left
 * behind. Chunks are read in a fixed order of ID, header, body and end, and a failed read stops
 * the steps after it. The cases share no stream or data, but the file case also changes the
 * process-wide disc folder, file layer and report sink, and sets them again at its end.
 */
#include "engine/resource/Tavik_Chunk_Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/resource/Tavik_Chunk_ChunkBuffer_Stream.h"
#include "engine/resource/Tavik_Chunk_Dummy_Stream.h"
#include "engine/resource/Tavik_Chunk_File_Stream.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace Tavik_Chunk_Stream_test_scope {

using tools::ChunkWriter;

// The stream gets a pointer to the vector's bytes, so callers keep the writer in a local declared
// before the stream. That way the bytes outlast it whether or not the stream copies them.
Tavik_Chunk_Memory_Stream Over(const std::vector<uint8_t>& bytes) {
    return Tavik_Chunk_Memory_Stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// ---- The chunk protocol -------------------------------------------------------------------------------

TEST(ChunkStream, ReadersThatReadLessLandOnTheNextChunk) {
    ChunkWriter writer;
    writer.Begin("AAAA", 3, 0x10).U32(1).U32(2).U32(3).End();
    writer.Begin("BBBB", 0, 0).End();  // header only
    // The extra word 77 belongs to the header, which makes that header 16 + 4 = 20 bytes. This is
    // why the third chunk is read below with a header size of 20.
    writer.Begin("CCCC", 0, 0, {77}).U32(9).End();
    writer.Terminator();
    auto stream = Over(writer.Data());

    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    EXPECT_EQ(header.GetID(), TAVIK_CHUNK_ID("AAAA"));
    EXPECT_EQ(stream.GetState(), Tavik_Chunk_Stream::STATE_ID_READ);
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, 16));
    // The stored size counts the header too: 16 bytes of header and three words of 4 make 28,
    // which leaves 12 bytes of body.
    EXPECT_EQ(header.GetSize(), 28u);
    EXPECT_EQ(header.GetVersion(), 3u);
    EXPECT_EQ(header.GetFlags(), 0x10u);
    EXPECT_EQ(stream.GetChunkBytesLeft(), 12u);
    ASSERT_TRUE(stream.ReadChunk_End());  // nothing read: skipped whole

    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    EXPECT_EQ(header.GetID(), TAVIK_CHUNK_ID("BBBB"));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, 16));
    EXPECT_EQ(stream.GetChunkBytesLeft(), 0u);
    ASSERT_TRUE(stream.ReadChunk_End());

    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, 20));
    EXPECT_EQ(header.GetExtraWordCount(), 1u);
    EXPECT_EQ(header.GetExtraWord(0), 77u);
    uint32_t value = 0;
    ASSERT_TRUE(stream.ReadU32(value));
    EXPECT_EQ(value, 9u);
    ASSERT_TRUE(stream.ReadChunk_End());

    // The terminator gives false, just as a failure does. A caller tells the two apart by the
    // state.
    EXPECT_FALSE(stream.ReadChunk_GetNextID(header));
    EXPECT_EQ(stream.GetState(), Tavik_Chunk_Stream::STATE_TERMINATOR_READ);
}

TEST(ChunkStream, ReadsPastTheChunksEndFailAndBreakTheSequence) {
    ChunkWriter writer;
    writer.Begin("AAAA", 0, 0).U32(0x11223344).End();
    writer.Begin("BBBB", 0, 0).U32(5).End();
    writer.Terminator();
    auto stream = Over(writer.Data());
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, 16));
    uint16_t half = 0;
    ASSERT_TRUE(stream.ReadU16(half));
    // Starts out non-zero so that the zero expected below proves that the failed read cleared it.
    // The next chunk's bytes do follow in memory, so it is the chunk's end that stops this read,
    // not the end of the data.
    uint32_t word = 0xFFFFFFFFu;
    EXPECT_FALSE(stream.ReadU32(word)) << "two bytes are left in the chunk";
    EXPECT_EQ(word, 0u);
    EXPECT_TRUE(stream.IsInError());
    // Two bytes would still fit, but the error sticks: after one failed read the stream refuses
    // further data, the chunk's end and the next ID.
    EXPECT_FALSE(stream.ReadU16(half));
    EXPECT_FALSE(stream.ReadChunk_End());
    EXPECT_FALSE(stream.ReadChunk_GetNextID(header));
}

// One header that must be refused: sizeField replaces the size stored in the chunk, and headerSize
// is the size the reader asks for.
struct BadHeader {
    const char* label;
    uint32_t sizeField;
    uint32_t headerSize;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const BadHeader& row, std::ostream* out) { *out << row.label; }

class ChunkStreamBadHeader : public testing::TestWithParam<BadHeader> {};

TEST_P(ChunkStreamBadHeader, IsRefused) {
    ChunkWriter writer;
    // Two extra words make a 24-byte header, and one data word brings the true size to 28. Rows
    // that keep 28 as the size therefore test the header size alone.
    writer.BeginUnchecked(TAVIK_CHUNK_ID("AAAA"), 0, 0, {1, 2}).U32(3).End();
    writer.Terminator();
    // Offset 4 is the size word, right behind the four-byte tag.
    writer.PatchU32(4, GetParam().sizeField);
    auto stream = Over(writer.Data());
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    EXPECT_FALSE(stream.ReadChunk_GetNextHeader(header, GetParam().headerSize));
    EXPECT_TRUE(stream.IsInError());
}

// Each row breaks a different rule. A size of 20 covers the common 16 bytes but not the 24 asked
// for, and 1000 runs past the buffer. A header size of 18 would fit in the 28 bytes but is no
// multiple of four, while 516 is one but exceeds the whole chunk.
INSTANTIATE_TEST_SUITE_P(Headers, ChunkStreamBadHeader,
                         testing::Values(BadHeader{"SizeBelowTheCommonHeader", 12, 16},
                                         BadHeader{"SizeBelowTheTagsHeader", 20, 24},
                                         BadHeader{"SizePastTheData", 1000, 16},
                                         BadHeader{"HeaderSizeNotWords", 28, 18},
                                         BadHeader{"HeaderSizeTooLarge", 28, 516}),
                         [](const testing::TestParamInfo<BadHeader>& info) { return info.param.label; });

TEST(ChunkStream, WritingAChunkFillsItsSizeIn) {
    Tavik_Chunk_Memory_Stream stream(0u);
    ASSERT_TRUE(stream.WriteChunk_Start(TAVIK_CHUNK_ID("TEST"), 2, 7));
    // Ten bytes are no multiple of four, which shows that the size filled in is the exact 16 + 10
    // = 26 and is not rounded up.
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(stream.WriteData(data, 10));
    ASSERT_TRUE(stream.WriteChunk_End());
    const uint8_t* bytes = stream.GetBuffer();
    EXPECT_EQ(std::memcmp(bytes, "TSET", 4), 0) << "tags are stored reversed";
    // Header words are big-endian, so the low byte of the size, version and flags words is the
    // last of each four: 7, 11 and 15.
    EXPECT_EQ(bytes[7], 26) << "10 data bytes and the header";
    EXPECT_EQ(bytes[11], 2);
    EXPECT_EQ(bytes[15], 7);
}

// ---- Typed data ------------------------------------------------------------------------------------------

TEST(ChunkStream, TypedValuesRoundTripBigEndian) {
    // Four bytes are far too few for what follows, so the stream has to grow while typed values
    // are written.
    Tavik_Chunk_Memory_Stream out(4u);
    Tavik_Matrix_3x3 matrix;
    matrix.m[0][1] = 2.5f;
    out << uint8_t{0xAB} << uint16_t{0x1234} << int16_t{-2} << uint32_t{0xDEADBEEFu} << int32_t{-7} << 1.5f
        << Tavik_Vector_3(1.0f, -2.0f, 3.0f) << Tavik_Quat() << matrix;
    Tavik_Bounding_Box box;
    box.minX = -1.0f;
    box.maxZ = 4.0f;
    out << box;
    ASSERT_FALSE(out.IsInError());
    // Values are packed without alignment: the byte fills offset 0, the 16-bit value starts at 1
    // and the signed one at 3. Offset 3 holds 0xFF because -2 is stored as 0xFFFE, high byte
    // first.
    EXPECT_EQ(out.GetBuffer()[1], 0x12);
    EXPECT_EQ(out.GetBuffer()[3], 0xFF);

    // The length comes from the position, not from GetSize(), since a grown buffer may be larger
    // than what was written.
    Tavik_Chunk_Memory_Stream in(out.GetBuffer(), out.GetPosition());
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    float f = 0.0f;
    Tavik_Vector_3 vector;
    Tavik_Quat quat;
    // A default quaternion already has w = 1, the value expected after reading. Clearing it first
    // makes a read that does nothing fail the test.
    quat.w = 0.0f;
    in >> u8 >> u16 >> s16 >> u32 >> s32 >> f >> vector >> quat;
    // Nine floats of 4 bytes. Values carry no type in the stream, so without this skip the box
    // would be filled from the matrix.
    ASSERT_TRUE(in.SkipData(36));  // the matrix: written only
    Tavik_Bounding_Box readBox;
    in >> readBox;
    EXPECT_FALSE(in.IsInError());
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(s32, -7);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(vector.y, -2.0f);
    EXPECT_EQ(quat.w, 1.0f);
    EXPECT_EQ(readBox.minX, -1.0f);
    EXPECT_EQ(readBox.maxZ, 4.0f);
    uint8_t more = 1;
    EXPECT_FALSE(in.ReadU8(more)) << "nothing is left";
    EXPECT_EQ(more, 0);
}

// One string read: capacity is the limit given to the reader, and storedBytes is the length of the
// text plus its nul, rounded up to four. "abcd" needs 5 bytes and so takes 8.
struct StringCase {
    const char* label;
    std::string text;
    uint32_t capacity;
    std::string expected;
    uint32_t storedBytes;
};

void PrintTo(const StringCase& row, std::ostream* out) { *out << row.label; }

class ChunkStreamStrings : public testing::TestWithParam<StringCase> {};

TEST_P(ChunkStreamStrings, ReadToTheGroupHoldingTheNulAndLandBehindTheString) {
    const StringCase& row = GetParam();
    ChunkWriter writer;
    writer.String(row.text).U32(0xCAFEF00Du);
    auto stream = Over(writer.Data());
    // The '#' fill makes bytes that the reader left untouched show up in the comparison instead of
    // passing for a nul.
    std::vector<char> buffer(row.capacity + 1, '#');
    ASSERT_TRUE(stream.ReadString(buffer.data(), row.capacity));
    EXPECT_EQ(std::string(buffer.data()), row.expected);
    // The position follows the stored length, not the length kept, so a string cut to the capacity
    // still leaves the stream at the word behind it.
    EXPECT_EQ(stream.GetPosition(), row.storedBytes);
    uint32_t next = 0;
    ASSERT_TRUE(stream.ReadU32(next));
    EXPECT_EQ(next, 0xCAFEF00Du);
}

// The nul counts towards the capacity, so 8 keeps seven characters. A capacity of 10 is rounded
// down to 8 and keeps the same seven. The 600 characters need 601 bytes, stored as 604, of which
// 511 characters are kept.
INSTANTIATE_TEST_SUITE_P(
    Strings, ChunkStreamStrings,
    testing::Values(StringCase{"Empty", "", 16, "", 4}, StringCase{"Three", "abc", 16, "abc", 4},
                    StringCase{"Four", "abcd", 16, "abcd", 8}, StringCase{"FitsExactly", "abcdefg", 8, "abcdefg", 8},
                    StringCase{"OneTooLong", "abcdefgh", 8, "abcdefg", 12},
                    StringCase{"CapacityRoundedDown", "abcdefghij", 10, "abcdefg", 12},
                    StringCase{"MuchTooLong", std::string(600, 'q'), 512, std::string(511, 'q'), 604}),
    [](const testing::TestParamInfo<StringCase>& info) { return info.param.label; });

TEST(ChunkStream, TavikStringsKeepNullApartFromEmpty) {
    Tavik_Chunk_Memory_Stream out(0u);
    Tavik_String nullString;
    Tavik_String empty("");
    Tavik_String text("six ch");
    out << nullString << empty << text;
    ASSERT_FALSE(out.IsInError());
    // Null and empty take one group of four bytes each, and the six characters with their nul take
    // 8. The marker's bytes are what sets null apart from empty.
    ASSERT_EQ(out.GetPosition(), 4u + 4u + 8u);
    const uint8_t marker[4] = {0x00, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(std::memcmp(out.GetBuffer(), marker, 4), 0);

    Tavik_Chunk_Memory_Stream in(out.GetBuffer(), out.GetPosition());
    // Holds text beforehand, so reading a null string has to clear the old value and not just
    // leave it alone.
    Tavik_String a("old");
    Tavik_String b;
    Tavik_String c;
    in >> a >> b >> c;
    EXPECT_TRUE(a.IsNull());
    EXPECT_FALSE(b.IsNull());
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_STREQ(c.GetText(), "six ch");

    ChunkWriter writer;
    writer.String(std::string(600, 'z')).U32(1);
    auto longStream = Over(writer.Data());
    Tavik_String cut;
    ASSERT_TRUE(longStream.ReadString(cut));
    // Reading into a Tavik_String has a limit as well: 511 characters are kept, while all 604
    // stored bytes are consumed.
    EXPECT_EQ(cut.GetLength(), 511u);
    EXPECT_EQ(longStream.GetPosition(), 604u);
}

// ---- The kinds ------------------------------------------------------------------------------------------

TEST(ChunkStream, MemoryStreamsPeekAndRewind) {
    ChunkWriter writer;
    writer.U32(1).U32(2).U32(3);
    auto stream = Over(writer.Data());
    uint32_t value = 0;
    stream.BeginPeek();
    stream.BeginPeek();  // a second begin changes nothing
    ASSERT_TRUE(stream.ReadU32(value));
    ASSERT_TRUE(stream.ReadU32(value));
    EXPECT_EQ(value, 2u);
    // One end undoes both begins and returns to where the first was made; peeks are not counted.
    // The second end below finds no open peek and moves nothing.
    stream.EndPeek();
    EXPECT_EQ(stream.GetPosition(), 0u);
    stream.EndPeek();
    ASSERT_TRUE(stream.ReadU32(value));
    EXPECT_EQ(value, 1u);
}

TEST(ChunkStream, AGrowableStreamStartedEmptyStillGrows) {
    Tavik_Chunk_Memory_Stream stream(0u);
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    ASSERT_TRUE(stream.WriteData(data.data(), 3000));
    // The second write has to grow the buffer without losing the first 3000 bytes, which the
    // comparison over all 5000 checks.
    ASSERT_TRUE(stream.WriteData(data.data() + 3000, 2000));
    ASSERT_GE(stream.GetSize(), 5000u);
    EXPECT_EQ(std::memcmp(stream.GetBuffer(), data.data(), 5000), 0);

    uint8_t fixed[8];
    Tavik_Chunk_Memory_Stream full(fixed, sizeof fixed, false, false);
    EXPECT_TRUE(full.WriteU32(1));
    EXPECT_TRUE(full.WriteU32(2));
    EXPECT_FALSE(full.WriteU8(3)) << "a buffer the stream does not own never grows";
    // There is room for 16 bytes, so the write below fails because the stream was made over
    // constant data, not because it is full.
    Tavik_Chunk_Memory_Stream readOnly(data.data(), 16);
    EXPECT_FALSE(readOnly.WriteU8(1));
}

TEST(ChunkStream, ChunkBufferStreamsMoveTheCallersCursorWithinTheirBytes) {
    ChunkWriter writer;
    writer.U32(99).U32(10).U16(20).U16(30).U32(0xEEEEEEEE);
    // The caller's reader ends before the last word and has read the first.
    Tavik_DataReader cursor(writer.Data().data(), 12);
    ASSERT_TRUE(cursor.Skip(4));
    // The stream works on the caller's reader itself: its reads move that reader, starting from
    // the reader's current position of 4.
    Tavik_Chunk_ChunkBuffer_Stream stream(cursor);
    uint32_t word = 0;
    uint16_t half = 0;
    ASSERT_TRUE(stream.ReadU32(word));
    EXPECT_EQ(word, 10u);
    EXPECT_EQ(cursor.GetPosition(), 8u);
    stream.BeginPeek();
    ASSERT_TRUE(stream.ReadU16(half));
    EXPECT_EQ(cursor.GetPosition(), 10u);
    stream.EndPeek();
    EXPECT_EQ(cursor.GetPosition(), 8u) << "ending a peek puts the caller's reader back";
    ASSERT_TRUE(stream.ReadU16(half));
    ASSERT_TRUE(stream.ReadU16(half));
    EXPECT_EQ(half, 30);
    EXPECT_FALSE(stream.ReadU16(half)) << "the stream never reads past the reader's end";
    // The refused read neither moves the caller's reader nor puts it in error; the failure stays
    // with the stream.
    EXPECT_EQ(cursor.GetPosition(), 12u);
    EXPECT_FALSE(cursor.IsInError());
    EXPECT_FALSE(stream.WriteU8(1)) << "read-only";

    Tavik_DataReader failed(writer.Data().data(), 12);
    failed.SetError();
    Tavik_Chunk_ChunkBuffer_Stream overFailed(failed);
    EXPECT_FALSE(overFailed.ReadU32(word)) << "a reader in error has nothing left";
    EXPECT_TRUE(failed.IsInError());

    uint8_t buffer[12] = {};
    uint8_t* writeCursor = buffer;
    Tavik_Chunk_ChunkBuffer_Stream out(writeCursor, sizeof buffer, false);
    ASSERT_TRUE(out.WriteU32(0x01020304));
    const uint8_t patch = 0xEE;
    // Patches a byte at an offset from the start and leaves the write cursor where it is, at 4.
    EXPECT_EQ(out.Write(1, &patch, 1), 1u);
    EXPECT_EQ(buffer[1], 0xEE);
    // Offsets 1 to 6 would reach past the 4 bytes written, so nothing at all is written, not even
    // the part that lies behind the cursor.
    EXPECT_EQ(out.Write(1, &patch, 6), 0u) << "only bytes already passed can be written again";
    EXPECT_EQ(writeCursor, buffer + 4);
}

TEST(ChunkStream, SaveBlockStreamsFailWhenTheBlockIsFull) {
    // The chunk header takes 16 bytes and the first word 4. The second word already fails, so the
    // other 8 bytes of the block are not available to the stream's data.
    Tavik_StaticSaveBlock block(8 + 16 + 4);
    Tavik_Chunk_SaveBlock_Stream stream(&block);
    ASSERT_TRUE(stream.WriteChunk_Start(TAVIK_CHUNK_ID("FULL"), 0, 0));
    EXPECT_TRUE(stream.WriteU32(1));
    EXPECT_FALSE(stream.WriteU32(2));
    EXPECT_TRUE(stream.IsInError());
    // A chunk that did not fit cannot be closed, so a caller learns of the overflow here even if
    // it ignored the results of its writes.
    EXPECT_FALSE(stream.WriteChunk_End());
    uint32_t value = 0;
    Tavik_StaticSaveBlock other(64);
    // This block is larger and nothing has been written through the stream, so the failed read
    // comes from the kind of stream and not from a full block.
    Tavik_Chunk_SaveBlock_Stream reader(&other);
    EXPECT_FALSE(reader.ReadU32(value)) << "a save-block stream cannot read";
}

TEST(ChunkStream, DummyStreamsMeasure) {
    Tavik_Chunk_Dummy_Stream stream;
    ASSERT_TRUE(stream.WriteChunk_Start(TAVIK_CHUNK_ID("SIZE"), 0, 0));
    stream << uint32_t{1} << 2.0f << Tavik_Vector_3();
    ASSERT_TRUE(stream.WriteString("abcde"));
    ASSERT_TRUE(stream.WriteChunk_End());
    // The header, a word, a float, three floats, and "abcde" with its nul padded from 6 to 8
    // bytes. Ending the chunk fills in its size and adds nothing to the position.
    EXPECT_EQ(stream.GetPosition(), 16u + 4u + 4u + 12u + 8u);
}

// ---- Over a file ----------------------------------------------------------------------------------------

void QuietReport(const char* /*text*/) {}

TEST(ChunkStream, FileStreamsReadThroughTheFileLayerAndDoNotRewind) {
    console::os::SetReportSink(QuietReport);
    tools::ScratchDisc disc;
    console::disc::SetFolder(disc.Path());
    Tavik_FileAccess::Initialise();
    ChunkWriter writer;
    writer.Begin("AAAA", 0, 0).U32(1).U32(2).End().Terminator();
    disc.WriteFile("f.bin", tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Zlib));
    const int32_t handle = Tavik_FileAccess::Open("f.bin");
    ASSERT_GE(handle, 0);
    // The stored file has its own header in front of the chunks. It has to be processed before a
    // stream is laid over the handle, or the first ID would not be read from the chunk data.
    ASSERT_TRUE(Tavik_FileAccess::ProcessTavikFileHeader(handle));
    Tavik_Chunk_File_Stream stream(handle);
    EXPECT_EQ(stream.GetFileHandle(), handle);
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, 16));
    uint32_t value = 0;
    stream.BeginPeek();
    // This takes the word 1 for good. Code that peeks through a file stream has to keep what it
    // read, unlike with a memory stream, where the same steps would give 1 again.
    ASSERT_TRUE(stream.ReadU32(value));
    stream.EndPeek();
    ASSERT_TRUE(stream.ReadU32(value));
    EXPECT_EQ(value, 2u) << "what was read while peeking stays consumed";
    EXPECT_FALSE(stream.WriteU32(1));
    // The test opened the handle and closes it here, while the file layer is still running. The
    // folder is then changed before the scratch disc goes out of scope.
    Tavik_FileAccess::Close(handle);
    Tavik_FileAccess::Shutdown();
    console::disc::SetFolder("");
    console::os::SetReportSink(nullptr);
}

}  // namespace Tavik_Chunk_Stream_test_scope
}  // namespace
