#include "engine/text/Tavik_Chunk_FMVSubtitles.h"

#include <gtest/gtest.h>

#include "engine/text/Tavik_FMVSubtitles.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace Tavik_Chunk_FMVSubtitles_test_scope {

using text_test::ReadChunks;
using tools::ChunkWriter;
using tools::TextFileWriter;

class SubtitleChunkTest : public ::testing::Test {
protected:
    void SetUp() override { Tavik_FMVSubtitles::Initialise(); }
    void TearDown() override { Tavik_FMVSubtitles::Shutdown(); }
    static ChunkWriter Chunk(const std::vector<TextFileWriter::Subtitle>& axLines, uint32_t uVersion = 0) {
        ChunkWriter xWriter;
        TextFileWriter::Subtitles(xWriter, axLines, uVersion);
        xWriter.Terminator();
        return xWriter;
    }
};

TEST_F(SubtitleChunkTest, LinesAreReadInOrderAndReplaceTheTable) {
    EXPECT_EQ(ReadChunks(Chunk({{1.0f, 2.5f, 0xAB}, {3.0f, 4.0f, 0}})), std::vector<bool>{true});
    ASSERT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, 2);
    EXPECT_FLOAT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[0].m_fStart, 1.0f);
    EXPECT_FLOAT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[0].m_fEnd, 2.5f);
    EXPECT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[0].m_uTextHash, 0xABu);
    EXPECT_FLOAT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[1].m_fStart, 3.0f);

    // A later version is refused and the table stays; a count of 0 empties it and is accepted.
    EXPECT_EQ(ReadChunks(Chunk({{5.0f, 6.0f, 1}}, 1)), std::vector<bool>{false});
    EXPECT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, 2);
    EXPECT_EQ(ReadChunks(Chunk({})), std::vector<bool>{true});
    EXPECT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, 0);
    EXPECT_EQ(Tavik_FMVSubtitles::s_pxSubtitles, nullptr);
}

TEST_F(SubtitleChunkTest, NegativeAndOversizedCountsLeaveAnEmptyTable) {
    for (int32_t iCount : {-1, -2147483647 - 1, 3, 1000000}) {
        ASSERT_EQ(ReadChunks(Chunk({{1.0f, 2.0f, 7}})), std::vector<bool>{true});
        ChunkWriter xWriter;
        xWriter.Begin("SUBT", 0, 0).S32(iCount).Float(1.0f).Float(2.0f).U32(7).End().Terminator();
        EXPECT_EQ(ReadChunks(xWriter), std::vector<bool>{false}) << iCount;
        EXPECT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, 0) << iCount;
        EXPECT_EQ(Tavik_FMVSubtitles::s_pxSubtitles, nullptr) << iCount;
        float fAlpha = 0.0f;
        EXPECT_EQ(Tavik_FMVSubtitles::GetSubtitleByTime(1.5f, &fAlpha), nullptr) << iCount;
    }
}

}  // namespace Tavik_Chunk_FMVSubtitles_test_scope
}  // namespace
