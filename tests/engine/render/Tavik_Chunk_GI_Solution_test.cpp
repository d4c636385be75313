/*
 * Builds probe chunks with a chosen version, claimed count and number of probes really written,
 * loads them, and reads the result from the one handler that Tavik_GI_Solution keeps. Offsets,
 * scales, positions and term bytes are all computed from their index, so a read that is shifted or
 * swapped gives a recognisably wrong number. A good chunk replaces the solution held before; a
 * refused one must leave it as it was.
 */
#include "engine/render/Tavik_Chunk_GI_Solution.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "engine/render/Tavik_GI_Solution.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_GI_Solution_test_scope {

using tools::ChunkWriter;

// Header words: the count, offsets 0.5 + term, scales 2 + term.
std::vector<uint32_t> HeaderWords(uint32_t count) {
    // The header is 1 + 12 + 12 = 25 words. Floats go in as their bit patterns because the writer
    // takes words: offset 11 is 11.5 and scale 3 is 5.
    std::vector<uint32_t> words = {count};
    for (int term = 0; term < 12; ++term) words.push_back(std::bit_cast<uint32_t>(0.5f + term));
    for (int term = 0; term < 12; ++term) words.push_back(std::bit_cast<uint32_t>(2.0f + term));
    return words;
}

// A probe takes 24 bytes: three floats of position and twelve term bytes. Term 11 of probe 1 is 11
// * 10 + 1 = 111; with the few probes used here the sum stays inside a byte.
void WriteProbes(ChunkWriter& writer, int count, float firstX) {
    for (int probe = 0; probe < count; ++probe) {
        writer.Float(firstX + probe).Float(-1.0f).Float(4.0f);
        for (int term = 0; term < 12; ++term) writer.U8(static_cast<uint8_t>(term * 10 + probe));
    }
}

// The count goes into the header while written decides how many probes follow, so the two can be
// made to disagree.
void WriteSolution(ChunkWriter& writer, uint32_t version, uint32_t count, int written, float firstX) {
    writer.Begin("GISN", version, 0, HeaderWords(count));
    // From version 3 on one more word stands between the header and the probes. A reader that kept
    // it would take it for the first probe's x and shift everything behind it by four bytes.
    if (version >= 3) writer.U32(0xDEADBEEF);
    WriteProbes(writer, written, firstX);
    writer.End();
}

class GISolutionChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_GI_Solution::Initialise();
        Watch("GISN");
    }
    void TearDown() override {
        Tavik_GI_Solution::Shutdown();
        LevelFileTest::TearDown();
    }
    // Returns the static handler itself, not a copy, so each call sees the state left by the
    // latest load or reset.
    static const Tavik_GI_Solution_Handler& Handler() { return Tavik_GI_Solution::s_xHandler; }
};

TEST_F(GISolutionChunkTest, ProbesOffsetsAndScalesReachTheStore) {
    ChunkWriter writer;
    WriteSolution(writer, 3, 2, 2, 10.0f);
    ASSERT_TRUE(LoadOne(writer));
    ASSERT_EQ(Handler().GetNumProbes(), 2u);
    EXPECT_EQ(Handler().GetOffset(0), 0.5f);
    EXPECT_EQ(Handler().GetOffset(11), 11.5f);
    EXPECT_EQ(Handler().GetScale(3), 5.0f);
    // The second probe is looked at because its place also depends on the 24-byte step from one
    // probe to the next.
    const Tavik_GI_Probe& second = Handler().GetProbes()[1];
    EXPECT_EQ(second.m_fX, 11.0f) << "the dropped word of version 3 is not taken for a probe";
    EXPECT_EQ(second.m_fY, -1.0f);
    EXPECT_EQ(second.m_aucTerms[0], 1);
    EXPECT_EQ(second.m_aucTerms[11], 111);
}

TEST_F(GISolutionChunkTest, VersionsAndCountsAtTheirBoundaries) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t count;
        bool accepted;
    };
    const Case cases[] = {
        {"version 0", 0, 1, true},   {"version 2 has no extra word", 2, 1, true},
        {"version 3", 3, 1, true},   {"version 4 is refused", 4, 1, false},
        {"a count of 0 is refused", 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count expected as 0 after a refused chunk would still be that of the
        // case before.
        Tavik_GI_Solution::Reset();
        ChunkWriter writer;
        WriteSolution(writer, c.version, c.count, static_cast<int>(c.count), 7.0f);
        EXPECT_EQ(LoadOne(writer), c.accepted);
        EXPECT_EQ(Handler().GetNumProbes(), c.accepted ? c.count : 0u);
        if (c.accepted) {
            EXPECT_EQ(Handler().GetProbes()[0].m_fX, 7.0f);
        }
    }
}

TEST_F(GISolutionChunkTest, ALaterSolutionReplacesTheEarlierOne) {
    ChunkWriter first;
    // Three probes come first and one afterwards, so appending would give 4 and leftovers would
    // give 3.
    WriteSolution(first, 3, 3, 3, 1.0f);
    ASSERT_TRUE(LoadOne(first));
    ChunkWriter second;
    WriteSolution(second, 3, 1, 1, 50.0f);
    ASSERT_TRUE(LoadOne(second));
    ASSERT_EQ(Handler().GetNumProbes(), 1u);
    EXPECT_EQ(Handler().GetProbes()[0].m_fX, 50.0f);
}

TEST_F(GISolutionChunkTest, AShortChunkIsRefusedAndKeepsTheEarlierSolution) {
    ChunkWriter first;
    WriteSolution(first, 3, 2, 2, 1.0f);
    ASSERT_TRUE(LoadOne(first));
    // 3 is one probe more than was written. 0x7FFFFFFF times 24 bytes does not fit 32 bits: cut
    // down it is 0xFFFFFFE8, which is -24 as a signed number and would slip under a signed size
    // check.
    for (uint32_t claimed : {3u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(claimed);
        ChunkWriter writer;
        WriteSolution(writer, 3, claimed, 2, 50.0f);
        EXPECT_FALSE(LoadOne(writer));
        // The count is asserted first, since the next line reads element 0.
        ASSERT_EQ(Handler().GetNumProbes(), 2u);
        EXPECT_EQ(Handler().GetProbes()[0].m_fX, 1.0f);
    }
}

TEST_F(GISolutionChunkTest, ResetFreesTheProbes) {
    ChunkWriter writer;
    WriteSolution(writer, 1, 2, 2, 1.0f);
    ASSERT_TRUE(LoadOne(writer));
    Tavik_GI_Solution::Reset();
    EXPECT_EQ(Handler().GetNumProbes(), 0u);
    EXPECT_EQ(Handler().GetProbes(), nullptr);
}

}  // namespace Tavik_Chunk_GI_Solution_test_scope
}  // namespace
