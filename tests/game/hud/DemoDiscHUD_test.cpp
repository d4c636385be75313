// The demo disc's HUD as its player meets it: the HUD tile files and the language files written by the
// disc's own writers and loaded as the game loads them. Each HUD element drawn for a real player names
// tiles whose pictures are their own (not blank, like no other tile's), the digit strips read as digits,
// the tiles never share texels, and every text the HUD asks for has words in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_BiochipMenu.h"
#include "game/hud/KX_HUD_PullOutSelector.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"
#include "tools/lib/DemoHUDStrings.h"
#include "tools/lib/HUDTileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace DemoDiscHUD_test_scope {

constexpr float kFrame = 1.0f / 30.0f;
// The extra pixels the menus put between letters once the front end starts.
constexpr float kMenuLetterSpacing = 0.51f;
constexpr uint32_t kMarkerTileHash = 0x3D36CC35u;
constexpr int32_t kNumTiles = KX_HUD_System::kNumTiles;

std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }
void Quiet(const char*) {}

// A weapon of the type the case names, with the clip and reserve it gives.
class FakeWeapon : public KX_Weapon {
public:
    FakeWeapon(uint32_t type, uint32_t clipSize, uint32_t inventory)
        : KX_Weapon(0, type), m_uClipSize(clipSize), m_uInventory(inventory) {}
    uint32_t GetClipSize() const override { return m_uClipSize; }
    uint32_t GetAmmoInInventory() const override { return m_uInventory; }
    float GetMaxInaccuracy() const override { return 2.0f; }
    float GetMaxRecoil() const override { return 1.0f; }

private:
    uint32_t m_uClipSize;
    uint32_t m_uInventory;
};

class HoldingPlayer : public player_target_test::TargetPlayer {
public:
    explicit HoldingPlayer(uint32_t localIndex = 0) : TargetPlayer(localIndex) {}
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    void DisableChip(uint32_t chip, bool disabled) { m_axBiochips[chip].m_fDisabledTime = disabled ? 5.0f : 0.0f; }
    // The line of sight meets the entity the test names (none: nothing), ten units away.
    const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input) override {
        m_xSight = Tavik_LOS_OutputData();
        m_xSight.m_fDistance = input->m_fMaxDistance;
        if (m_uSightedGuid != 0) {
            m_xSight.m_fDistance = 10.0f;
            m_xSight.m_uEntityGUID = m_uSightedGuid;
        }
        return &m_xSight;
    }
    uint32_t m_uSightedGuid = 0;

private:
    Tavik_LOS_OutputData m_xSight;
};

// A rectangle of a loaded texture, in texels.
struct TexelRect {
    int32_t texture = -1;
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(const TexelRect& inner) const {
        return inner.texture == texture && inner.left >= left && inner.top >= top && inner.right <= right &&
               inner.bottom <= bottom;
    }
};

// What a test sees of the loaded tile set: each tile's rectangle as the HUD snaps it, and the texels.
class LoadedTiles {
public:
    void Load() {
        for (KX_HUD_TILE tile = 0; tile < kNumTiles; ++tile) {
            const Tavik_TiledTextureInfo* const info = KX_HUD_System::GetTileInfo(tile);
            ASSERT_NE(info, nullptr) << KX_HUD_System::GetTileName(tile);
            Add(tile, *info);
        }
        const Tavik_TiledTextureInfo* const marker = Tavik_TiledTextureManagement::GetTileInfoByHash(kMarkerTileHash);
        ASSERT_NE(marker, nullptr) << "the multiplayer marker is found by its hash";
        Add(kMarker, *marker);
    }
    static constexpr KX_HUD_TILE kMarker = kNumTiles;

