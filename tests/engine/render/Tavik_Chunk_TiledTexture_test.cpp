// TTXT, fed tiles described with the resource writer: what each tile keeps of the sizes it gives.
#include "engine/render/Tavik_Chunk_TiledTexture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace {
namespace Tavik_Chunk_TiledTexture_test_scope {

// Runs single TTXT chunks through the real reader and checks the tile that ends up in the tiled
// texture store. The fixture empties that store around each test, and its Read helper writes the
// tiles, reads the chunk header and hands the rest to the reader. A table pairs the numbers given
// with the numbers kept, and a last test puts an oversized tile in front of an ordinary one.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// NaN compares unequal even to itself, so it appears only among the given values; the kept side
// expects a plain 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class TiledTextureChunk : public ::testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder("");
        Tavik_Texture_Management::Initialise();
        // Every table row names its tile "t", so the store has to start empty or a lookup could
        // return the tile of an earlier row.
        Tavik_TiledTextureManagement::Shutdown();
    }
    void TearDown() override {
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Texture_Management::Shutdown();
    }

    static bool Read(const std::vector<tools::TileRecord>& tiles) {
        tools::ChunkWriter writer;
        tools::ResourceChunkWriter::TiledTexture(writer, "hud\\sheet.tga", tiles);
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        // The header is read in two steps because its size depends on the id: the id comes first,
        // then as much as GetHeaderSize gives for it. False means that a step or the chunk reader
        // itself failed.
        if (!stream.ReadChunk_GetNextID(header) ||
            !stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            return false;
        }
        return Tavik_RunChunkReader<Tavik_Chunk_TiledTexture>(header, stream);
    }
};

// One tile per row, read through the real chunk reader: coordinates are held to the texture (0 to 1)
// and the texture's size to what a texture can be, a value that is not a number counting as 0.
struct HeldCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    tools::TileRecord given;
    tools::TileRecord kept;
};

// The numbers run left, top, right, bottom, width, height. In CoordinatesOutside, -0.5 becomes 0,
// 2 becomes 1, 1e30 becomes 1 and minus infinity becomes 0. Each edge is held separately, so top
// may end up greater than bottom.
const HeldCase kHeldCases[] = {
    {"Ordinary", {"t", 0.25f, 0.5f, 0.75f, 1.0f, 128.0f, 64.0f}, {"t", 0.25f, 0.5f, 0.75f, 1.0f, 128.0f, 64.0f}},
    {"LargestTexture", {"t", 0.0f, 0.0f, 1.0f, 1.0f, 1024.0f, 1024.0f}, {"t", 0.0f, 0.0f, 1.0f, 1.0f, 1024.0f, 1024.0f}},
    {"HugeTexture", {"t", 0.0f, 0.0f, 0.25f, 0.25f, 1.0e9f, 1.0e30f}, {"t", 0.0f, 0.0f, 0.25f, 0.25f, 1024.0f, 1024.0f}},
    {"InfiniteTexture", {"t", 0.0f, 0.0f, 0.5f, 0.5f, kInfinity, -kInfinity}, {"t", 0.0f, 0.0f, 0.5f, 0.5f, 1024.0f, 0.0f}},
    {"NegativeTexture", {"t", 0.0f, 0.0f, 0.5f, 0.5f, -64.0f, 64.0f}, {"t", 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 64.0f}},
    {"NotANumberTexture", {"t", 0.0f, 0.0f, 0.5f, 0.5f, kNaN, 32.0f}, {"t", 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 32.0f}},
    {"CoordinatesOutside", {"t", -0.5f, 2.0f, 1.0e30f, -kInfinity, 64.0f, 64.0f}, {"t", 0.0f, 1.0f, 1.0f, 0.0f, 64.0f, 64.0f}},
    {"NotANumberCoordinates", {"t", kNaN, kNaN, kNaN, kNaN, 64.0f, 64.0f}, {"t", 0.0f, 0.0f, 0.0f, 0.0f, 64.0f, 64.0f}},
};

class TiledTextureHeld : public TiledTextureChunk, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(TiledTextureHeld, KeepsSizesATextureCanHave) {
    const HeldCase& row = GetParam();
    ASSERT_TRUE(Read({row.given}));
    const InternalTiledTextureInfo* const info = Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("t"));
    ASSERT_NE(info, nullptr);
    // Exact comparison works because a value is either kept unchanged or replaced by a limit that
    // a float holds exactly.
    EXPECT_EQ(info->m_fLeft, row.kept.left);
    EXPECT_EQ(info->m_fTop, row.kept.top);
    EXPECT_EQ(info->m_fRight, row.kept.right);
    EXPECT_EQ(info->m_fBottom, row.kept.bottom);
    EXPECT_EQ(info->m_fWidth, row.kept.width);
    EXPECT_EQ(info->m_fHeight, row.kept.height);
}

INSTANTIATE_TEST_SUITE_P(Table, TiledTextureHeld, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// A bad tile does not spoil the next one: each is held on its own, all under the chunk's texture.
TEST_F(TiledTextureChunk, EachTileIsHeldOnItsOwn) {
    // The oversized tile goes first, so anything it upset would show in the one read after it.
    ASSERT_TRUE(Read({{"huge", 0.0f, 0.0f, 1.0f, 1.0f, 1.0e30f, 1.0e30f}, {"plain", 0.0f, 0.0f, 0.5f, 0.5f, 64.0f, 32.0f}}));
    const InternalTiledTextureInfo* const huge = Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("huge"));
    const InternalTiledTextureInfo* const plain =
        Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("plain"));
    ASSERT_NE(huge, nullptr);
    ASSERT_NE(plain, nullptr);
    // Ties the limit to the reader's own constant, where the table spells it out as 1024.
    EXPECT_EQ(huge->m_fWidth, Tavik_Chunk_TiledTexture::MAX_TEXTURE_SIZE);
    EXPECT_EQ(plain->m_fWidth, 64.0f);
    EXPECT_EQ(plain->m_fHeight, 32.0f);
    // The texture name is written once for the chunk, not per tile, yet each stored tile can give
    // it.
    EXPECT_STREQ(plain->m_xTextureName.GetTextOrEmpty(), "hud\\sheet.tga");
}

}  // namespace Tavik_Chunk_TiledTexture_test_scope
}  // namespace
