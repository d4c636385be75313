// The texture registry: names, indices, reset groups, the conversion list and loading from the disc.
#include "engine/render/Tavik_Texture_Management.h"

#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace {
namespace Tavik_Texture_Management_test_scope {

using TM = Tavik_Texture_Management;

// Gives each test a freshly initialised registry, so that indices and the texture count start at 0
// and nothing registered by one test is seen by the next.
class TextureRegistry : public testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder("");
        TM::Initialise();
    }
    void TearDown() override {
        TM::Shutdown();
        console::disc::SetFolder("");
    }
};

TEST_F(TextureRegistry, NamesThatDifferInCaseSlashOrExtensionAreOneTexture) {
    bool isNew = false;
    const int32_t index = TM::AddTextureWithResetGroup("Graphics\\HUD\\Radar.tga", TM::s_uCurResetGroup, &isNew);
    ASSERT_NE(index, -1);
    EXPECT_TRUE(isNew);
    struct Case {
        const char* name;
        bool sameTexture;
    };
    // The hash does not depend on letter case, the kind of slash or the extension. So
    // GRAPHICS/HUD/RADAR.TGA and graphics/hud/radar.bmp lead to the texture registered above,
    // while radar2 is a name of its own.
    const Case cases[] = {
        {"graphics\\hud\\radar.tga", true},  {"GRAPHICS/HUD/RADAR.TGA", true}, {"graphics/hud/radar.bmp", true},
        {"graphics\\hud\\radar", true},      {"graphics\\hud\\radar2.tga", false},
        {"graphics\\hud.x\\radar", false},  // the last dot is in the folder: the name is hashed up to it
    };
    for (const Case& c : cases) {
        isNew = false;
        const int32_t again = TM::AddTextureWithResetGroup(c.name, TM::s_uCurResetGroup, &isNew);
        EXPECT_EQ(again == index, c.sameTexture) << c.name;
        EXPECT_EQ(isNew, !c.sameTexture) << c.name;
    }
    EXPECT_EQ(TM::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension("graphics/hud/RADAR.png")), index);
    EXPECT_EQ(TM::GetHashIDFromIndex(index), Tavik_GetHashID_IgnoreExtension("graphics/hud/radar"));
}

TEST_F(TextureRegistry, NullEmptyAndUnknownNamesGiveNoTexture) {
    // Starts as true because a call that wrote false would then show; starting from false would
    // hide it.
    bool flag = true;
    EXPECT_EQ(TM::AddTextureWithResetGroup(nullptr, 3, &flag), -1);
    EXPECT_EQ(TM::AddTextureWithResetGroup("", 3, &flag), -1);
    EXPECT_TRUE(flag) << "the flag is untouched for a null or empty name";
    EXPECT_EQ(TM::GetIndexFromHashID(0), -1);
    EXPECT_EQ(TM::GetIndexFromHashID(0x12345678u), -1);
    EXPECT_EQ(TM::GetHashIDFromIndex(-1), 0u);
    EXPECT_EQ(TM::GetHashIDFromIndex(17), 0u);
    EXPECT_EQ(TM::NumberOfTextures, 0);
}

TEST_F(TextureRegistry, The351stTextureIsRefusedAndFreedIndicesAreReusedMostRecentFirst) {
    // In an empty registry indices are handed out in rising order, so the index equals the count
    // until the table is full.
    for (int32_t count = 0; count < TM::MAX_TEXTURES; ++count) {
        const std::string name = "tex" + std::to_string(count) + ".tga";
        ASSERT_EQ(TM::AddTextureWithResetGroup(name.c_str(), TM::s_uCurResetGroup, nullptr), count) << name;
    }
    bool isNew = false;
    EXPECT_EQ(TM::AddTextureWithResetGroup("one_too_many.tga", TM::s_uCurResetGroup, &isNew), -1);
    // The flag tells that the name was unknown, not that it got a place. A caller has to look at
    // the returned index to know whether the texture exists.
    EXPECT_TRUE(isNew);
    EXPECT_EQ(TM::NumberOfTextures, TM::MAX_TEXTURES);
    EXPECT_EQ(TM::GetLastAddedTexID(), TM::MAX_TEXTURES - 1);

    // Freed indices work as a stack: 5 is freed first and 9 second, so new_a gets 9 and new_b gets
    // 5.
    TM::DestroyTexture(5);
    TM::DestroyTexture(9);
    EXPECT_EQ(TM::Loaded[5], TM::LOAD_STATE_FREE);
    EXPECT_EQ(TM::NumberOfTextures, TM::MAX_TEXTURES - 2);
    EXPECT_EQ(TM::AddTextureWithResetGroup("new_a.tga", TM::s_uCurResetGroup, nullptr), 9);
    EXPECT_EQ(TM::AddTextureWithResetGroup("new_b.tga", TM::s_uCurResetGroup, nullptr), 5);
    EXPECT_EQ(TM::AddTextureWithResetGroup("tex5.tga", TM::s_uCurResetGroup, nullptr), -1)
        << "the destroyed texture's name went with it, and the registry is full again";

    // The last texture added is new_b at index 5, as the refused tex5 does not count. Destroying
    // it leaves no last texture, hence -1; the two calls after it are outside the table and change
    // nothing.
    TM::DestroyTexture(TM::GetLastAddedTexID());
    EXPECT_EQ(TM::GetLastAddedTexID(), -1);
    TM::DestroyTexture(400);
    TM::DestroyTexture(-1);
    EXPECT_EQ(TM::NumberOfTextures, TM::MAX_TEXTURES - 1);
}