    const TexelRect& RectOf(KX_HUD_TILE tile) const { return m_axRects.at(tile); }
    // The tile a drawn quad shows a part of, or -1.
    KX_HUD_TILE TileOf(const Tavik_Overlay_Quad& quad) const {
        const auto found = m_axTextures.find(quad.m_iTextureIndex);
        if (found == m_axTextures.end()) {
            return -1;
        }
        TexelRect drawn = QuadRect(quad);
        for (const auto& [tile, rect] : m_axRects) {
            if (rect.Contains(drawn)) {
                return tile;
            }
        }
        return -1;
    }
    TexelRect QuadRect(const Tavik_Overlay_Quad& quad) const {
        const Texture& texture = m_axTextures.at(quad.m_iTextureIndex);
        const auto [minU, maxU] = std::minmax({quad.m_afU[0], quad.m_afU[1], quad.m_afU[2], quad.m_afU[3]});
        const auto [minV, maxV] = std::minmax({quad.m_afV[0], quad.m_afV[1], quad.m_afV[2], quad.m_afV[3]});
        auto texel = [](float fraction, uint32_t size) {
            return static_cast<uint32_t>(std::lround(fraction * static_cast<float>(size)));
        };
        return TexelRect{quad.m_iTextureIndex, texel(minU, texture.width), texel(minV, texture.height),
                         texel(maxU, texture.width), texel(maxV, texture.height)};
    }
    // The texels of a rectangle, row by row, four bytes each.
    std::vector<uint8_t> Texels(const TexelRect& rect) const {
        const Texture& texture = m_axTextures.at(rect.texture);
        std::vector<uint8_t> texels;
        for (uint32_t y = rect.top; y < rect.bottom; ++y) {
            for (uint32_t x = rect.left; x < rect.right; ++x) {
                const size_t at = (static_cast<size_t>(y) * texture.width + x) * 4;
                texels.insert(texels.end(), texture.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                              texture.rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
            }
        }
        return texels;
    }
    const std::vector<uint8_t>& Picture(KX_HUD_TILE tile) const { return m_axPictures.at(tile); }
    static uint32_t Covered(const std::vector<uint8_t>& texels) {
        uint32_t covered = 0;
        for (size_t at = 3; at < texels.size(); at += 4) {
            covered += texels[at] != 0 ? 1u : 0u;
        }
        return covered;
    }
    // The tile shows something, and nothing the same as any other tile.
    void ExpectOwnPicture(KX_HUD_TILE tile) const {
        const std::vector<uint8_t>& picture = Picture(tile);
        EXPECT_GT(Covered(picture), 0u) << Name(tile) << " is blank";
        for (const auto& [other, otherPicture] : m_axPictures) {
            if (other != tile && otherPicture == picture) {
                ADD_FAILURE() << Name(tile) << " shows the same picture as " << Name(other);
            }
        }
    }
    static std::string Name(KX_HUD_TILE tile) {
        return tile == kMarker ? "the player marker" : KX_HUD_System::GetTileName(tile);
    }
    const std::map<KX_HUD_TILE, TexelRect>& Rects() const { return m_axRects; }

private:
    struct Texture {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    void Add(KX_HUD_TILE tile, const Tavik_TiledTextureInfo& info) {
        const int32_t index = info.m_iTextureIndex;
        ASSERT_GE(index, 0) << Name(tile) << " has no texture";
        if (m_axTextures.find(index) == m_axTextures.end()) {
            const console::gfx::TexObj* const object = Tavik_GX_Texture_Management::s_apxTextureStorage[index];
            ASSERT_NE(object, nullptr) << "the texture was loaded from the tile file";
            Texture texture;
            texture.width = object->width;
            texture.height = object->height;
            texture.rgba.resize(static_cast<size_t>(object->width) * object->height * 4);
            ASSERT_TRUE(console::gfx::DecodeTexels(object->format, object->width, object->height, object->image,
                                                   object->imageSize, texture.rgba.data()));
            m_axTextures[index] = std::move(texture);
        }
        const Texture& texture = m_axTextures[index];
        ASSERT_EQ(static_cast<float>(texture.width), info.m_fWidth) << Name(tile);
        ASSERT_EQ(static_cast<float>(texture.height), info.m_fHeight) << Name(tile);
        // As the HUD snaps a tile's edges to whole texels.
        auto snap = [](float fraction, float size) { return static_cast<uint32_t>(fraction * size + 0.499f); };
        m_axRects[tile] = TexelRect{index, snap(info.m_fLeft, info.m_fWidth), snap(info.m_fTop, info.m_fHeight),
                                    snap(info.m_fRight, info.m_fWidth), snap(info.m_fBottom, info.m_fHeight)};
        m_axPictures[tile] = Texels(m_axRects[tile]);
    }
    std::map<int32_t, Texture> m_axTextures;
    std::map<KX_HUD_TILE, TexelRect> m_axRects;
    std::map<KX_HUD_TILE, std::vector<uint8_t>> m_axPictures;
};

// The disc written to a scratch folder and loaded; a player with a profile and his HUD; the test font.
class DemoDiscHUD : public ::testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(Quiet);
        ASSERT_TRUE(tools::WriteHUDTiles(m_xDisc.Path()));
        tools::WriteDemoTextFiles(m_xDisc.Path());
        console::disc::SetFolder(m_xDisc.Path());
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
        Tavik_TiledTextureManagement::Initialise();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::s_bFilesLoaded = false;
        KX_HUD_System::Initialise();
        m_xTiles.Load();
        ASSERT_TRUE(Tavik_LocalisedText::Initialise("misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN));
        // The disc's own menu font, loaded as the game's start-up loads it, its letters spaced as the
        // menus space them.
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::Initialise();
        m_iSavedFontHandle = KX_Menus::s_auFontHandles[KX_FONT_MAIN];
        m_fSavedFontScale = KX_Menus::s_fFontScale;
        m_fSavedPixelSpacing = Tavik_Font_System::s_fPixelSpacing;
        Tavik_Font_System::s_fPixelSpacing = kMenuLetterSpacing;
        KX_Menus::Platform_Initialise();
        ASSERT_NE(Tavik_Font_System::GetCurrentFont(), nullptr);
        ASSERT_EQ(KX_Menus::s_auFontHandles[KX_FONT_MAIN], 0);

        KX_PlayerProfile* const profile = new KX_PlayerProfile(0, false);
        profile->m_iHintsShown = 1;
        KX_Settings::SetPlayerProfile(profile, 0);
        m_pxPlayer = player_target_test::MakeLocalPlayer<HoldingPlayer>();
        m_pxHUD = m_pxPlayer->GetHUD();
        ASSERT_NE(m_pxHUD, nullptr);
        m_pxPlayer->SetHealth(m_pxPlayer->GetMaxHealth());
        m_pxHUD->Update();  // the colours take their alpha, and the frame after the reset passes
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    void TearDown() override {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        if (m_pxPlayer != nullptr) {
            m_pxPlayer->Hold(nullptr);
        }
        m_xWeapon.reset();
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_Font_System::Shutdown();
        KX_Menus::s_auFontHandles[KX_FONT_MAIN] = m_iSavedFontHandle;
        KX_Menus::s_fFontScale = m_fSavedFontScale;
        Tavik_Font_System::s_fPixelSpacing = m_fSavedPixelSpacing;
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        KX_HUD_System::s_bFilesLoaded = false;
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

public:
    // The rifle's two modes are the rifle itself (the player reads its attachment); the other weapons
    // stand in with their clip and reserve.
    void Hold(uint32_t type) {
        m_pxPlayer->Hold(nullptr);
        if (type == 3 || type == 4) {
            m_xWeapon.reset(KX_Weapon::CreateClientWeapon(type, m_pxPlayer->GetGUID()));
            ASSERT_NE(m_xWeapon, nullptr);
        } else {
            m_xWeapon = std::make_unique<FakeWeapon>(type, 32, 64);
        }
        m_xWeapon->SetAmmoInWeapon(20);
        m_pxPlayer->Hold(m_xWeapon.get());
    }
    // The tiles of what the drawing put on screen, every quad of the HUD's textures checked to lie
    // within one tile.
    std::set<KX_HUD_TILE> DrawnTiles(const std::function<void()>& draw) {
        g_xDrawn.clear();
        draw();
        std::set<KX_HUD_TILE> tiles;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            if (quad.m_iTextureIndex < 0 || IsText(quad)) {
                continue;  // plain fills and the text
            }
            const KX_HUD_TILE tile = m_xTiles.TileOf(quad);
            EXPECT_NE(tile, -1) << "a quad of texture " << quad.m_iTextureIndex << " lies across tiles";
            tiles.insert(tile);
        }
        return tiles;
    }

    // A glyph of the menu font (or its shadow).
    static bool IsText(const Tavik_Overlay_Quad& quad) {
        const Tavik_Font* const font = Tavik_Font_System::GetCurrentFont();
        for (uint32_t page = 0; font != nullptr && page < font->m_uNumGlyphPages; ++page) {
            if (font->m_pxGlyphPages[page].m_iTextureIndex == quad.m_iTextureIndex) {
                return true;
            }
        }
        return false;
    }

    tools::ScratchDisc m_xDisc;
    LoadedTiles m_xTiles;
    HoldingPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
    std::unique_ptr<KX_Weapon> m_xWeapon;
    int32_t m_iSavedFontHandle = 0;
    float m_fSavedFontScale = 1.0f;
    float m_fSavedPixelSpacing = 0.0f;
};

// ---- The HUD's elements -------------------------------------------------------------------------------

struct ElementCase {
    const char* name;
    std::function<void(DemoDiscHUD&)> draw;
    std::vector<KX_HUD_TILE> tiles;  // each must be drawn
};

// The weapon box with a weapon in hand: the box, the health bar and cross, the digits and the icon.
ElementCase WeaponBox(const char* name, uint32_t type, KX_HUD_TILE icon) {
    return {name,
            [type](DemoDiscHUD& test) {
                test.Hold(type);
                test.m_pxHUD->RenderWeapon();
            },
            {90, 93, 98, 103, 104, icon}};
}

ElementCase Reticle(const char* name, uint32_t type, std::vector<KX_HUD_TILE> tiles) {
    return {name,
            [type](DemoDiscHUD& test) {
                test.Hold(type);
                test.m_pxHUD->UpdateReticle();
                test.m_pxHUD->RenderReticle();
            },
            std::move(tiles)};
}

ElementCase Hit(const char* name, Tavik_Vector_3 direction) {
    return {name,
            [direction](DemoDiscHUD& test) {
                test.m_pxHUD->AddHitDirection(direction);
                test.m_pxHUD->RenderHitDirections();
            },
            {KX_HUD::kHitDirectionTile}};
}

const ElementCase kElementCases[] = {
    WeaponBox("WeaponBoxRifle", 3, 85),
    WeaponBox("WeaponBoxSniperRifle", 4, 84),
    WeaponBox("WeaponBoxVizaz", 5, 81),
    WeaponBox("WeaponBoxShotgun", 6, 83),
    WeaponBox("WeaponBoxBeam", 7, 76),
    WeaponBox("WeaponBoxPistol", 8, 87),
    WeaponBox("WeaponBoxLauncher", 9, 79),
    Reticle("ReticlePistol", 8, {33, 41}),
    Reticle("ReticleBeam", 7, {44, 41}),
    Reticle("ReticleShotgun", 6, {42, 43}),
    Reticle("ReticleLauncher", 9, {45, 46, 47}),
    Hit("HitFromTheFront", {0.0f, 0.0f, -1.0f}),
    Hit("HitFromBehind", {0.0f, 0.0f, 1.0f}),
    Hit("HitFromTheRight", {-1.0f, 0.0f, 0.0f}),
    Hit("HitFromTheLeft", {1.0f, 0.0f, 0.0f}),
    {"SniperScope",
     [](DemoDiscHUD& test) {
         test.Hold(4);
         test.m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
         test.m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.5f, 0.5f);
         ASSERT_NE(test.m_pxPlayer->GetCamera(), nullptr);
         test.m_pxPlayer->GetCamera()->SetZoom(3.0f);
         test.m_pxHUD->RenderScope();
         test.m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
     },
     {130, 131, 132, 134, 135, 136, 137, 139, 140, 141, 142, 143, 144, 145, 146, 151}},
    {"EMPFlicker",
     [](DemoDiscHUD& test) {
         test.Hold(8);
         test.m_pxPlayer->DisableChip(0, true);
         test.m_pxHUD->Update();
         ASSERT_TRUE(test.m_pxHUD->IsEMPFlickering());
         // The layers are chosen at random: enough frames show every broken form.
         for (uint32_t seed = 1; seed < 40; ++seed) {
             Tavik_Random::s_xSeededGenerator.Seed(seed * 7919u, ~(seed * 7919u));
             test.m_pxHUD->RenderWeapon();
             test.m_pxHUD->GetRadar()->Render();
             test.m_pxHUD->RenderReticle();
         }
         test.m_pxPlayer->DisableChip(0, false);
     },
     {26, 27, 34, 35, 36, 91, 92}},
    {"ProgressDisplay",
     [](DemoDiscHUD& test) {
         test.m_pxHUD->SetTimerProgressDisplay(5.0f, 10.0f, true);
         test.m_pxHUD->RenderProgressDisplay();
     },
     {113, 114, 115}},
    {"WeaponSelectorOpen",
     [](DemoDiscHUD& test) {
         test.Hold(8);
         test.m_pxPlayer->SetAllowedControlsFlags(0x4000);
         KX_HUD_PullOutSelector* const selector = test.m_pxHUD->GetWeaponSelector();
         selector->Open();
         for (int frame = 0; frame < 30 && !selector->IsFullyOpen(); ++frame) {
             selector->Update();
         }
         ASSERT_TRUE(selector->IsFullyOpen());
         selector->Render();
     },
     {108, 111, 107}},
    {"HintRaised",
     [](DemoDiscHUD& test) {
         ASSERT_TRUE(test.m_pxHUD->ShowHintMessage(0));
         for (int frame = 0; frame < 30; ++frame) {
             test.m_pxHUD->Update();
         }
         test.m_pxHUD->RenderHints();
     },
     {22, 23, 24}},
    {"Radar",
     [](DemoDiscHUD& test) {
         ASSERT_NE(test.m_pxHUD->GetRadar(), nullptr);
         test.m_pxHUD->GetRadar()->Render();
     },
     {25, 32}},
    {"BiochipMenu",
     [](DemoDiscHUD& test) {
         KX_HUD_BiochipMenu* const menu = test.m_pxHUD->GetBiochipMenu();
         ASSERT_NE(menu, nullptr);
         menu->OpenMenu();
         menu->PointAt(Tavik_Vector_2(0.0f, -100.0f));
         menu->Update();
         menu->Render();
         menu->ExitMenu();
     },
     {124, 125, 126, 127, 128, 129}},
};

class DemoDiscHUDElement : public DemoDiscHUD, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(DemoDiscHUDElement, DrawsTilesWithPicturesOfTheirOwn) {
    const ElementCase& row = GetParam();
    const std::set<KX_HUD_TILE> drawn = DrawnTiles([&] { row.draw(*this); });
    for (const KX_HUD_TILE tile : row.tiles) {
        EXPECT_TRUE(drawn.count(tile) != 0) << LoadedTiles::Name(tile) << " is not drawn";
    }
    for (const KX_HUD_TILE tile : drawn) {
        if (tile >= 0) {
            m_xTiles.ExpectOwnPicture(tile);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDElement, ::testing::ValuesIn(kElementCases),
                         [](const ::testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.name); });

// ---- The tile set as a whole --------------------------------------------------------------------------------

TEST_F(DemoDiscHUD, EveryTileHasAPictureOfItsOwnAndNoTwoTilesShareATexel) {
    for (const auto& [tile, rect] : m_xTiles.Rects()) {
        m_xTiles.ExpectOwnPicture(tile);
        EXPECT_LT(rect.left, rect.right) << LoadedTiles::Name(tile);
        EXPECT_LT(rect.top, rect.bottom) << LoadedTiles::Name(tile);
    }
    for (auto first = m_xTiles.Rects().begin(); first != m_xTiles.Rects().end(); ++first) {
        for (auto second = std::next(first); second != m_xTiles.Rects().end(); ++second) {
            const TexelRect& a = first->second;
            const TexelRect& b = second->second;
            const bool overlap = a.texture == b.texture && a.left < b.right && b.left < a.right && a.top < b.bottom &&
                                 b.top < a.bottom;
            EXPECT_FALSE(overlap) << LoadedTiles::Name(first->first) << " overlaps " << LoadedTiles::Name(second->first);
        }
    }
}

// A hit's glow is a soft edge: bright along the side the HUD lays on the screen's edge (the tile's left
// column), clear across most of the tile, never a block.
TEST_F(DemoDiscHUD, TheHitGlowFadesFromItsEdge) {
    const std::vector<uint8_t> glow = m_xTiles.Picture(KX_HUD::kHitDirectionTile);
    const TexelRect& rect = m_xTiles.RectOf(KX_HUD::kHitDirectionTile);
    const uint32_t width = rect.right - rect.left;
    const uint32_t height = rect.bottom - rect.top;
    auto columnAlpha = [&](uint32_t column) {
        uint32_t sum = 0;
        for (uint32_t y = 0; y < height; ++y) {
            sum += glow[(static_cast<size_t>(y) * width + column) * 4 + 3];
        }
        return sum / height;
    };
    EXPECT_GT(columnAlpha(0), 150u) << "bright along the edge it lies on";
    EXPECT_EQ(columnAlpha(width - 1), 0u);
    for (uint32_t column = 1; column < width; ++column) {
        EXPECT_LE(columnAlpha(column), columnAlpha(column - 1)) << "fading into the view, column " << column;
    }
    uint32_t total = 0;
    for (uint32_t column = 0; column < width; ++column) {
        total += columnAlpha(column);
    }
    EXPECT_LT(total / width, 64u) << "mostly clear";
}

// The number strips cut as the renderer cuts them: each cell a digit (or the minus) unlike every other.
TEST_F(DemoDiscHUD, NumbersPrintAsDigitsOfTheirOwn) {
    struct Strip {
        KX_HUD_TILE tile;
        uint32_t flags;
        uint32_t cells;
    };
    for (const Strip& strip : {Strip{104, 0x0u, 11u}, Strip{115, 0x200u, 10u}}) {
        SCOPED_TRACE(LoadedTiles::Name(strip.tile));
        // Every digit once, and the minus where the strip has it.
        g_xDrawn.clear();
        KX_HUD_System::RenderNumber(Tavik_Vector_2(100.0f, 100.0f), -1234567890, strip.tile, strip.flags,
                                    Tavik_RGBA(1, 1, 1, 1), 1.0f, 1);
        ASSERT_EQ(g_xDrawn.size(), strip.cells);
        std::set<std::vector<uint8_t>> cells;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            const TexelRect cell = m_xTiles.QuadRect(quad);
            EXPECT_TRUE(m_xTiles.RectOf(strip.tile).Contains(cell));
            const std::vector<uint8_t> texels = m_xTiles.Texels(cell);
            EXPECT_GT(LoadedTiles::Covered(texels), 4u) << "a cell shows a mark";
            cells.insert(texels);
        }
        EXPECT_EQ(cells.size(), strip.cells) << "no two cells alike";
    }
}

// ---- The name tag in split screen -----------------------------------------------------------------------

// A quad's extent on the screen, in pixels.
struct Extent {
    float left = 1.0e30f;
    float top = 1.0e30f;
    float right = -1.0e30f;
    float bottom = -1.0e30f;
    bool Empty() const { return left > right; }
    void Add(const Tavik_Overlay_Quad& quad) {
        for (int corner = 0; corner < 4; ++corner) {
            left = std::min(left, quad.m_afX[corner]);
            right = std::max(right, quad.m_afX[corner]);
            top = std::min(top, quad.m_afY[corner]);
            bottom = std::max(bottom, quad.m_afY[corner]);
        }
    }
    bool Contains(const Extent& inner, float slack = 0.5f) const {
        return inner.left >= left - slack && inner.right <= right + slack && inner.top >= top - slack &&
               inner.bottom <= bottom + slack;
    }
};

// One local player's view of a split-screen layout: the number of players, whether the first profile
// puts two or three views side by side, and which view.
struct ViewCase {
    const char* name;
    uint32_t players;
    bool sideBySide;
    uint32_t view;
};

const ViewCase kViewCases[] = {
    {"OnePlayer", 1, false, 0},
    {"TwoStackedTop", 2, false, 0},
    {"TwoStackedBottom", 2, false, 1},
    {"TwoSideBySide", 2, true, 1},
    {"ThreeWideTop", 3, false, 0},
    {"ThreeQuarter", 3, false, 2},
    {"ThreeSideBySide", 3, true, 0},
    {"FourQuarter", 4, false, 3},
};

class DemoDiscNameTag : public DemoDiscHUD, public ::testing::WithParamInterface<ViewCase> {
protected:
    void TearDown() override {
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_iNumberOfCameras = 1;
        for (Tavik_CameraData& camera : Tavik_Camera::s_axCameraStorage) {
            camera.m_xViewingArea = Tavik_ViewingArea{};
        }
        DemoDiscHUD::TearDown();
    }
};

// The player under the reticle is named just below it, in 4:3 and 16:9, whichever standard reticle is
// up: every letter of the tag clear of the reticle (drawn over it), close under it, and inside the view.
TEST_P(DemoDiscNameTag, HangsJustBelowTheReticleInsideItsView) {
    const ViewCase& view = GetParam();
    KX_Settings::s_uNumberOfLocalPlayers = view.players;
    KX_Settings::GetPlayerProfile(0)->m_ucSplitScreenLayout = view.sideBySide ? 1 : 0;
    Tavik_Camera::s_iNumberOfCameras = static_cast<int32_t>(view.players);
    for (uint32_t index = 0; index < view.players; ++index) {
        Tavik_Camera::s_axCameraStorage[index].m_xViewingArea = KX_GameCamera::GetSplitScreenViewingArea(index);
    }
    // The owner plays in the view; the player he aims at is another local player.
    if (view.view != 0) {
        m_pxPlayer = player_target_test::MakeLocalPlayer<HoldingPlayer>(view.view);
        m_pxHUD = m_pxPlayer->GetHUD();
        ASSERT_NE(m_pxHUD, nullptr);
        m_pxPlayer->SetHealth(m_pxPlayer->GetMaxHealth());
        m_pxHUD->Update();
    }
    HoldingPlayer* const other = player_target_test::MakeLocalPlayer<HoldingPlayer>((view.view + 1) % 4);
    KX_MP_Scoring::Initialise();
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(other->GetGUID(), u"Morgane", nullptr), nullptr);
    m_pxPlayer->m_uSightedGuid = other->GetGUID();
    m_pxHUD->UpdateMultiplayerPlayerInfo();
    ASSERT_EQ(m_pxHUD->GetNameTagPlayer(), other->GetGUID());
    // The pointer at the middle of the view (the aim is kept in fractions of the screen).
    const Tavik_ViewingArea& area = Tavik_Camera::s_axCameraStorage[view.view].m_xViewingArea;
    m_pxPlayer->m_xAimPosition.Set(area.m_fX + 0.5f * area.m_fWidth, area.m_fY + 0.5f * area.m_fHeight);
    Extent inView;
    inView.left = area.m_fX * 640.0f;
    inView.top = area.m_fY * 480.0f;
    inView.right = (area.m_fX + area.m_fWidth) * 640.0f;
    inView.bottom = (area.m_fY + area.m_fHeight) * 480.0f;

    for (const bool widescreen : {false, true}) {
        Tavik_Camera::s_bIsWidescreen = widescreen;
        KX_HUD_System::Platform_Initialise();
        for (const uint32_t weapon : {3u, 6u, 9u}) {
            SCOPED_TRACE(testing::Message() << (widescreen ? "16:9" : "4:3") << ", weapon type " << weapon);
            Hold(weapon);
            m_pxHUD->UpdateReticle();
            g_xDrawn.clear();
            Tavik_Camera::SetCurrentCamera(view.view);
            m_pxHUD->RenderMultiplayerPlayerInfo();
            m_pxHUD->RenderReticle();
            Extent tag;
            Extent reticle;
            for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
                if (IsText(quad)) {
                    tag.Add(quad);
                } else if (quad.m_iTextureIndex >= 0) {
                    reticle.Add(quad);
                }
            }
            ASSERT_FALSE(tag.Empty()) << "the name is printed";
            ASSERT_FALSE(reticle.Empty()) << "the reticle is drawn";
            EXPECT_GE(tag.top, reticle.bottom) << "the reticle covers none of the name";
            EXPECT_LT(tag.top, reticle.bottom + 8.0f) << "the name stays by the reticle";
            EXPECT_TRUE(inView.Contains(tag)) << "tag " << tag.left << ", " << tag.top << " to " << tag.right
                                              << ", " << tag.bottom;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoDiscNameTag, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// ---- Texts ---------------------------------------------------------------------------------------------

// The texts of the HUD that the game looks up: the hint table's, and the ones named in the HUD's code.
std::vector<int32_t> HUDTextIds() {
    std::vector<int32_t> ids;
    for (const KX_HUD::HintData& hint : KX_HUD::g_axHintData) {
        ids.push_back(static_cast<int32_t>(hint.m_uTextID));
    }
    // Automatic hints, use prompts, salvage, new items and upgrades, selector names, the multiplayer
    // objective of the demo's map, the announcer, the bio-chip petals.
    const int32_t named[] = {736, 740, 741, 742, 744, 745, 746, 747, 748, 750, 752, 753, 754, 757, 758, 759, 760,
                             761, 764, 767, 927, 738, 739, 610, 765, 766, 607, 945, 893, 894, 895, 677, 678,
                             679, 680, 681, 682, 230, 231, 251, 261, 262, 929, 1015, 493, 270, 224, 258, 272, 273};
    ids.insert(ids.end(), std::begin(named), std::end(named));
    for (const int32_t name : KX_HUD_WeaponSelector::s_iNameList) {
        ids.push_back(name);
    }
    for (const int32_t name : KX_HUD_GrenadeSelector::s_iNameList) {
        ids.push_back(name);
    }
    return ids;
}

TEST_F(DemoDiscHUD, EveryHUDTextHasWordsInEveryLanguage) {
    const std::pair<const char*, Tavik_LocalisedText_Language> files[] = {
        {"misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN},
        {"misc\\french.tvkBE", TAVIK_LANGUAGE_FRENCH},
        {"misc\\spanish.tvkBE", TAVIK_LANGUAGE_SPANISH},
    };
    for (const auto& [file, language] : files) {
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(file, language)) << file;
        for (const int32_t id : HUDTextIds()) {
            const char16_t* const text = Tavik_LocalisedText::GetString(id);
            ASSERT_NE(text, nullptr) << file << " " << id;
            const std::u16string words(text);
            EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](char16_t c) { return c >= u'A'; }))
                << file << " " << id;
        }
        // Each language's own words, not the american ones copied.
        if (language != TAVIK_LANGUAGE_AMERICAN) {
            const auto american = tools::DemoHUDStrings::Strings(6);
            EXPECT_NE(std::u16string(Tavik_LocalisedText::GetString(786)), american.at(786)) << file;
        }
    }
}

// The salvage message as the inventory builds it: the label, then the count, never a bare count.
TEST_F(DemoDiscHUD, TheSalvageMessageSaysWhatWasCollected) {
    ASSERT_NE(m_pxPlayer->GetInventory(), nullptr);
    m_pxPlayer->GetInventory()->AddSalvage(50, false, nullptr);
    m_pxPlayer->GetInventory()->AddSalvage(20, true, nullptr);
    ASSERT_EQ(m_pxHUD->GetNumMessages(), 2u);
    char16_t shown[KX_HUD::kMaxMessageLength];
    KX_HUD::FormatMessage(*m_pxHUD->GetMessage(0), shown);
    EXPECT_EQ(std::u16string(shown), u"Salvage: 50");
    KX_HUD::FormatMessage(*m_pxHUD->GetMessage(1), shown);
    EXPECT_EQ(std::u16string(shown), u"Bonus salvage: 20");
}

}  // namespace DemoDiscHUD_test_scope
}  // namespace
