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
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {

using tools::ChunkWriter;
using tools::LevelWorldWriter;

// Runs each chunk through the reader its tag has in the loader's table; a reader that reads past its
// chunk fails the test.
std::vector<bool> ReadChunks(const ChunkWriter& writer) {
    const std::vector<uint8_t>& bytes = writer.Data();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<bool> results;
    Tavik_Chunk_Header header;
    while (stream.ReadChunk_GetNextID(header)) {
        if (!stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            ADD_FAILURE() << "a chunk header could not be read";
            break;
        }
        if (header.GetID() == ChunkWriter::TagID("REND")) {
            results.push_back(Tavik_RunChunkReader<Tavik_Chunk_RenderSettings>(header, stream));
        } else {
            results.push_back(Tavik_RunChunkReader<Tavik_Chunk_LightVisibilities>(header, stream));
        }
        EXPECT_TRUE(stream.ReadChunk_End()) << "a reader read past its chunk";
    }
    return results;
}

class RenderSettingsChunkTest : public testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder("");
        Tavik_Texture_Management::Initialise();
        Tavik_Render::s_xReflectanceMapTextureName.Set("before");
    }
    void TearDown() override {
        Tavik_Render::s_xReflectanceMapTextureName.Clear();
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
        Tavik_Render::s_xReflectanceMapTextureName.Set("before");
        ChunkWriter writer;
        LevelWorldWriter::RenderSettings(writer, "textures\\chrome.bmp", row.version);
        EXPECT_EQ(ReadChunks(writer), std::vector<bool>{row.accepted}) << row.name;
        EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), row.held) << row.name;
    }
    EXPECT_NE(Tavik_Render::s_iReflectanceMapTextureIndex, -1);
}

TEST_F(RenderSettingsChunkTest, NameRunningOffTheChunkIsRefusedWithoutReadingPastIt) {
    ChunkWriter writer;
    writer.Begin("REND", 0, 0).Bytes("abcdefgh", 8).End();
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
    EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), "before");
}

TEST_F(RenderSettingsChunkTest, LightVisibilitiesAreDeclinedAndSkippedWhole) {
    ChunkWriter writer;
    LevelWorldWriter::LightVisibilities(writer, 3, {1, 2, 3, 4, 5, 6, 7, 8});
    LevelWorldWriter::RenderSettings(writer, "after.bmp");
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{false, true}));
    EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), "after.bmp");
}

}  // namespace