TEST_F(TextureRegistry, ATextureOfTheCurrentGroupWaitsWhileOneOfAnotherGroupLoadsAtOnce) {
    ASSERT_EQ(TM::s_uCurResetGroup, TM::INITIAL_RESET_GROUP);
    // Group 3 is the current group here, so the texture is merely registered, and its file is not
    // looked for until something triggers the loading.
    const int32_t level = TM::AddTextureWithResetGroup("level.tga", 3, nullptr);
    EXPECT_EQ(TM::Loaded[level], TM::LOAD_STATE_REGISTERED);
    const int32_t permanent = TM::AddTextureWithResetGroup("hud.tga", 1, nullptr);
    // Registering in group 1 first loads what was waiting, under the old group, then the new texture
    // under its own; the current group is as before.
    EXPECT_EQ(TM::Loaded[level], 3);
    EXPECT_EQ(TM::Loaded[permanent], 1);
    EXPECT_EQ(TM::s_uCurResetGroup, 3u);
    // A missing file still counts as loaded: it is not looked for again.
    TM::LoadTextures();
    EXPECT_EQ(TM::Loaded[permanent], 1);
    // Registering a known name again keeps its group and state.
    EXPECT_EQ(TM::AddTextureWithResetGroup("HUD.bmp", 2, nullptr), permanent);
    EXPECT_EQ(TM::Loaded[permanent], 1);
}

TEST_F(TextureRegistry, ResetKeepsGroupOneAndFreesEverythingElse) {
    // Groups 1 and 2 differ from the current group 3, so these two are loaded at once. The two
    // after them wait for LoadTextures, and sky.tga is added after it, so Reset meets loaded and
    // merely registered textures alike.
    const int32_t permanent = TM::AddTextureWithResetGroup("frame.tga", 1, nullptr);
    const int32_t frontEnd = TM::AddTextureWithResetGroup("menu.tga", 2, nullptr);
    const int32_t level = TM::AddTextureWithResetGroup("wall.tga", 3, nullptr);
    const int32_t waiting = TM::AddTextureWithResetGroup("floor.tga", 3, nullptr);
    TM::LoadTextures();
    const int32_t registeredOnly = TM::AddTextureWithResetGroup("sky.tga", 3, nullptr);
    TM::NewConversionList(4);
    TM::Reset();
    EXPECT_EQ(TM::Loaded[permanent], 1);
    EXPECT_EQ(TM::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension("frame")), permanent);
    for (int32_t gone : {frontEnd, level, waiting, registeredOnly}) {
        EXPECT_EQ(TM::Loaded[gone], TM::LOAD_STATE_FREE) << gone;
    }
    EXPECT_EQ(TM::NumberOfTextures, 1);
    EXPECT_EQ(TM::ConversionListSize, 0);
    EXPECT_EQ(TM::s_uCurResetGroup, 3u);
    // The freed indices are handed out again.
    EXPECT_NE(TM::AddTextureWithResetGroup("door.tga", 3, nullptr), permanent);
}

TEST_F(TextureRegistry, TheConversionListTurnsAFilesNumbersIntoIndices) {
    TM::NewConversionList(3);
    // The second argument is the number the file uses for the texture: a.tga fills entry 0 and
    // b.tga entry 2, which leaves entry 1 empty.
    const int32_t first = TM::AddTexture("a.tga", 0);
    const int32_t second = TM::AddTexture("b.tga", 2);
    EXPECT_EQ(TM::ConvertIndex(0), first);
    EXPECT_EQ(TM::ConvertIndex(2), second);
    EXPECT_EQ(TM::ConvertIndex(1), -1) << "an entry the file did not fill";
    // Entries run from 0 to 2, so 3 is the first number past the end. Outside numbers give 0,
    // which is also a valid index, whereas an unfilled entry gives -1.
    for (int32_t outside : {-1, 3, 1000}) {
        EXPECT_EQ(TM::ConvertIndex(outside), 0) << outside;
    }
    // A file number beyond the list registers the texture but writes nothing outside the list.
    const int32_t third = TM::AddTexture("c.tga", 7);
    EXPECT_NE(third, -1);
    EXPECT_EQ(TM::ConvertIndex(7), 0);
}

TEST_F(TextureRegistry, ReadsTheTextureFileThatTheNameLeadsTo) {
    tools::ScratchDisc disc;
    // The name hud\radar.tga leads here: the graphics folder goes in front, the slash is turned
    // and the extension becomes .tpl.
    disc.WriteFile("graphics/hud/radar.tpl",
                   tools::WriteTpl({tools::TplImage::Filled(8, 8, console::gfx::TexelFormat::RGBA8, {1, 2, 3, 4})}));
    console::disc::SetFolder(disc.Path());
    Tavik_FileAccess::Initialise();
    // Group 1 is not the current group, so the file is read within this call and the storage can
    // be checked right after it.
    const int32_t index = TM::AddTextureWithResetGroup("hud\\radar.tga", 1, nullptr);
    ASSERT_NE(index, -1);
    ASSERT_NE(Tavik_GX_Texture_Management::s_apxTextureStorage[index], nullptr);
    EXPECT_EQ(Tavik_GX_Texture_Management::s_apxTextureStorage[index]->width, 8);
    TM::DestroyTexture(index);
    EXPECT_EQ(Tavik_GX_Texture_Management::s_apxTextureStorage[index], nullptr);
    Tavik_FileAccess::Shutdown();
}

}  // namespace Tavik_Texture_Management_test_scope
}  // namespace
