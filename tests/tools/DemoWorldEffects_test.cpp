// The demo disc's world effects load whole: the sky box names six face textures the level carries, the
// pool's water packet lies in the hall with its texture, the wall lamp's glow owns a live corona with the
// glow texture, and the beam tile file holds a tile for every beam template.
#include "tools/lib/DemoWorldEffectsWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_StaticCorona_System.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/render/Tavik_Chunk_TiledTexture.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/fx/KX_BeamTemplates.h"
#include "tests/tools/LevelLoadFixture.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/DemoProps.h"

namespace {
namespace DemoWorldEffects_test_scope {

// The placed glows and the tile files have readers of their own, registered before the recorder wraps
// every reader.
class DemoWorldEffectsLoad : public LevelLoadTest {
protected:
    void SetUp() override {
        // Both registrations have to stand before the base SetUp runs. A reader set after it would
        // take the place of the recorder's wrapper, and its chunks would then be missing from
        // TagsRead().
        Tavik_StaticCorona_System::Initialise();
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("TTXT"),
                                                  &Tavik_RunChunkReader<Tavik_Chunk_TiledTexture>);
        LevelLoadTest::SetUp();
    }
    void TearDown() override {
        // Undoes SetUp in reverse, the base first. The chunk reader table is shared by all tests,
        // so the CRNA and TTXT entries are cleared last and stay empty for the next test whatever
        // the base put back.
        LevelLoadTest::TearDown();
        Tavik_StaticCorona_System::Shutdown();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CRNA"), nullptr);
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("TTXT"), nullptr);
    }
    // Textures are registered by their names without the extension.
    static int32_t TextureOf(const char* name) {
        // Gives the index in the engine's texture table; the callers take a negative result to
        // mean that no texture has that name.
        return Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(name));
    }
};

TEST_F(DemoWorldEffectsLoad, TheSkyThePoolAndTheWallLampsGlowComeWithTheLevel) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // refusals themselves.
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    const std::vector<std::string> tags = TagsRead();
    // Only the presence of each tag is checked, so the level may reorder or repeat these chunks
    // freely.
    for (const char* tag : {"SKYB", "WTCN", "WTPK", "CRNA"}) {
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag << " was not read";
    }

    for (uint32_t face = 0; face < 6; ++face) {
        const char* const name = tools::DemoWorldEffectNames::kSkyFaces[face];
        EXPECT_STREQ(Tavik_Skybox::s_axTextureName[face].GetText(), name) << face;
        const int32_t texture = TextureOf(name);
        // Has to stop the test on failure, because the next line uses the index directly on the
        // Loaded array.
        ASSERT_GE(texture, 0) << name;
        EXPECT_GT(Tavik_Texture_Management::Loaded[texture], 0) << name << " is carried by the level";
    }

    ASSERT_EQ(Tavik_Water_System::GetNumberOfWaterPackets(), 1u);
    const Tavik_Water_Packet* const pool = Tavik_Water_System::GetWaterPacket(0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->m_uModuleIndex, tools::DemoPool::kModule);
    EXPECT_EQ(pool->m_fSurfaceHeight, tools::DemoPool::kHeight);
    // Six for each cell of a square grid, as two separate triangles need: a grid of 4 by 4 cells
    // would give 4 * 4 * 6 = 96.
    EXPECT_EQ(pool->m_xPlatformPacket.GetNumAdded(), tools::DemoPool::kCells * tools::DemoPool::kCells * 6);
    EXPECT_EQ(Tavik_Water_System::s_xEnvController.GetTextureIndex(0), TextureOf(tools::DemoWorldEffectNames::kWaterTexture));
    // Without this check the comparison above could pass with both sides negative, when the
    // texture was not found at all.
    EXPECT_GE(Tavik_Water_System::s_xEnvController.GetTextureIndex(0), 0);

    Tavik_StaticCorona_Handler& glows = Tavik_StaticCorona_System::s_xHandler;
    ASSERT_EQ(glows.GetCount(), 1u);
    const Tavik_StaticCorona* const glow = glows.GetCorona(0);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->m_iTexture, TextureOf(tools::DemoWorldEffectNames::kGlowTexture)) << "the list index, converted";
    // The placed glow refers to its corona by index, so looking it up in the other system shows
    // that the corona exists there and was given the same texture.
    const Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(glow->m_iCorona);
    ASSERT_NE(corona, nullptr);
    EXPECT_EQ(corona->m_iTextureIndex, glow->m_iTexture);
    EXPECT_EQ(corona->m_xPosition.x, tools::DemoLampPlacement::kX);
    EXPECT_LT(corona->m_xPosition.z, tools::DemoLampPlacement::kZ) << "in front of the lamp, away from the wall";
}

TEST_F(DemoWorldEffectsLoad, TheBeamTileFileHoldsATileForEveryBeamTemplate) {
    // The level is not loaded here, so this file has to bring both the beam texture and its tiles.
    ASSERT_TRUE(LoadChunks(tools::DemoWorldEffectsWriter::BeamTileFile(), "graphics/beams.tvkBE"));
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    EXPECT_GE(TextureOf(tools::DemoWorldEffectNames::kBeamTexture), 0);
    for (uint32_t index = 0; index < KX_BeamTemplates::kNumTemplates; ++index) {
        const InternalTiledTextureInfo* const tile =
            Tavik_TiledTextureManagement::GetTileInfoByHash(KX_BeamTemplates::s_axTemplates[index].m_uTileHash);
        ASSERT_NE(tile, nullptr) << "template " << index;
        // The strict comparisons reject empty and mirrored tiles: edges at 0.25 and 0.5 pass, 0.5
        // and 0.5 fail. The limit of 1.0 is the far edge of the texture.
        EXPECT_GT(tile->m_fRight, tile->m_fLeft) << index;
        EXPECT_GT(tile->m_fBottom, tile->m_fTop) << index;
        EXPECT_LE(tile->m_fRight, 1.0f) << index;
        EXPECT_LE(tile->m_fBottom, 1.0f) << index;
    }
}

}  // namespace DemoWorldEffects_test_scope
}  // namespace
