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

// A chunk that ends before its count of lines keeps the whole lines read before its end; only a
// negative count is refused. Each row replaces a table of one line, so nothing of it may remain.
TEST_F(SubtitleChunkTest, AChunkThatEndsEarlyKeepsTheLinesBeforeItsEnd) {
    struct Row {
        const char* label;
        int32_t count;
        uint32_t wholeLines;     // lines written in full
        uint32_t trailingBytes;  // bytes of one more line, cut short
        bool countCut;           // the chunk ends inside the count itself
        bool accepted;
        int32_t kept;
    };
    const Row rows[] = {
        {"all lines there", 2, 2, 0, false, true, 2},
        {"count above the lines there", 3, 1, 0, false, true, 1},
        {"huge count", 1000000, 2, 0, false, true, 2},
        {"last line cut short", 3, 2, 8, false, true, 2},
        {"first line cut short", 1, 0, 11, false, true, 0},
        {"count cut short", 0, 0, 0, true, true, 0},
        {"negative count", -1, 1, 0, false, false, 0},
        {"most negative count", -2147483647 - 1, 1, 0, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(ReadChunks(Chunk({{50.0f, 60.0f, 7}})), std::vector<bool>{true});
        ChunkWriter xWriter;
        xWriter.Begin("SUBT", 0, 0);
        if (row.countCut) {
            xWriter.U16(0);
        } else {
            xWriter.S32(row.count);
        }
        for (uint32_t i = 0; i < row.wholeLines; ++i) {
            xWriter.Float(static_cast<float>(i)).Float(static_cast<float>(i) + 0.5f).U32(0xA0 + i);
        }
        xWriter.Padding(row.trailingBytes, 0x3F);
        xWriter.End().Terminator();

        EXPECT_EQ(ReadChunks(xWriter), std::vector<bool>{row.accepted});
        ASSERT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, row.kept);
        EXPECT_EQ(Tavik_FMVSubtitles::s_pxSubtitles == nullptr, row.kept == 0);
        for (int32_t i = 0; i < row.kept; ++i) {
            EXPECT_FLOAT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[i].m_fStart, static_cast<float>(i));
            EXPECT_FLOAT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[i].m_fEnd, static_cast<float>(i) + 0.5f);
            EXPECT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[i].m_uTextHash, 0xA0u + static_cast<uint32_t>(i));
        }
        float fAlpha = 0.0f;
        EXPECT_EQ(Tavik_FMVSubtitles::GetSubtitleByTime(55.0f, &fAlpha), nullptr) << "the old table is gone";
    }
}

}  // namespace Tavik_Chunk_FMVSubtitles_test_scope
}  // namespace
