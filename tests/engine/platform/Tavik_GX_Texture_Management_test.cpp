// Texture files and GPU texture slots: the file a name loads from, alpha maps from the file's second
// image or a partner's colour channel, and the checks on what the disc hands over.
#include "engine/platform/Tavik_GX_Texture_Management.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/graphics_recorder.h"
#include "engine/core/Tavik_FileAccess.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;
using GXTM = Tavik_GX_Texture_Management;
using TM = Tavik_Texture_Management;

namespace {
namespace Tavik_GX_Texture_Management_test_scope {

// The description of the last logged call whose name starts with the prefix ("" when there is none).
std::string LastLogged(const std::string& prefix) {
    // DescribeLog lists the matching calls oldest first, so back() is the state that stays in
    // force. An empty string makes a comparison fail with a readable message, where back() on an
    // empty list would be undefined.
    const std::vector<std::string> lines = console::gfx::DescribeLog({prefix});
    return lines.empty() ? std::string() : lines.back();
}

// Backslashes turn into slashes, a leading one is absorbed by the folder's own slash, and the
// extension is replaced or added. The sizes passed in are those of the caller's buffer.
TEST(TexturePaths, ANameBecomesAFileUnderGraphicsWithTheExtensionTpl) {
    struct Case {
        const char* name;
        const char* path;
    };
    // In the last case the only dot is in the folder name, so "dir.v2\file" is cut down to "dir"
    // and the file part is lost with it.
    const Case cases[] = {
        {"hud\\radar.tga", "graphics/hud/radar.tpl"},
        {"\\specialfx\\decal.tga", "graphics/specialfx/decal.tpl"},
        {"white_pixel.tpl", "graphics/white_pixel.tpl"},
        {"noextension", "graphics/noextension.tpl"},
        {"dir.v2\\file", "graphics/dir.tpl"},  // everything after the last dot goes
    };
    for (const Case& c : cases) {
        char path[256];
        ASSERT_TRUE(TM::Platform_MakeTexturePath(c.name, path, sizeof path)) << c.name;
        EXPECT_STREQ(path, c.path);
    }
    // 260 characters cannot fit in the 256-byte buffer. The call must then report failure and
    // leave an empty string, not a path cut in the middle that could name another file.
    const std::string tooLong(260, 'a');
    char path[256];
    EXPECT_FALSE(TM::Platform_MakeTexturePath(tooLong.c_str(), path, sizeof path));
    EXPECT_STREQ(path, "");
}

class TextureSlots : public BackEndTest {
protected:
    void SetUp() override {
        // Set before the base set-up runs, so that the folder is already in place when the back
        // end starts.
        discFolder_ = disc_.Path();
        BackEndTest::SetUp();
        Tavik_FileAccess::Initialise();
    }
    void TearDown() override {
        // Reverse order of SetUp: the back end goes first, while file access is still running.
        BackEndTest::TearDown();
        Tavik_FileAccess::Shutdown();
    }
    // Returns the texture's index. A name whose file is missing or damaged gets an index too, so
    // the tests look at the storage arrays to see whether something was really loaded.
    int32_t Load(const char* name) { return TM::AddTextureWithResetGroup(name, 1, nullptr); }
    // With a single image in the file there is no alpha map of its own, so a slot showing two
    // channels must have got the second one from a partner.
    static std::vector<uint8_t> OneImage(uint16_t size = 8) {
        return tools::WriteTpl({tools::TplImage::Filled(size, size, gfx::TexelFormat::RGBA8, {9, 9, 9, 255})});
    }
    tools::ScratchDisc disc_;
};

TEST_F(TextureSlots, ASecondImageInTheFileIsTheAlphaMapOnMapStagePlusFour) {
    // The two images differ in size and format so that the logged loads can be told apart: 16x16
    // in format 4 for colour, 8x8 in format 1 for alpha.
    disc_.WriteFile("graphics/glow.tpl",
                    tools::WriteTpl({tools::TplImage::Filled(16, 16, gfx::TexelFormat::RGB565, {255, 0, 0, 255}),
                                     tools::TplImage::Filled(8, 8, gfx::TexelFormat::I8, {100, 100, 100, 255})}));
    disc_.WriteFile("graphics/plain.tpl", OneImage());
    const int32_t glow = Load("glow.bmp");
    const int32_t plain = Load("plain.bmp");
    gfx::ClearLog();
    // Stage 2 puts the colour on map 2 and the alpha on map 2 + 4 = 6. The last number of the swap
    // table is 3, so alpha is read from the alpha channel of the second image.
    GXTM::SetTextureIndex(2, glow);
    EXPECT_EQ(GXTM::s_aucTextureChannelsLoaded[2], 2);
    EXPECT_TRUE(GXTM::s_abAlphaTextureDifferentRes[2]);
    EXPECT_EQ(gfx::DescribeLog({"LoadTexObj", "SetTevSwapModeTable"}),
              (std::vector<std::string>{"LoadTexObj(2,16,16,4)", "SetTevSwapModeTable(1,0,0,0,3)", "LoadTexObj(6,8,8,1)"}));
    // The stage is reused without being released first: the count has to fall from 2 to 1, or the
    // glow's alpha map would still count for the plain texture. Index -1 then empties the stage.
    GXTM::SetTextureIndex(2, plain);
    EXPECT_EQ(GXTM::s_aucTextureChannelsLoaded[2], 1);
    GXTM::SetTextureIndex(2, -1);
    EXPECT_EQ(GXTM::s_aucTextureChannelsLoaded[2], 0);
    // A missing file still counts as loaded but binds nothing.
    const int32_t missing = Load("missing.tga");
    EXPECT_EQ(TM::Loaded[missing], 1);
    GXTM::SetTextureIndex(0, missing);
    EXPECT_EQ(GXTM::s_aucTextureChannelsLoaded[0], 0);
}

// The alpha-mapping table: a count, then per entry the colour texture's and the alpha texture's names
// (each behind a 9-character folder prefix) and the partner's channel.
std::vector<uint8_t> AlphaTable(const std::vector<std::tuple<std::string, std::string, uint32_t>>& entries,
                                uint32_t count) {
    // The count is a separate argument so that a table can promise more entries than it holds.
    tools::ChunkWriter writer;
    writer.U32(count);
    for (const auto& [colour, alpha, channel] : entries) {
        writer.String(colour).String(alpha).U32(channel);
    }
    return writer.Data();
}

TEST_F(TextureSlots, APartnersColourChannelServesAsAlphaUntilTheTextureIsLoadedAgain) {
    disc_.WriteFile("graphics/leaf.tpl", OneImage());
    disc_.WriteFile("graphics/mask.tpl", OneImage(4));
    const int32_t leaf = Load("leaf.tga");
    const int32_t mask = Load("mask.tga");
    // Dropping the nine characters of "textures\" leaves "leaf.tga", the name the texture was
    // loaded under. The second entry maps the same texture again, to another partner and channel,
    // and must change nothing.
    disc_.WriteFile("table.bin", AlphaTable({{"textures\\leaf.tga", "textures\\mask.tga", 2},
                                             {"textures\\leaf.tga", "textures\\other.tga", 0}},
                                            2));
    const int32_t handle = Tavik_FileAccess::Open("table.bin");
    ASSERT_NE(handle, -1);
    EXPECT_TRUE(GXTM::InitialiseAlphaMapping(handle));
    Tavik_FileAccess::Close(handle);
    EXPECT_EQ(GXTM::s_axAlphaStorage[leaf].m_iPartnerIndex, mask) << "the first mapping of a texture wins";
    gfx::ClearLog();
    // The mask is 4x4 and the leaf 8x8, so a load of 4x4 on map 0 + 4 = 4 can only be the partner.
    GXTM::SetTextureIndex(0, leaf);
    EXPECT_EQ(GXTM::s_aucTextureChannelsLoaded[0], 2);
    // Channel 2 is red: the swap table reads the partner's red as alpha.
    EXPECT_EQ(LastLogged("SetTevSwapModeTable"), "SetTevSwapModeTable(1,0,0,0,0)");
    EXPECT_EQ(LastLogged("LoadTexObj"), "LoadTexObj(4,4,4,6)");

    // Loading the texture's file again (as a resource file's texture chunk does) forgets the partner.
    const int32_t file = Tavik_FileAccess::Open("graphics/leaf.tpl");
    ASSERT_NE(file, -1);
    TM::Platform_LoadTextureFromResource(file, static_cast<int32_t>(Tavik_FileAccess::Platform_GetFileSize(file)), leaf);
    Tavik_FileAccess::Close(file);
    // The slot holds a texture again, so what the reload dropped is only the pairing.
    EXPECT_NE(GXTM::s_apxTextureStorage[leaf], nullptr);
    EXPECT_EQ(GXTM::s_axAlphaStorage[leaf].m_iPartnerIndex, -1);
}

TEST_F(TextureSlots, AnAlphaTableCutShortOrWithABadChannelMapsNothingFurther) {
    disc_.WriteFile("graphics/leaf.tpl", OneImage());
    const int32_t leaf = Load("leaf.tga");
    // The mask is not loaded in this test, yet the short table below maps the same pair with
    // channel 1. It is therefore channel 7 alone that keeps this entry out, and the read as a
    // whole still succeeds.
    disc_.WriteFile("bad_channel.bin", AlphaTable({{"textures\\leaf.tga", "textures\\mask.tga", 7}}, 1));
    // One entry is written but three are promised, so reading fails at the second.
    disc_.WriteFile("short.bin", AlphaTable({{"textures\\leaf.tga", "textures\\mask.tga", 1}}, 3));
    int32_t handle = Tavik_FileAccess::Open("bad_channel.bin");
    EXPECT_TRUE(GXTM::InitialiseAlphaMapping(handle));
    Tavik_FileAccess::Close(handle);
    EXPECT_EQ(GXTM::s_axAlphaStorage[leaf].m_iPartnerIndex, -1) << "only blue, green and red exist";
    handle = Tavik_FileAccess::Open("short.bin");
    EXPECT_FALSE(GXTM::InitialiseAlphaMapping(handle)) << "the count promises more entries than the file holds";
    Tavik_FileAccess::Close(handle);
    EXPECT_NE(GXTM::s_axAlphaStorage[leaf].m_iPartnerIndex, -1) << "the entries read before stay";
}

// Texture names come from resource files: the file they name is found only inside the disc's folder.
TEST_F(TextureSlots, ANameCannotReachOutsideTheDisc) {
    tools::ScratchDisc outside;
    outside.WriteFile("secret.tpl", OneImage());
    // The steps up lead out of the graphics folder and the disc's folder, then the host path leads
    // down to the other one. The name has no extension because the path maker adds .tpl itself.
    const std::string escape = "..\\..\\..\\..\\..\\..\\..\\.." + outside.HostPath("secret");
    const int32_t index = Load(escape.c_str());
    ASSERT_NE(index, -1);
    EXPECT_EQ(GXTM::s_apxTextureStorage[index], nullptr);
    EXPECT_EQ(TM::Loaded[index], 1) << "counted as a missing file";
}

TEST_F(TextureSlots, ADamagedFileGetsNoGpuObject) {
    std::vector<uint8_t> file = OneImage();
    // The height is 8, so 0x7F in its high byte makes it 0x7F08, or 32520 lines. The header before
    // it stays intact and only the size check can refuse the file.
    file[20] = 0x7F;  // the image's height far beyond the file
    disc_.WriteFile("graphics/damaged.tpl", file);
    const int32_t index = Load("damaged.tga");
    ASSERT_NE(index, -1);
    EXPECT_EQ(GXTM::s_apxTextureStorage[index], nullptr);
    EXPECT_EQ(GXTM::s_apxTexturePaletteStorage[index], nullptr) << "its memory is given back";
}

TEST_F(TextureSlots, ATextureFileIsOpenedOnceForItsLengthAndItsBytes) {
    disc_.WriteFile("graphics/once.tpl", OneImage());
    // Reset after the file is written and just before the load, so that the count covers the load
    // alone.
    console::disc::ResetStatistics();
    const int32_t index = Load("once.tga");
    ASSERT_NE(index, -1);
    EXPECT_NE(GXTM::s_apxTextureStorage[index], nullptr);
    EXPECT_EQ(console::disc::GetStatistics().opens, 1u);
}

TEST_F(TextureSlots, AFileOfAnotherVersionStopsTheProgram) {
    std::vector<uint8_t> file = OneImage();
    // Only the first byte of the version changes; everything after it is still a valid file.
    file[0] = 0x01;
    disc_.WriteFile("graphics/old.tpl", file);
    // In this style gtest starts the test program afresh for the child and runs this test again up
    // to the death statement, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Load("old.tga"), "Tavik_Platform_TextureManagement.*89.*invalid version number for texture palette");
}

}  // namespace Tavik_GX_Texture_Management_test_scope
}  // namespace
