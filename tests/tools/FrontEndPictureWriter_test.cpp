// The demo disc's front-end pictures, loaded as the pages load them: the logo page's resource file
// gives the texture the page finds by hash, and every picture a loading screen names is a texture file
// that reads.
#include "tools/lib/FrontEndPictureWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace FrontEndPictureWriter_test_scope {

// Writes the front-end pictures to a scratch disc, points the console's disc folder at it and asks
// the texture manager for them by the names and the hash the pages use. The fixture starts file
// access before the texture store and stops them in reverse. Both tests end in HasPicture, which
// checks that a stored texture stands behind the index the manager gave.
void QuietReport(const char* /*text*/) {}

class FrontEndPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        ASSERT_TRUE(tools::WriteFrontEndPictures(m_xDisc.Path()));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
    }
    void TearDown() override {
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // A negative index counts as no picture. The sign is tested first, so the storage array is not
    // read below its start.
    static bool HasPicture(int32_t texture) {
        return texture >= 0 && Tavik_GX_Texture_Management::s_apxTextureStorage[texture] != nullptr;
    }

    tools::ScratchDisc m_xDisc;
};

TEST_F(FrontEndPicturesTest, TheLogoFileGivesTheTextureTheLogoPageLooksFor) {
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension(tools::LogoTextureName().c_str()), tools::kLogoTextureHash);
    ASSERT_TRUE(Tavik_Texture_Management::LoadTavikFileUsingResetGroup("Graphics\\Quorvane.tvkBE", 2));
    EXPECT_TRUE(HasPicture(Tavik_Texture_Management::GetIndexFromHashID(tools::kLogoTextureHash)));
}

TEST_F(FrontEndPicturesTest, EveryLoadingScreenPictureLoads) {
    // The legal page is listed in two spellings, so names that differ only in letter case must
    // both load.
    std::vector<std::string> names = {"\\frontend\\worldmap.tga", "\\frontend\\overlay.tga", "\\frontend\\loading.tga",
                                      "\\frontend\\mp_load.tga",  "\\frontend\\legal.tga",   "\\FrontEnd\\Legal.tga",
                                      "\\specialfx\\partclfx.tm2"};
    // The number is padded to two digits, so this adds map_00.tga to map_13.tga, 14 names after
    // the seven above.
    for (unsigned level = 0; level <= 13; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "\\frontend\\map_%02u.tga", level);
        names.push_back(name);
    }
    // Entry i belongs to names[i]. The indices are kept because the pictures are checked only once
    // LoadTextures has run for the whole list.
    std::vector<int32_t> textures;
    for (const std::string& name : names) {
        textures.push_back(Tavik_Texture_Management::AddTextureWithResetGroup(name.c_str(), 1, nullptr));
    }
    Tavik_Texture_Management::LoadTextures();
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(HasPicture(textures[i])) << names[i];
    }
}

}  // namespace FrontEndPictureWriter_test_scope
}  // namespace
