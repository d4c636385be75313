// The demo disc's multiplayer content: the front end's character file loads every character's skin (the
// second with the helmet's marker), the helmet and the preview's clips; the multiplayer map loads
// without a refused chunk, each of its characters with the eyes the other players' markers hang over; the
// pages' texts exist in every language the disc carries.
#include <gtest/gtest.h>

#include <set>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/core/KX_GameRules.h"
#include "game/menus/KX_Lobby_CharacterTab.h"
#include "game/menus/KX_MenuElement_SkinSelect.h"
#include "tests/tools/ModelLoadFixture.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/DemoMultiplayerWriter.h"

namespace {
namespace DemoMultiplayer_test_scope {

using Names = tools::DemoMultiplayerNames;

class DemoMultiplayer : public ModelLoadTest {};

TEST_F(DemoMultiplayer, TheCharacterFileHoldsEveryCharacterTheHelmetAndThePreviewsClips) {
    tools::ChunkWriter chunks;
    tools::DemoMultiplayerWriter::AddCharacterSkins(chunks, true);
    chunks.Terminator();
    ASSERT_TRUE(LoadChunks(chunks.Data(), "misc/FEChars.tvkBE"));
    EXPECT_TRUE(Refusals().empty());
    // Every character's skin as the game rules name it, and the helmet as the preview asks for it.
    const struct {
        const char* name;
        uint32_t skinId;
        bool helmeted;
    } skins[] = {
        {"character 0", KX_GameRules::GetCharacterSkin(0), false},
        {"character 1", KX_GameRules::GetCharacterSkin(1), true},
        {"character 2", KX_GameRules::GetCharacterSkin(2), false},
        {"character 3", KX_GameRules::GetCharacterSkin(3), false},
        {"the helmet", KX_MenuElement_SkinSelect::kHelmet, false},
    };
    for (const auto& entry : skins) {
        SCOPED_TRACE(entry.name);
        const Tavik_Hierarchy_Skin* skin = Tavik_Animation_System::s_xHandler.GetSkinByHash(entry.skinId);
        ASSERT_NE(skin, nullptr);
        EXPECT_NE(Tavik_GX_SmoothSkinRenderer::GetSkin(entry.skinId), nullptr) << "drawn";
        int32_t marker = -1;
        EXPECT_EQ(skin->GetMarkerPointIndex(KX_MenuElement_SkinSelect::kHelmet, marker), entry.helmeted)
            << "only character 1 carries the helmet's marker";
    }
    // The lobby's check for the character file finds it.
    EXPECT_NE(Tavik_Animation_System::s_xHandler.GetSkinByHash(KX_Lobby_CharacterTab::kCheckSkin), nullptr);
    for (const char* clip : {Names::kIdle, Names::kHelmetRest}) {
        EXPECT_NE(Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(clip)), nullptr) << clip;
    }
}

// Every character a player can play on the map carries the eyes marker, over which the other players'
// HUDs hang his marker.
TEST_F(DemoMultiplayer, TheMultiplayerMapLoadsWholeWithItsCharacters) {
    ASSERT_TRUE(LoadChunks(tools::DemoHallChunks(&tools::DemoMultiplayerWriter::AddMapEntities), "envs/mp_01.wii"));
    EXPECT_TRUE(Refusals().empty());
    EXPECT_EQ(KX_GameRules::GetCharacterSkin(0), Tavik_GetHashID("tolvo_skirmer"));
    for (uint32_t character = 0; character < 4; ++character) {
        SCOPED_TRACE(character);
        const Tavik_Hierarchy_Skin* skin =
            Tavik_Animation_System::s_xHandler.GetSkinByHash(KX_GameRules::GetCharacterSkin(character));
        ASSERT_NE(skin, nullptr);
        int32_t marker = -1;
        EXPECT_TRUE(skin->GetMarkerPointIndex(Tavik_GetHashID("eyes"), marker));
    }
}

TEST(DemoMultiplayerTexts, EveryLanguageHasEveryText) {
    const std::map<uint32_t, std::u16string> american = tools::DemoMultiplayerWriter::Strings(6);
    EXPECT_GT(american.size(), 70u);
    for (int32_t language : {1, 4, 6}) {
        SCOPED_TRACE(language);
        const std::map<uint32_t, std::u16string> strings = tools::DemoMultiplayerWriter::Strings(language);
        EXPECT_EQ(strings.size(), american.size());
        for (const auto& [id, text] : strings) {
            EXPECT_TRUE(american.count(id) == 1) << id;
            EXPECT_FALSE(text.empty()) << id;
        }
    }
    // The texts the pages format are plain: no conversion a name or number could be read into.
    for (const auto& [id, text] : american) {
        EXPECT_EQ(text.find(u'%'), std::u16string::npos) << id;
    }
}

}  // namespace DemoMultiplayer_test_scope
}  // namespace
