// Tiles: the table of 325, handle reuse, lookups and what a reset frees.
#include "engine/render/Tavik_TiledTextureManagement.h"

#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace {
namespace Tavik_TiledTextureManagement_test_scope {

using TTM = Tavik_TiledTextureManagement;
using TM = Tavik_Texture_Management;

// Describes a tile with a fixed rectangle and size, so that tests differ only in the texture name
// and can compare against known numbers such as a right edge of 0.75.
Tavik_TiledTextureInfo Tile(const char* textureName) {
    Tavik_TiledTextureInfo info;
    info.m_xTextureName.Set(textureName);
    info.m_iTextureIndex = 77;  // ignored
    info.m_fLeft = 0.25f;
    info.m_fTop = 0.5f;
    info.m_fRight = 0.75f;
    info.m_fBottom = 1.0f;
    info.m_fWidth = 128.0f;
    info.m_fHeight = 64.0f;
    return info;
}

class TileTable : public testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder("");
        TM::Initialise();
        // Empties the table that an earlier test may have filled, so the first tile added gets
        // handle 0.
        TTM::Shutdown();
    }
    void TearDown() override {
        TTM::Shutdown();
        TM::Shutdown();
    }
};

TEST_F(TileTable, ATileKeepsItsRectangleAndFindsItsTextureByName) {
    const int32_t texture = TM::AddTextureWithResetGroup("graphics\\frontend\\frames.tga", 1, nullptr);
    const int32_t handle = TTM::AddTile(Tavik_GetHashID("corner.tga"), Tile("graphics\\frontend\\frames.tga"));
    ASSERT_EQ(handle, 0);
    // The pointer leads into the table itself: the index that SetTextureHandlesFromNames fills in
    // later is seen through it without asking again.
    const InternalTiledTextureInfo* info = TTM::GetTileInfo(handle);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_iTextureIndex, -1) << "resolved only by SetTextureHandlesFromNames";
    EXPECT_FLOAT_EQ(info->m_fRight, 0.75f);
    EXPECT_FLOAT_EQ(info->m_fHeight, 64.0f);
    // The tile takes the group that is current when it is added, here 3, and not group 1 of its
    // texture.
    EXPECT_EQ(info->m_uResetGroup, TM::s_uCurResetGroup);
    TTM::SetTextureHandlesFromNames();
    EXPECT_EQ(info->m_iTextureIndex, texture);
    EXPECT_EQ(TTM::GetTileInfoByHash(Tavik_GetHashID("CORNER.TGA")), info);
    EXPECT_EQ(TTM::GetTileInfoByHash(Tavik_GetHashID("corner")), nullptr) << "tile names keep their extension";
    // A texture that is not registered leaves the tile without one.
    TTM::AddTile(Tavik_GetHashID("lost.tga"), Tile("nowhere.tga"));
    TTM::SetTextureHandlesFromNames();
    EXPECT_EQ(TTM::GetTileInfoByHash(Tavik_GetHashID("lost.tga"))->m_iTextureIndex, -1);
}

TEST_F(TileTable, TheTableHolds325AndAResetFreesHandlesForReuseLowestFirst) {
    for (int32_t count = 0; count < TTM::MAX_TILES; ++count) {
        const std::string name = "tile" + std::to_string(count);
        // Every tenth tile belongs to the permanent group, the rest to the level.
        TM::s_uCurResetGroup = count % 10 == 0 ? 1 : 3;
        // Handles 0, 10, 20 and so on up to 320 are permanent, 33 in all; the other 292 go with
        // the reset.
        ASSERT_EQ(TTM::AddTile(Tavik_GetHashID(name.c_str()), Tile("page.tga")), count);
    }
    TM::s_uCurResetGroup = 3;
    EXPECT_EQ(TTM::AddTile(Tavik_GetHashID("extra"), Tile("page.tga")), -1);
    EXPECT_EQ(TTM::GetTileInfoByHash(Tavik_GetHashID("extra")), nullptr);
    TTM::Reset();
    EXPECT_NE(TTM::GetTileInfo(0), nullptr);
    EXPECT_NE(TTM::GetTileInfo(10), nullptr);
    EXPECT_EQ(TTM::GetTileInfo(1), nullptr);
    // Handle 0 survived, so 1 is the lowest free one, then 2. This differs from the texture
    // registry, which hands out the index freed last.
    EXPECT_EQ(TTM::AddTile(Tavik_GetHashID("again"), Tile("page.tga")), 1);
    EXPECT_EQ(TTM::AddTile(Tavik_GetHashID("again2"), Tile("page.tga")), 2);
}

TEST_F(TileTable, HandlesOutsideTheTableOrFreeGiveNothing) {
    // -1 and 325 lie just outside the table; 0 is a proper handle but has no tile yet.
    for (int32_t handle : {-1, 325, 0, 1000}) {
        EXPECT_EQ(TTM::GetTileInfo(handle), nullptr) << handle;
    }
    EXPECT_EQ(TTM::GetHandleOfTile(Tavik_GetHashID("none")), -1);
}

TEST_F(TileTable, ADuplicateHashIsFoundAtItsLowerHandle) {
    const uint32_t hash = Tavik_GetHashID("twin");
    EXPECT_EQ(TTM::AddTile(hash, Tile("a.tga")), 0);
    // The table does not refuse a hash it already holds. The second tile has handle 1, but a
    // search by hash stops at 0.
    EXPECT_EQ(TTM::AddTile(hash, Tile("b.tga")), 1);
    EXPECT_EQ(TTM::GetHandleOfTile(hash), 0);
}

TEST_F(TileTable, TwoLevelTilesOnOneTextureDestroyItOnceWhenTheSecondGoes) {
    const int32_t shared = TM::AddTextureWithResetGroup("icons.tga", 3, nullptr);
    const int32_t permanentPage = TM::AddTextureWithResetGroup("frames.tga", 1, nullptr);
    TTM::AddTile(Tavik_GetHashID("one"), Tile("icons.tga"));
    TTM::AddTile(Tavik_GetHashID("two"), Tile("icons.tga"));
    // Tiles have no group argument, so the current group is switched around the one tile that has
    // to outlive the reset.
    TM::s_uCurResetGroup = 1;
    TTM::AddTile(Tavik_GetHashID("frame"), Tile("frames.tga"));
    TM::s_uCurResetGroup = 3;
    // Both level tiles now hold the index of icons.tga. Of the two textures registered, one goes,
    // so the count falls from 2 to 1.
    TTM::SetTextureHandlesFromNames();
    const int32_t texturesBefore = TM::NumberOfTextures;
    TTM::Reset();
    EXPECT_EQ(TM::Loaded[shared], TM::LOAD_STATE_FREE);
    EXPECT_EQ(TM::NumberOfTextures, texturesBefore - 1);
    EXPECT_NE(TM::Loaded[permanentPage], TM::LOAD_STATE_FREE) << "a tile added while group 1 was current survives";
    EXPECT_NE(TTM::GetTileInfoByHash(Tavik_GetHashID("frame")), nullptr);
    EXPECT_EQ(TTM::GetTileInfoByHash(Tavik_GetHashID("one")), nullptr);
}

}  // namespace Tavik_TiledTextureManagement_test_scope
}  // namespace
