// The digipad's pages under test: the in-game page group on a 640 x 480 screen with the test font, the
// digipad's tiles registered by name on textures of their own (so a quad's texture says which piece it
// is), a log of the quads drawn and, when asked for, local player 0 with a profile, a HUD and an
// inventory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace digipad_test {

// The tiles and the textures they draw from.
struct NamedTile {
    const char* name;
    int32_t texture;
};
inline const std::vector<NamedTile>& Tiles() {
    static const std::vector<NamedTile> tiles = {
        {"digimap_frame_1.tga", 101},  {"digimap_frame_3.tga", 103},  {"digimap_frame_4.tga", 104},
        {"digimap_frame_5.tga", 105},  {"digimap_frame_6.tga", 106},  {"digimap_frame_7.tga", 107},
        {"digimap_frame_8.tga", 108},  {"digimap_frame_9.tga", 109},  {"digimap_frame_10.tga", 110},
        {"digimap_tab_1.tga", 121},    {"digimap_tab_2.tga", 122},    {"digimap_tab_3.tga", 123},
        {"digimap_objective_icon.tga", 131}, {"digimap_objective_complete_icon.tga", 132},
        {"digimap_player_icon.tga", 133},    {"digimap_arrow_icon.tga", 134},
        {"map_picture.tga", 140},
    };
    return tiles;
}
inline int32_t TextureOf(const char* name) {
    for (const NamedTile& tile : Tiles()) {
        if (std::string(tile.name) == name) {
            return tile.texture;
        }
    }
    return -1;
}
// A text as the quad log reads it when printed with a drop shadow: every glyph twice, shadow first.
inline std::u16string Shadowed(const std::u16string& text) {
    std::u16string doubled;
    for (const char16_t character : text) {
        doubled.push_back(character);
        doubled.push_back(character);
    }
    return doubled;
}

// Icons of the manufacture and upgrade records draw from this texture.
constexpr int32_t kIconTexture = 150;

class DigipadTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::s_fPixelSpacing = 0.0f;
        Tavik_Font_System::s_uCharacterFormat = 0;
        ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
        Tavik_TiledTextureManagement::Shutdown();
        for (const NamedTile& tile : Tiles()) {
            widget_test::AddTile(Tavik_GetHashID(tile.name), tile.texture);
        }
        KX_Digimap_Data::Reset();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        KX_Menus::RequestMenuGroups(5);
    }
    void TearDown() override {
        MenusTest::TearDown();
        if (m_bWorld) {
            KX_ClientActor_Player::DeleteAll();
            actor_world::StopEntityWorld();
        }
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Digimap_Data::Reset();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Font_System::Shutdown();
    }

    // Local player 0 with a profile (his key configuration), a HUD and an inventory.
    KX_ClientActor_Player* MakePlayer() {
        actor_world::StartEntityWorld();
        m_bWorld = true;
        KX_Settings::SetPlayerProfile(new KX_PlayerProfile(0, false), 0);
        KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
        EXPECT_NE(player, nullptr);
        return player;
    }

    template <typename Page>
    Page* Get(int32_t id) {
        return static_cast<Page*>(KX_Menus::GetPage(id));
    }

    // Brings the digipad up and waits until it is fully in.
    KX_Digipad_Menu* OpenDigipad() {
        KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
        KX_Menus::LoadPage(KX_MENUPAGE_DIGIPAD);
        auto* page = Get<KX_Digipad_Menu>(KX_MENUPAGE_DIGIPAD);
        EXPECT_TRUE(FramesUntil([page] {
            return page->m_ePhase == TAVIK_MENULAYER_ACTIVE && page->m_pxCurrentTabPage != nullptr &&
                   page->m_pxCurrentTabPage->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        }));
        return page;
    }

    bool m_bWorld = false;
};

}  // namespace digipad_test
