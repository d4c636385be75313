/*
 * Feeds HTXT chunks to the reader and checks what the static hash table answers afterwards.
 * Well-formed sets come from the text writer, while damaged ones are assembled word by word as a
 * count, then a hash, a length in 16-bit units and the units themselves. The tests depend on the
 * table surviving from one ReadChunks call to the next, since they check when a new set replaces
 * the old one and when a refused or empty one leaves it alone.
 */
#include "engine/text/Tavik_Chunk_HashedLocalisedText.h"

#include <gtest/gtest.h>

#include "engine/text/Tavik_HashedLocalisedText.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace Tavik_Chunk_HashedLocalisedText_test_scope {

using text_test::ReadChunks;
using text_test::Text;
using tools::ChunkWriter;
using tools::TextFileWriter;

class HashedTextChunkTest : public ::testing::Test {
protected:
    void SetUp() override { Tavik_HashedLocalisedText::Initialise(); }
    void TearDown() override { Tavik_HashedLocalisedText::Shutdown(); }
    static std::u16string Get(uint32_t uHash) { return Text(Tavik_HashedLocalisedText::GetString(uHash)); }
};

TEST_F(HashedTextChunkTest, EachSetReplacesThePreviousOneAndAnEmptyChunkChangesNothing) {
    ChunkWriter xFirst;
    // Hash 0x10 appears twice, and the first string stored for it is the one found.
    TextFileWriter::HashedText(xFirst, {{0x10, u"one"}, {0x20, u"two"}, {0x10, u"duplicate"}});
    xFirst.Terminator();
    EXPECT_EQ(ReadChunks(xFirst), std::vector<bool>{true});
    EXPECT_EQ(Get(0x10), u"one");
    EXPECT_EQ(Get(0x20), u"two");

    ChunkWriter xEmpty;
    TextFileWriter::HashedText(xEmpty, {});
    xEmpty.Terminator();
    EXPECT_EQ(ReadChunks(xEmpty), std::vector<bool>{true});
    EXPECT_EQ(Get(0x20), u"two");

    ChunkWriter xSecond;
    TextFileWriter::HashedText(xSecond, {{0x30, u"three"}});
    xSecond.Terminator();
    EXPECT_EQ(ReadChunks(xSecond), std::vector<bool>{true});
    EXPECT_EQ(Get(0x30), u"three");
    // Hashes of the earlier set are gone: a set with entries replaces the table and is not merged
    // into it.
    EXPECT_EQ(Get(0x10), u"<null>");
    EXPECT_EQ(Get(0x20), u"<null>");
}

TEST_F(HashedTextChunkTest, StringsAreTerminatedAndBoundedByTheirChunk) {
    // Hash 1: "abc" without its terminator; hash 2: length 0; hash 3: a plain string.
    ChunkWriter xWriter;
    xWriter.Begin("HTXT", 0, 0, {3});
    // The last declared unit is overwritten by the terminator, so "abc" with length 3 reads as
    // "ab".
    xWriter.U32(1).U32(3).Char16('a').Char16('b').Char16('c');
    xWriter.U32(2).U32(0);
    xWriter.U32(3).U32(2).Char16('z').Char16(0);
    xWriter.End().Terminator();
    EXPECT_EQ(ReadChunks(xWriter), std::vector<bool>{true});
    EXPECT_EQ(Get(1), u"ab");
    EXPECT_EQ(Get(2), u"<null>");
    EXPECT_EQ(Get(3), u"z");

    // Negative and oversized counts are refused and leave the set alone.
    for (uint32_t uCount : {0xFFFFFFFFu, 0x10000000u}) {
        ChunkWriter xBad;
        xBad.Begin("HTXT", 0, 0, {uCount}).U32(9).U32(2).Char16('q').Char16(0).End().Terminator();
        EXPECT_EQ(ReadChunks(xBad), std::vector<bool>{false}) << uCount;
        EXPECT_EQ(Get(3), u"z") << uCount;
    }

    // A length past the chunk's end refuses the whole set: the one before it stays.
    ChunkWriter xLong;
    xLong.Begin("HTXT", 0, 0, {2}).U32(7).U32(2).Char16('k').Char16(0).U32(8).U32(500).Char16('m').End().Terminator();
    EXPECT_EQ(ReadChunks(xLong), std::vector<bool>{false});
    // Hash 7 was complete and came before the bad length, yet it must not show up: a set is taken
    // whole or not at all.
    EXPECT_EQ(Get(7), u"<null>");
    EXPECT_EQ(Get(3), u"z");
}

}  // namespace Tavik_Chunk_HashedLocalisedText_test_scope
}  // namespace
