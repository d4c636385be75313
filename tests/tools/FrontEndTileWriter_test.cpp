// The demo disc's front-end tile set, loaded as the game loads it at start-up: every tile the menu
// pages look up by hash or name is there, on a texture that loads, with a cell inside that texture.
#include "tools/lib/FrontEndTileWriter.h"

#include <gtest/gtest.h>

#include <set>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace FrontEndTileWriter_test_scope {

void QuietReport(const char* /*text*/) {}

class FrontEndTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        ASSERT_TRUE(tools::WriteFrontEndTiles(m_xDisc.Path()));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
        // Its start-up hook loads the front end's tile files.
        Tavik_TiledTextureManagement::Initialise();
        Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
    }
    void TearDown() override {
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    tools::ScratchDisc m_xDisc;
};

TEST_F(FrontEndTilesTest, EveryTileThePagesAskForIsLoadedWithItsTexture) {
    // The hashes the frames, inner frames, scroll bars, message box and list pages ask for, and the
    // names the tab strip, keyboard, map arrow, loading screen, digipad and level page ask for.
    const uint32_t hashes[] = {0x67C6D900u, 0x67D4F081u, 0x67E30802u, 0x67F11F83u, 0x67FF3704u,
                               0x680D4E85u, 0x681B6606u, 0xBDA0472Au, 0xBD922FA9u, 0xBDBC762Cu,
                               0xCD347F0Bu, 0x91661833u, 0x91742FB4u, 0x58731DB0u, 0x2FFC1ABAu,
                               0x300A323Bu, 0x301849BCu, 0x3026613Du, 0x6B24B425u};
    std::set<uint32_t> wanted(std::begin(hashes), std::end(hashes));
    for (const char* name : {"tab_1.tga", "tab_2.tga", "tab_3.tga", "key_end.tga", "key_end_hl.tga", "key_middle.tga",
                             "digimap_arrow_left_half.tga", "loading_cursor.tga", "loading_linedetail.tga",
                             "loading_linedetail_r.tga", "loading_line.tga", "loading_line_r.tga",
                             "loading_bracket.tga", "loading_zoomline.tga", "loading_zoomline_r.tga",
                             "digimap_frame_1.tga", "digimap_frame_3.tga", "digimap_frame_4.tga",
                             "digimap_frame_5.tga", "digimap_frame_6.tga", "digimap_frame_7.tga",
                             "digimap_frame_8.tga", "digimap_frame_9.tga", "digimap_frame_10.tga",
                             "digimap_tab_1.tga", "digimap_tab_2.tga", "digimap_tab_3.tga",
                             "digimap_objective_icon.tga", "digimap_objective_complete_icon.tga",
                             "digimap_player_icon.tga", "digimap_arrow_icon.tga", "level_marker_gi.tga",
                             "level_marker_1.tga", "arrow_textscroll.tga"}) {
        wanted.insert(Tavik_GetHashID(name));
    }
    const int32_t texture = Tavik_Texture_Management::GetIndexFromHashID(
        Tavik_GetHashID_IgnoreExtension(tools::FrontEndTileWriter::kTextureName));
    ASSERT_GE(texture, 0) << "the tile texture is loaded";
    for (const uint32_t hash : wanted) {
        const Tavik_TiledTextureInfo* tile = Tavik_TiledTextureManagement::GetTileInfoByHash(hash);
        ASSERT_NE(tile, nullptr) << std::hex << hash;
        EXPECT_EQ(tile->m_iTextureIndex, texture) << std::hex << hash;
        EXPECT_GE(tile->m_fLeft, 0.0f);
        EXPECT_GE(tile->m_fTop, 0.0f);
        EXPECT_LT(tile->m_fLeft, tile->m_fRight);
        EXPECT_LT(tile->m_fTop, tile->m_fBottom);
        EXPECT_LE(tile->m_fRight, 1.0f);
        EXPECT_LE(tile->m_fBottom, 1.0f);
        EXPECT_GT(tile->m_fWidth, 0.0f);
    }
    EXPECT_EQ(tools::FrontEndTileWriter::Tiles().size(), wanted.size()) << "one tile per name, none twice";
}

}  // namespace FrontEndTileWriter_test_scope
}  // namespace
