// The render-settings chunk (the reflectance map's name) and the light-visibility chunk.
#include "engine/render/Tavik_Chunk_RenderSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/render/Tavik_Chunk_LightVisibilities.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace Tavik_Chunk_RenderSettings_test_scope {

using tools::ChunkWriter;
using tools::LevelWorldWriter;

// Runs each chunk through the reader of its tag: the render settings or the light visibilities.
std::vector<bool> ReadChunks(const ChunkWriter& writer) {
    // Gives one bool for each chunk in file order, true where its reader accepted it. Every tag
    // other than the render settings goes to the light-visibility reader, so tests should write
    // only these two kinds.
    return chunk_test::ReadEachChunk(writer, [](const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
        return header.GetID() == ChunkWriter::TagID("REND")
                   ? Tavik_RunChunkReader<Tavik_Chunk_RenderSettings>(header, stream)
                   : Tavik_RunChunkReader<Tavik_Chunk_LightVisibilities>(header, stream);
    });
}

class RenderSettingsChunkTest : public testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder("");
        Tavik_Texture_Management::Initialise();
        // A marker name: if it is still there after a read, the chunk did not touch the setting.
        Tavik_Render::s_xReflectanceMapTextureName.Set("before");
    }
    void TearDown() override {
        Tavik_Render::s_xReflectanceMapTextureName.Clear();
        // The index refers to the texture store that is shut down next, so it must not outlive it.
        Tavik_Render::s_iReflectanceMapTextureIndex = -1;
        Tavik_Texture_Management::Shutdown();
    }
};

TEST_F(RenderSettingsChunkTest, Version0NamesTheReflectanceMapAndOtherVersionsAreSkipped) {
    struct Case {
        const char* name;
        uint32_t version;
        bool accepted;
        const char* held;
    };
    const Case cases[] = {
        {"Version0", 0, true, "textures\\chrome.bmp"},
        {"Version1", 1, false, "before"},
    };
    for (const Case& row : cases) {
        // The row before may have replaced the marker, and the refused version is recognised by
        // finding it again.
        Tavik_Render::s_xReflectanceMapTextureName.Set("before");
        ChunkWriter writer;
        LevelWorldWriter::RenderSettings(writer, "textures\\chrome.bmp", row.version);
        EXPECT_EQ(ReadChunks(writer), std::vector<bool>{row.accepted}) << row.name;
        EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), row.held) << row.name;
    }
    // The index was set by the version 0 row and is still there after the refused one.
    EXPECT_NE(Tavik_Render::s_iReflectanceMapTextureIndex, -1);
}

TEST_F(RenderSettingsChunkTest, NameRunningOffTheChunkIsRefusedWithoutReadingPastIt) {
    ChunkWriter writer;
    // Eight letters fill the chunk without a closing zero, so the end of the name can only be
    // looked for up to the chunk's end.
    writer.Begin("REND", 0, 0).Bytes("abcdefgh", 8).End();
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
    EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), "before");
}

TEST_F(RenderSettingsChunkTest, LightVisibilitiesAreDeclinedAndSkippedWhole) {
    ChunkWriter writer;
    LevelWorldWriter::LightVisibilities(writer, 3, {1, 2, 3, 4, 5, 6, 7, 8});
    // A second chunk shows that declining the first costs nothing else: it is found only if the
    // whole payload before it was stepped over.
    LevelWorldWriter::RenderSettings(writer, "after.bmp");
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{false, true}));
    EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), "after.bmp");
}

}  // namespace Tavik_Chunk_RenderSettings_test_scope
}  // namespace
