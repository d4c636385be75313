// The demo disc's HUD as its player meets it: the HUD tile files, the language files and the menu font
// written by the disc's own writers and loaded as the game loads them. Each HUD element drawn for a real
// player names tiles whose pictures are their own (not blank, like no other tile's), its icons are big
// enough to make out, the digit strips read as digits and the tiles never share texels; a piece meant to
// lie in another (a bar in its frame, a face on its panel, icons in their bar, a word on its plate) lies
// in it in every layout; the aimed-at player's name hangs clear below the reticle in every split-screen
// layout; and every text the HUD asks for, as the look-ups show, has words in every language, the petals'
// words each fitting its label's box. The texts are reached as a player meets them: the objects he may
// use made from their create messages, cover, the announcer's line, the rifle turret unfolding. How they
// read is measured too, at two levels. On the quads the drawing hands the renderer (quick, and exact to
// the texel, but blind to what the renderer makes of them): every text on a plate at 3:1 or more over any
// world, every text with no plate by its shadow, the letters drawn into tiles 9 pixels tall, the petals'
// labels inside the disc's rim, the scope's hints clear of its lens, and the scope and its mask leaving no
// world showing round it in 16:9. And in the frame the back end draws, as the player sees it, filtered,
// on half pixels and squashed in 16:9: each text's ink against what lies right around it (its plate, its
// edge, its shadow) at 3:1 in 4:3, 16:9 and split screens, the letters drawn into tiles on whole pixels,
// and no world showing round the scope's body.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "engine/text/Tavik_Chunk_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"
#include "game/entities/KX_ClientEntity_ScavPile.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/entities/KX_Msg_ScavPile_Create.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_BiochipMenu.h"
#include "game/hud/KX_HUD_MessageBox.h"
#include "game/hud/KX_HUD_PullOutSelector.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/hud/KX_HUD_System.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_SpecialCharSystem.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Move_Hang.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_WeaponID.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/RenderedTextSupport.h"
#include "tests/game/hud/HudMachineGunSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"
#include "tools/lib/ButtonGlyphWriter.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoHUDStrings.h"
#include "tools/lib/DemoTurretWriter.h"
#include "tools/lib/HUDTileWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/TplWriter.h"

namespace {
namespace DemoDiscHUD_test_scope {

constexpr float kFrame = 1.0f / 30.0f;
// The disc's language files, the american one first (the one the tests play in).
const std::pair<const char*, Tavik_LocalisedText_Language> kDiscLanguages[] = {
    {"misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN},
    {"misc\\french.tvkBE", TAVIK_LANGUAGE_FRENCH},
    {"misc\\spanish.tvkBE", TAVIK_LANGUAGE_SPANISH},
};
// The extra pixels the menus put between letters once the front end starts.
constexpr float kMenuLetterSpacing = 0.51f;
constexpr uint32_t kMarkerTileHash = 0x3D36CC35u;
// The texts the flows below must reach: the use prompts of a plain usable object, a salvage pile and a
// micro-mine placement volume; an emplacement switched off and on; blind fire from cover, a peek from it
// and one in the open; the announcer's name; the rifle turret's petal while it stands up and once unfolded.
constexpr int32_t kTextUse = 738;
constexpr int32_t kTextCollectSalvage = 739;
constexpr int32_t kTextLayMines = 610;
constexpr int32_t kTextEmplacementOff = 765;
constexpr int32_t kTextEmplacementOn = 766;
constexpr int32_t kTextBlindFire = 748;
constexpr int32_t kTextPeekingInCover = 767;
constexpr int32_t kTextPeeking = 750;
constexpr int32_t kTextAnnouncerName = 1015;
constexpr int32_t kTextTurretDeploying = 272;
constexpr int32_t kTextTurretDeployed = 273;
// The classifications the client factory makes these objects by.
constexpr uint16_t kUsableStaticObjectClass = 0x8008;
constexpr uint16_t kScavPileClass = 0x8021;
constexpr uint16_t kMicroMineVolumeClass = 0x801B;
constexpr int32_t kRifleTurretCharacter = 5;
// The player's peek over cover (its animation slot).
constexpr uint32_t kAnimPeek = 15;
// The announcer's speaker flag, and the demo's announcement on the "tannoy" page.
constexpr uint32_t kSpeakerAnnouncer = 0x80;
constexpr uint32_t kDemoAnnouncement = 1;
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
    void Empty() { m_uInventory = 0; }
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
    void SetVaultHeight(float height) { m_xWallData.m_fNearVaultHeight = height; }
    void CarryChip(uint32_t chip, bool carried) {
        m_axBiochips[chip].m_uWord = carried ? (m_axBiochips[chip].m_uWord | kChipCarried)
                                             : (m_axBiochips[chip].m_uWord & ~kChipCarried);
    }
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

// The level's scripted vehicle at full health, looking like the train.
class FakeVehicle : public KX_ClientEntity_Cutscene_Actor_SimpleVehicle {
public:
    explicit FakeVehicle(const Tavik_Message& message) : KX_ClientEntity_Cutscene_Actor_SimpleVehicle(message) {
        m_fHealthPercent = 1.0f;
        m_uShapeHash = 0xE589C0E1u;
    }
};

using rendered_text::Extent;
using rendered_text::ExtentOf;
// A glyph of the menu font (or its shadow).
using rendered_text::IsFontQuad;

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
    // The texel a quad of the HUD's textures shows at a point of the screen (the nearest); clear off the
    // quad. The corners run top left, top right, bottom right, bottom left, the quad a parallelogram
    // however it is turned; mirrored and clipped quads carry their texture coordinates with them.
    std::array<uint8_t, 4> TexelAt(const Tavik_Overlay_Quad& quad, float x, float y) const {
        const float acrossX = quad.m_afX[1] - quad.m_afX[0];
        const float acrossY = quad.m_afY[1] - quad.m_afY[0];
        const float downX = quad.m_afX[3] - quad.m_afX[0];
        const float downY = quad.m_afY[3] - quad.m_afY[0];
        const float determinant = acrossX * downY - acrossY * downX;
        const float dx = x - quad.m_afX[0];
        const float dy = y - quad.m_afY[0];
        if (std::fabs(determinant) < 1.0e-6f) {
            return {0, 0, 0, 0};
        }
        const float across = (dx * downY - dy * downX) / determinant;
        const float down = (acrossX * dy - acrossY * dx) / determinant;
        if (!(across >= 0.0f && across < 1.0f && down >= 0.0f && down < 1.0f)) {
            return {0, 0, 0, 0};
        }
        const Texture& texture = m_axTextures.at(quad.m_iTextureIndex);
        const float u = quad.m_afU[0] + across * (quad.m_afU[1] - quad.m_afU[0]) + down * (quad.m_afU[3] - quad.m_afU[0]);
        const float v = quad.m_afV[0] + across * (quad.m_afV[1] - quad.m_afV[0]) + down * (quad.m_afV[3] - quad.m_afV[0]);
        const auto column = static_cast<uint32_t>(std::clamp(u * static_cast<float>(texture.width), 0.0f,
                                                             static_cast<float>(texture.width - 1)));
        const auto row = static_cast<uint32_t>(std::clamp(v * static_cast<float>(texture.height), 0.0f,
                                                          static_cast<float>(texture.height - 1)));
        const size_t at = (static_cast<size_t>(row) * texture.width + column) * 4;
        return {texture.rgba[at], texture.rgba[at + 1], texture.rgba[at + 2], texture.rgba[at + 3]};
    }
    uint8_t AlphaAt(const Tavik_Overlay_Quad& quad, float x, float y) const { return TexelAt(quad, x, y)[3]; }
    // The pixels of the screen where a quad shows a lit texel.
    Extent LitExtent(const Tavik_Overlay_Quad& quad) const {
        const Extent whole = ExtentOf(quad);
        Extent lit;
        for (float y = std::floor(whole.top) + 0.5f; y < whole.bottom; y += 1.0f) {
            for (float x = std::floor(whole.left) + 0.5f; x < whole.right; x += 1.0f) {
                if (AlphaAt(quad, x, y) != 0) {
                    lit.Add(x - 0.5f, y - 0.5f);
                    lit.Add(x + 0.5f, y + 0.5f);
                }
            }
        }
        return lit;
    }
    bool IsHUDTexture(int32_t texture) const { return m_axTextures.count(texture) != 0; }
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
        if (m_bDrawsFrames) {
            // The back end that draws the frames, with the white texel untextured quads are drawn with
            // and the button glyphs the hints show.
            m_xDisc.WriteFile("graphics/white_pixel.tpl", tools::MakeWhitePixelTpl());
            ASSERT_TRUE(tools::WriteButtonGlyphs(m_xDisc.Path()));
            ASSERT_TRUE(StartBackEndForTests());
            Tavik_GX::LoadRequiredTextures();
        } else {
            Tavik_Texture_Management::Initialise();
        }
        Tavik_TiledTextureManagement::Initialise();
        if (m_bDrawsFrames) {
            Tavik_Texture_Management::LoadTavikFileUsingResetGroup("graphics\\buttons.tvkBE", 1);
        }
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
        if (m_bDrawsFrames) {
            KX_SpecialCharSystem::SetupTileHandles();
        }
        m_xTiles.Load();
        LoadAmericanAgain();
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
        // The test's weapon is the test's own; one the player took up itself is the player's to free.
        if (m_pxPlayer != nullptr && m_xWeapon != nullptr && m_pxPlayer->GetWeapon() == m_xWeapon.get()) {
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
        if (m_bDrawsFrames) {
            KX_SpecialCharSystem::SetupTileHandles();
            Tavik_GX::Shutdown();
        }
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        if (m_bDrawsFrames) {
            console::gfx::FinishExecutor();
            console::gfx::ResetHardware();
        }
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
            if (quad.m_iTextureIndex < 0 || IsFontQuad(quad)) {
                continue;  // plain fills and the text
            }
            const KX_HUD_TILE tile = m_xTiles.TileOf(quad);
            EXPECT_NE(tile, -1) << "a quad of texture " << quad.m_iTextureIndex << " lies across tiles";
            tiles.insert(tile);
        }
        return tiles;
    }

    // Every text has words (a letter at least) in each of the disc's languages, and a few texts are the
    // language's own words, not the american ones copied.
    static void ExpectWordsInEveryLanguage(const std::set<int32_t>& ids) {
        std::map<int32_t, std::u16string> american;
        for (const auto& [file, language] : kDiscLanguages) {
            ASSERT_TRUE(Tavik_LocalisedText::Initialise(file, language)) << file;
            size_t copied = 0;
            for (const int32_t id : ids) {
                const char16_t* const text = Tavik_LocalisedText::GetString(id);
                ASSERT_NE(text, nullptr) << file << " " << id;
                const std::u16string words(text);
                EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](char16_t c) { return c >= u'A'; }))
                    << file << " " << id;
                if (language == TAVIK_LANGUAGE_AMERICAN) {
                    american[id] = words;
                } else {
                    copied += american[id] == words ? 1u : 0u;
                }
            }
            if (language != TAVIK_LANGUAGE_AMERICAN && ids.size() > 2) {
                EXPECT_LT(copied, ids.size()) << file;
            }
        }
        LoadAmericanAgain();
    }
    static void LoadAmericanAgain() {
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(kDiscLanguages[0].first, kDiscLanguages[0].second));
    }
    // A message carrying the payload as its sender writes it, addressed as the header says, handed to
    // the receiver.
    template <class Payload, class Receiver>
    static void Post(const Payload& payload, Tavik_Message message, Receiver&& receive) {
        std::vector<uint8_t> data(Payload::kDataSize);
        message.m_usID = Payload::kMessageID;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        ASSERT_TRUE(Tavik_MessageData::Write(payload, message));
        receive(&message);
    }
    // A message to the player as its sender writes it.
    template <class Payload>
    void Deliver(const Payload& payload) {
        Tavik_Message message{};
        message.m_uDestination = m_pxPlayer->GetGuid();
        message.m_uSource = m_pxPlayer->GetGuid();
        Post(payload, message, [this](Tavik_Message* sent) { m_pxPlayer->HandleMessage(sent); });
    }
    // A message of an object's server half to its client half, delivered as the network delivers it: the
    // first one, its create message, has the game's client factory make the client half.
    template <class Payload>
    static void SendToClientHalf(const Payload& payload, uint32_t guid, uint16_t classification) {
        Tavik_Message message{};
        message.m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message.m_uSource = guid;
        message.m_usClassification = classification;
        Post(payload, message,
             [](Tavik_Message* sent) { EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(sent)); });
        ASSERT_NE(Tavik_Entity_Client::s_xList.FindObject(guid), nullptr) << "made from its create message";
    }

    tools::ScratchDisc m_xDisc;
    LoadedTiles m_xTiles;
    HoldingPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
    std::unique_ptr<KX_Weapon> m_xWeapon;
    int32_t m_iSavedFontHandle = 0;
    float m_fSavedFontScale = 1.0f;
    float m_fSavedPixelSpacing = 0.0f;
    // Set by a fixture whose tests read the frames the back end draws.
    bool m_bDrawsFrames = false;
};

// ---- The HUD's elements -------------------------------------------------------------------------------

// The drawings the tables share: each puts one HUD element on the screen as the game would. Those a
// reading of the rendered frame draws again and again are staged in two steps: the state the element
// needs, set once, and then the drawing, which may be repeated, and what puts the state back after.
struct Staged {
    std::function<void()> draw;
    std::function<void()> after = [] {};
};
using Stage = std::function<void(DemoDiscHUD&, Staged&)>;
void DrawStaged(DemoDiscHUD& test, const Stage& stage) {
    Staged staged;
    stage(test, staged);
    if (staged.draw) {
        staged.draw();
    }
    staged.after();
}

void StageWeaponBox(DemoDiscHUD& test, Staged& staged, uint32_t type) {
    test.Hold(type);
    staged.draw = [&test] { test.m_pxHUD->RenderWeapon(); };
}
void DrawWeaponBox(DemoDiscHUD& test, uint32_t type) {
    DrawStaged(test, [type](DemoDiscHUD& on, Staged& staged) { StageWeaponBox(on, staged, type); });
}
// The rifle in hand with the launcher fitted under it: the box shows the barrel in use large and the other
// one small in its second row, with that one's rounds.
void StageSecondWeapon(DemoDiscHUD& test, Staged& staged, bool launcherInUse, uint32_t secondRounds) {
    test.Hold(3);
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(test.m_xWeapon.get());
    ASSERT_TRUE(rifle->AttachUnderslungWeapon(KX_WEAPON_GRENADE_LAUNCHER));
    KX_Weapon* const second = launcherInUse ? static_cast<KX_Weapon*>(rifle) : rifle->GetUnderslungWeapon();
    second->SetAmmoInWeapon(secondRounds);
    const bool mainBarrel = test.m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected);
    test.m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, !launcherInUse);
    staged.draw = [&test] { test.m_pxHUD->RenderWeapon(); };
    staged.after = [&test, mainBarrel] {
        test.m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, mainBarrel);
    };
}

// Each chip installed; the two chips whose abilities wait to be used, set down, show their faces.
void StageSpeechIcons(DemoDiscHUD& test, Staged& staged) {
    const uint32_t guid = test.m_pxPlayer->GetGUID();
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_HUD_RADAR, 1, 0, guid);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DAZIDI, 1, 0, guid);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, guid);
    test.m_pxPlayer->CarryChip(KX_BIOCHIP_ZORU, false);
    test.m_pxPlayer->CarryChip(KX_BIOCHIP_DAZIDI, false);
    test.m_pxHUD->UpdateSpeechIcons();
    staged.draw = [&test] { test.m_pxHUD->RenderSpeechIcons(); };
    staged.after = [&test] {
        test.m_pxPlayer->CarryChip(KX_BIOCHIP_ZORU, true);
        test.m_pxPlayer->CarryChip(KX_BIOCHIP_DAZIDI, true);
    };
}
void DrawSpeechIcons(DemoDiscHUD& test) { DrawStaged(test, StageSpeechIcons); }

// The manned flak cannon while it reloads: its banner with the localised word.
void StageFlakReloading(DemoDiscHUD& test, Staged& staged) {
    auto gun = std::make_shared<FakeWeapon>(13, 8, 16);
    gun->SetState(KX_Weapon::STATE_RELOADING);
    staged.draw = [&test, gun] { test.m_pxHUD->RenderFlakCannonReticle(gun.get()); };
}
void DrawFlakReloading(DemoDiscHUD& test) { DrawStaged(test, StageFlakReloading); }

void DrawVehicleHealth(DemoDiscHUD& test) {
    Tavik_Entity_System::NextClientGuid = 7700;
    const Tavik_Message create{};
    FakeVehicle vehicle(create);
    test.m_pxPlayer->m_uParentDynamicsGUID = vehicle.GetGuid();
    test.m_pxHUD->RenderVehicleHealth();
    test.m_pxPlayer->m_uParentDynamicsGUID = KX_ClientActor_Player::kGuidNone;
}

// The weapon box of a player manning a machine gun that has run hot.
void DrawHeatGauge(DemoDiscHUD& test) {
    hud_machine_gun_test::HotGun gun;
    gun.m_fHeat = 1.0f;
    const auto emplacement = hud_machine_gun_test::ManMachineGun(*test.m_pxPlayer, gun, 7310);
    test.m_pxHUD->RenderWeapon();
}

void DrawProgress(DemoDiscHUD& test) {
    test.m_pxHUD->SetTimerProgressDisplay(5.0f, 10.0f, true);
    test.m_pxHUD->RenderProgressDisplay();
}

// A selector opened and left to slide fully open, to be drawn.
void StageOpenSelector(KX_HUD_PullOutSelector* selector, Staged& staged) {
    ASSERT_NE(selector, nullptr);
    selector->Open();
    for (int frame = 0; frame < 30 && !selector->IsFullyOpen(); ++frame) {
        selector->Update();
    }
    ASSERT_TRUE(selector->IsFullyOpen());
    staged.draw = [selector] { selector->Render(); };
}

// With the rifle in hand and every attachment made, the weapon selector shows all six weapons.
void StageWeaponSelector(DemoDiscHUD& test, Staged& staged) {
    test.Hold(3);
    KX_Player_Dazidi* const inventory = test.m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    for (const uint32_t attachment : {21u, 23u, 25u, 26u}) {
        inventory->SetNumInInventory(attachment, 1, false);
    }
    test.m_pxPlayer->SetAllowedControlsFlags(0x4000);
    StageOpenSelector(test.m_pxHUD->GetWeaponSelector(), staged);
}
void DrawWeaponSelector(DemoDiscHUD& test) { DrawStaged(test, StageWeaponSelector); }

// With one of every grenade kind, the grenade selector shows all five.
void StageGrenadeSelector(DemoDiscHUD& test, Staged& staged) {
    KX_Player_Dazidi* const inventory = test.m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    for (const uint32_t kind : {29u, 31u, 33u, static_cast<uint32_t>(KX_Player_Dazidi::INV_MICRO_MINE)}) {
        inventory->SetNumInInventory(kind, 1, false);
    }
    test.m_pxPlayer->SetAllowedControlsFlags(0x10);
    StageOpenSelector(test.m_pxHUD->GetGrenadeSelector(), staged);
}
void DrawGrenadeSelector(DemoDiscHUD& test) { DrawStaged(test, StageGrenadeSelector); }

// The menu open, the pointer on its top petal.
void StageBiochipMenu(DemoDiscHUD& test, Staged& staged) {
    KX_HUD_BiochipMenu* const menu = test.m_pxHUD->GetBiochipMenu();
    ASSERT_NE(menu, nullptr);
    menu->OpenMenu();
    menu->PointAt(Tavik_Vector_2(0.0f, -100.0f));
    menu->Update();
    staged.draw = [menu] { menu->Render(); };
    staged.after = [menu] { menu->ExitMenu(); };
}
void DrawBiochipMenu(DemoDiscHUD& test) { DrawStaged(test, StageBiochipMenu); }

// The sniper scope at a zoom of 3, the reticle at the screen's centre.
void StageScope(DemoDiscHUD& test, Staged& staged) {
    test.Hold(4);
    test.m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    test.m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.5f, 0.5f);
    ASSERT_NE(test.m_pxPlayer->GetCamera(), nullptr);
    test.m_pxPlayer->GetCamera()->SetZoom(3.0f);
    staged.draw = [&test] { test.m_pxHUD->RenderScope(); };
    staged.after = [&test] { test.m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL; };
}
void DrawScope(DemoDiscHUD& test) { DrawStaged(test, StageScope); }

struct ElementCase {
    const char* name;
    std::function<void(DemoDiscHUD&)> draw;
    std::vector<KX_HUD_TILE> tiles;  // each must be drawn
};

// The weapon box with a weapon in hand: the box, the health bar and cross, the digits and the icon.
ElementCase WeaponBox(const char* name, uint32_t type, KX_HUD_TILE icon) {
    return {name, [type](DemoDiscHUD& test) { DrawWeaponBox(test, type); }, {90, 93, 98, 103, 104, icon}};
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
    {"SniperScope", DrawScope,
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
    {"ProgressDisplay", DrawProgress, {113, 114, 115}},
    {"SpeechIcons", DrawSpeechIcons, {0, 3, 4, 6, 7, 9, 10, 12}},
    {"FlakCannonReloading", DrawFlakReloading, {49, 51, 52, 53}},
    {"VehicleHealth", DrawVehicleHealth, {120, 121, 122}},
    {"MachineGunHeat", DrawHeatGauge, {90, 116, 117, 88, 105}},
    {"WeaponSelectorOpen", DrawWeaponSelector, {108, 111, 107, 85, 83, 76, 79, 81, 87}},
    {"GrenadeSelectorOpen", DrawGrenadeSelector, {110, 112, 109, 77, 82, 86, 78, 89}},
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
    {"BiochipMenu", DrawBiochipMenu, {124, 125, 126, 127, 128, 129}},
};

// The icons of the weapons, the grenades and the bio-chips' abilities (their petals and the extras by
// their faces): a player makes each out only at 8 pixels across and 8 high or more.
bool IsIcon(KX_HUD_TILE tile) { return (tile >= 76 && tile <= 89) || (tile >= 126 && tile <= 129) || (tile >= 15 && tile <= 20); }

std::set<int32_t> g_xAskedTexts;
void RecordAskedText(int32_t id, uint32_t page) {
    if (page == Tavik_LocalisedText::kTablePage) {
        g_xAskedTexts.insert(id);
    }
}
// The flow reached the texts it is there for.
void ExpectAsked(const std::set<int32_t>& ids) {
    for (const int32_t id : ids) {
        EXPECT_TRUE(g_xAskedTexts.count(id) != 0) << "text " << id << " is asked for";
    }
}

class DemoDiscHUDElement : public DemoDiscHUD, public ::testing::WithParamInterface<ElementCase> {};

// Each element draws the tiles it is made of, each with a picture of its own, its icons big enough to
// make out at 640 x 480; every text it asks for has words in each of the disc's languages.
TEST_P(DemoDiscHUDElement, DrawsTilesWithPicturesOfTheirOwn) {
    const ElementCase& row = GetParam();
    g_xAskedTexts.clear();
    Tavik_LocalisedText::s_pfnLookupObserver = RecordAskedText;
    const std::set<KX_HUD_TILE> drawn = DrawnTiles([&] { row.draw(*this); });
    Tavik_LocalisedText::s_pfnLookupObserver = nullptr;
    for (const KX_HUD_TILE tile : row.tiles) {
        EXPECT_TRUE(drawn.count(tile) != 0) << LoadedTiles::Name(tile) << " is not drawn";
    }
    for (const KX_HUD_TILE tile : drawn) {
        if (tile >= 0) {
            m_xTiles.ExpectOwnPicture(tile);
        }
    }
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        const KX_HUD_TILE tile = m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad) : -1;
        if (IsIcon(tile)) {
            // What the icon lights, both ways: a flat sliver across a wide tile is no icon.
            const Extent extent = m_xTiles.LitExtent(quad);
            EXPECT_GE(extent.right - extent.left, 8.0f) << LoadedTiles::Name(tile) << " across";
            EXPECT_GE(extent.bottom - extent.top, 8.0f) << LoadedTiles::Name(tile) << " high";
        }
    }
    ExpectWordsInEveryLanguage(g_xAskedTexts);
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDElement, ::testing::ValuesIn(kElementCases),
                         [](const ::testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.name); });

// ---- Pieces that lie inside others ---------------------------------------------------------------------------

// A piece meant to lie inside another (a bar in its frame, a face on its panel, icons in their bar, a word
// on its plate) lies inside the pieces it overlaps, in 4:3, in 16:9 and in a half view of a split screen.
constexpr KX_HUD_TILE kText = -2;  // the element's printed text
struct PieceCase {
    const char* name;
    std::function<void(DemoDiscHUD&)> draw;
    std::vector<KX_HUD_TILE> inner;
    std::vector<KX_HUD_TILE> outer;
};

const PieceCase kPieceCases[] = {
    {"VehicleBarAndIconInTheirFrame", DrawVehicleHealth, {121, 122}, {120}},
    {"FacesOnTheirPanels", DrawSpeechIcons, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {0}},
    {"WeaponIconsInTheirBar", DrawWeaponSelector, {76, 79, 81, 83, 85, 87}, {107, 108, 111}},
    {"GrenadeIconsInTheirBar", DrawGrenadeSelector, {77, 78, 82, 86, 89}, {109, 110, 112}},
    {"ReloadingWordOnItsPlate", DrawFlakReloading, {kText}, {51, 52, 53}},
    {"HeatBarInItsFrame", DrawHeatGauge, {117}, {116}},
    {"ProgressBarAndDigitsInTheirFrame", DrawProgress, {114, 115}, {113}},
};

struct Layout {
    const char* name;
    bool widescreen;
    uint32_t players;
};
const Layout kLayouts[] = {{"4:3", false, 1}, {"16:9", true, 1}, {"split screen", false, 2}};

// The HUD drawn in one layout after another, and back to one full 4:3 screen afterwards.
class DemoDiscHUDInLayouts : public DemoDiscHUD {
protected:
    void TearDown() override {
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        KX_HUD_System::Platform_Initialise();
        DemoDiscHUD::TearDown();
    }

public:
    void UseLayout(const Layout& layout) {
        Tavik_Camera::s_bIsWidescreen = layout.widescreen;
        Tavik_Camera::s_iNumberOfCameras = static_cast<int32_t>(layout.players);
        KX_Settings::s_uNumberOfLocalPlayers = layout.players;
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = KX_GameCamera::GetSplitScreenViewingArea(0);
        KX_HUD_System::Platform_Initialise();
    }
};

class DemoDiscHUDPieces : public DemoDiscHUDInLayouts, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(DemoDiscHUDPieces, LieInsideWhatFramesThem) {
    const PieceCase& row = GetParam();
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        DrawnTiles([&] { row.draw(*this); });
        std::vector<std::pair<KX_HUD_TILE, Extent>> inner;
        std::vector<Extent> outer;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            const KX_HUD_TILE tile = IsFontQuad(quad) ? kText
                                     : m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad)
                                                                                   : -1;
            if (std::find(row.inner.begin(), row.inner.end(), tile) != row.inner.end()) {
                inner.emplace_back(tile, ExtentOf(quad));
            } else if (std::find(row.outer.begin(), row.outer.end(), tile) != row.outer.end()) {
                outer.push_back(ExtentOf(quad));
            }
        }
        ASSERT_FALSE(inner.empty());
        ASSERT_FALSE(outer.empty());
        for (const auto& [tile, piece] : inner) {
            Extent frame;
            for (const Extent& around : outer) {
                if (around.Overlaps(piece)) {
                    frame.Add(around);
                }
            }
            const std::string name = tile == kText ? std::string("the text") : LoadedTiles::Name(tile);
            EXPECT_TRUE(!frame.Empty() && frame.Contains(piece)) << name << " " << piece << " outside " << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDPieces, ::testing::ValuesIn(kPieceCases),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

// The progress read-out's bar lights clear above its digits (they are drawn into the same frame).
// A menu font whose lines are taller than any texture, or not a number tall, is refused where its FONT
// chunk is read, so the boxes sized around text stay a size their frames can be laid along: the hint box
// the HUD draws every frame and a plain message box are drawn, and the draws end.
TEST_F(DemoDiscHUD, AMenuFontOfAnUnsoundLineHeightIsRefusedAndTheBoxesStillDraw) {
    for (const float height : {1.0e9f, 3.0e38f, INFINITY, NAN, -13.0f}) {
        SCOPED_TRACE(height);
        tools::TextFileWriter::Font font = tools::TextFileWriter::MakeMenuFont();
        font.height = height;
        tools::ChunkWriter writer;
        tools::TextFileWriter::FontChunk(writer, font);
        writer.Terminator();
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::Initialise();
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
        ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID())));
        EXPECT_FALSE(Tavik_RunChunkReader<Tavik_Chunk_Font>(header, stream));
        EXPECT_EQ(Tavik_Font_System::GetCurrentFont(), nullptr);
        KX_Menus::s_auFontHandles[KX_FONT_MAIN] = Tavik_Font_System::GetFontHandle("\\fonts\\XboxPC_13");

        m_pxHUD->GetHintBox()->AddMessage(u"Hold the button to climb.", 5.0f, false);
        for (int frame = 0; frame < 10; ++frame) {
            m_pxHUD->Update();
        }
        g_xDrawn.clear();
        m_pxHUD->Render();
        EXPECT_FALSE(g_xDrawn.empty());

        KX_HUD_MessageBox box(0, 425.0f, Tavik_Vector_2(0.5f, 0.5f), m_pxHUD, 0x30000);
        box.AddMessage(u"Checkpoint reached.", 5.0f, false);
        for (int frame = 0; frame < 10; ++frame) {
            box.Update();
        }
        g_xDrawn.clear();
        box.Render();
        EXPECT_FALSE(g_xDrawn.empty());
    }
}

TEST_F(DemoDiscHUD, TheProgressBarStandsClearAboveItsDigits) {
    DrawnTiles([&] { DrawProgress(*this); });
    Extent bar;
    Extent digits;
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        const KX_HUD_TILE tile = m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad) : -1;
        if (tile == 114) {
            bar.Add(m_xTiles.LitExtent(quad));
        } else if (tile == 115) {
            digits.Add(m_xTiles.LitExtent(quad));
        }
    }
    ASSERT_FALSE(bar.Empty());
    ASSERT_FALSE(digits.Empty());
    EXPECT_LT(bar.bottom, digits.top) << "bar " << bar << ", digits " << digits;
}

// At full heat the gauge's bar fills the frame's tube: from the bar's middle column the frame is lit right
// above its top and right below its bottom, not a quarter of the frame further up.
TEST_F(DemoDiscHUD, AtFullHeatTheBarFillsItsGauge) {
    DrawnTiles([&] { DrawHeatGauge(*this); });
    const Tavik_Overlay_Quad* bar = nullptr;
    const Tavik_Overlay_Quad* frame = nullptr;
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        const KX_HUD_TILE tile = m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad) : -1;
        bar = tile == 117 ? &quad : bar;
        frame = tile == 116 ? &quad : frame;
    }
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(frame, nullptr);
    const Extent barExtent = ExtentOf(*bar);
    const float middle = std::floor(0.5f * (barExtent.left + barExtent.right)) + 0.5f;
    auto litWithin = [&](float from, float step) {
        for (float distance = 0.5f; distance < 3.0f; distance += 1.0f) {
            if (m_xTiles.AlphaAt(*frame, middle, from + step * distance) != 0) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(litWithin(barExtent.top, -1.0f)) << "the tube's end right above the full bar";
    EXPECT_TRUE(litWithin(barExtent.bottom, 1.0f)) << "the tube's end right below the bar";
}

// The marker over another player is drawn at a third of its tile's size: at 640 x 480 it is still a shape
// a player makes out, in 4:3 and squashed in 16:9.
TEST_F(DemoDiscHUD, ThePlayerMarkerIsAtLeastEightPixelsAcross) {
    const auto* const marker = Tavik_TiledTextureManagement::GetTileInfoByHash(kMarkerTileHash);
    ASSERT_NE(marker, nullptr);
    for (const bool widescreen : {false, true}) {
        SCOPED_TRACE(widescreen ? "16:9" : "4:3");
        Tavik_Camera::s_bIsWidescreen = widescreen;
        g_xDrawn.clear();
        KX_HUD::RenderPlayerMarker(marker, Tavik_Vector_2(320.0f, 200.0f), 1.0f);
        ASSERT_EQ(g_xDrawn.size(), 1u);
        const Extent extent = ExtentOf(g_xDrawn[0]);
        EXPECT_GE(extent.right - extent.left, 8.0f);
        EXPECT_GE(extent.bottom - extent.top, 8.0f);
    }
    Tavik_Camera::s_bIsWidescreen = false;
}

// ---- How well the texts read, on the quads ------------------------------------------------------------------

// These tables read the quads as the drawing hands them to the renderer: each lit texel of a text, times
// its quad's colour, over what the quads before it lay at that point, unfiltered and pixel-exact. They
// are quick and see every colour and every plate; what the renderer's filtering, a half pixel or the 16:9
// squash does to a text (a soft stroke, a seam of the world where stretched pieces meet, a shadow off by
// a fraction of a pixel) only the rendered frame shows: the tables further down read it there.

// A colour as the screen shows it, each channel 0 to 1.
struct Shade {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};
float Linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}
float Luminance(const Shade& shade) {
    return 0.2126f * Linear(shade.r) + 0.7152f * Linear(shade.g) + 0.0722f * Linear(shade.b);
}
float ContrastOf(const Shade& one, const Shade& other) {
    const float a = Luminance(one);
    const float b = Luminance(other);
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}
Shade Over(const Shade& ground, const Shade& colour, float alpha) {
    return {ground.r + (colour.r - ground.r) * alpha, ground.g + (colour.g - ground.g) * alpha,
            ground.b + (colour.b - ground.b) * alpha};
}
// A quad's colour word (alpha in the top byte) times a texel.
std::pair<Shade, float> Tinted(uint32_t colour, const std::array<uint8_t, 4>& texel) {
    auto channel = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; };
    return {Shade{channel(16) * static_cast<float>(texel[0]) / 255.0f, channel(8) * static_cast<float>(texel[1]) / 255.0f,
                  channel(0) * static_cast<float>(texel[2]) / 255.0f},
            channel(24) * static_cast<float>(texel[3]) / 255.0f};
}
constexpr std::array<uint8_t, 4> kOpaqueWhite = {255, 255, 255, 255};

// How a text the drawing printed reads against what lies under it: every lit point of it is measured
// over a white world, a black one and one of the text's own colour, what was drawn before it in between (plates, panels, glows; the
// text's own shadow is left out, so only a plate counts as its ground).
class TextReading {
public:
    TextReading(const LoadedTiles& tiles, const std::vector<Tavik_Overlay_Quad>& drawn,
                std::function<bool(const Tavik_Overlay_Quad&)> isGlyph, bool byShadow = false)
        : m_xTiles(tiles), m_xDrawn(drawn), m_fnIsGlyph(std::move(isGlyph)), m_bByShadow(byShadow) {}

    // The lowest contrast of the quads the choice picks as the text, and where it was found.
    float Lowest(const std::function<bool(const Tavik_Overlay_Quad&)>& isText, std::string& where) const {
        float lowest = 1.0e9f;
        for (size_t index = 0; index < m_xDrawn.size(); ++index) {
            const Tavik_Overlay_Quad& quad = m_xDrawn[index];
            if (!isText(quad)) {
                continue;
            }
            for (const auto& [x, y] : LitPoints(quad)) {
                const std::array<uint8_t, 4> texel = m_fnIsGlyph(quad) ? kOpaqueWhite : m_xTiles.TexelAt(quad, x, y);
                const auto [colour, alpha] = Tinted(quad.m_uColour, texel);
                // A world of the text's own colour is the worst a plate must stand up to.
                for (const Shade& world : {Shade{1.0f, 1.0f, 1.0f}, Shade{0.0f, 0.0f, 0.0f}, colour}) {
                    const Shade ground = GroundAt(index, x, y, world);
                    const float contrast = ContrastOf(Over(ground, colour, alpha), ground);
                    if (contrast < lowest) {
                        lowest = contrast;
                        where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    }
                }
            }
        }
        return lowest;
    }

private:
    std::vector<std::pair<float, float>> LitPoints(const Tavik_Overlay_Quad& quad) const {
        std::vector<std::pair<float, float>> points;
        const Extent whole = ExtentOf(quad);
        if (m_fnIsGlyph(quad)) {
            points.emplace_back(0.5f * (whole.left + whole.right), 0.5f * (whole.top + whole.bottom));
            return points;
        }
        for (float y = std::floor(whole.top) + 0.5f; y < whole.bottom; y += 1.0f) {
            for (float x = std::floor(whole.left) + 0.5f; x < whole.right; x += 1.0f) {
                if (m_xTiles.AlphaAt(quad, x, y) != 0) {
                    points.emplace_back(x, y);
                }
            }
        }
        return points;
    }
    Shade GroundAt(size_t before, float x, float y, Shade ground) const {
        for (size_t index = 0; index < before; ++index) {
            const Tavik_Overlay_Quad& quad = m_xDrawn[index];
            const bool inside = ExtentOf(quad).Contains(Extent{x, y, x, y}, 0.0f);
            if (m_fnIsGlyph(quad)) {
                // A text with no plate reads by its shadow: the shadow's own glyph stands in at its full
                // strength, as it does at the glyph's edge.
                if (m_bByShadow && inside && (quad.m_uColour & 0xFFFFFFu) == 0) {
                    ground = Over(ground, Shade{}, static_cast<float>(quad.m_uColour >> 24) / 255.0f);
                }
                continue;  // another text, or (on a plate) this one's shadow
            }
            std::array<uint8_t, 4> texel = kOpaqueWhite;
            if (quad.m_iTextureIndex >= 0) {
                if (!m_xTiles.IsHUDTexture(quad.m_iTextureIndex)) {
                    continue;
                }
                texel = m_xTiles.TexelAt(quad, x, y);
            } else if (!inside) {
                continue;
            }
            const auto [colour, alpha] = Tinted(quad.m_uColour, texel);
            ground = Over(ground, colour, alpha);
        }
        return ground;
    }

    const LoadedTiles& m_xTiles;
    const std::vector<Tavik_Overlay_Quad>& m_xDrawn;
    std::function<bool(const Tavik_Overlay_Quad&)> m_fnIsGlyph;
    bool m_bByShadow;
};
constexpr float kLeastContrast = 3.0f;

// A text on a plate of its own (digits drawn from a strip, a word printed on a banner or a bar) reads at
// 3:1 or more over any world behind it, in 4:3, in 16:9 and in a half of a split screen, as its quads
// lay their colours (a seam where the plate's stretched pieces meet, or a letter softened by a squash,
// shows only in the rendered frame).
struct PlateCase {
    const char* name;
    std::function<void(DemoDiscHUD&)> draw;
    std::vector<KX_HUD_TILE> text;  // kText: the printed text
};

void DrawEmptyClip(DemoDiscHUD& test) {
    test.Hold(6);
    test.m_xWeapon->SetAmmoInWeapon(0);
    test.m_pxHUD->RenderWeapon();
}

const PlateCase kPlateCases[] = {
    {"WeaponBoxDigits", [](DemoDiscHUD& test) { DrawWeaponBox(test, 3); }, {104}},
    {"EmptyClipInRed", DrawEmptyClip, {104}},
    {"ReloadingWord", DrawFlakReloading, {kText}},
    {"WeaponSelectorName", DrawWeaponSelector, {kText}},
    {"GrenadeSelectorName", DrawGrenadeSelector, {kText}},
    {"ProgressDigits", DrawProgress, {115}},
    {"SpeakersNames", DrawSpeechIcons, {10, 12}},
    {"ScopeRange", DrawScope, {kText}},
};

class DemoDiscHUDLayouts : public DemoDiscHUDInLayouts {
public:
    TextReading Reading(bool byShadow = false) const {
        return TextReading(
            m_xTiles, g_xDrawn, [](const Tavik_Overlay_Quad& quad) { return IsFontQuad(quad); }, byShadow);
    }
};

class DemoDiscHUDPlates : public DemoDiscHUDLayouts, public ::testing::WithParamInterface<PlateCase> {};

TEST_P(DemoDiscHUDPlates, TextsOnPlatesReadOverAnyWorld) {
    const PlateCase& row = GetParam();
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        DrawnTiles([&] { row.draw(*this); });
        auto isText = [&](const Tavik_Overlay_Quad& quad) {
            if (IsFontQuad(quad)) {
                return std::find(row.text.begin(), row.text.end(), kText) != row.text.end() &&
                       (quad.m_uColour & 0xFFFFFFu) != 0;  // not the shadow
            }
            const KX_HUD_TILE tile = m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad) : -1;
            return std::find(row.text.begin(), row.text.end(), tile) != row.text.end();
        };
        ASSERT_TRUE(std::any_of(g_xDrawn.begin(), g_xDrawn.end(), isText)) << "the text is drawn";
        std::string where;
        EXPECT_GE(Reading().Lowest(isText, where), kLeastContrast) << "at " << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDPlates, ::testing::ValuesIn(kPlateCases),
                         [](const ::testing::TestParamInfo<PlateCase>& info) { return std::string(info.param.name); });

// The texts with no plate (the automatic hints, the use prompts, the listed hints, the messages) are drawn
// with a shadow that makes them read at 3:1 or more over any world, in every layout. On the quads, the
// shadow's glyph counts at its full strength wherever it lies under the text's: how far off it is drawn,
// and how filtering spreads a shadow set off by a fraction of a pixel, only the rendered frame shows.
struct ShadowCase {
    const char* name;
    std::function<void(DemoDiscHUD&)> draw;
};

// The situation's automatic hints raised for long enough to show, then drawn.
void StageAutomaticHints(DemoDiscHUD& test, Staged& staged, KX_PLAYER_STATE state) {
    test.Hold(state == KX_PLAYER_STATE_SNIPING ? 4 : 3);
    test.m_pxPlayer->m_ePlayerState = state;
    for (int frame = 0; frame < 20; ++frame) {
        test.m_pxHUD->Update();
    }
    staged.draw = [&test] { test.m_pxHUD->RenderHints(); };
    staged.after = [&test] { test.m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL; };
}
void DrawAutomaticHints(DemoDiscHUD& test, KX_PLAYER_STATE state) {
    DrawStaged(test, [state](DemoDiscHUD& on, Staged& staged) { StageAutomaticHints(on, staged, state); });
}

const ShadowCase kShadowCases[] = {
    {"ScopeHints", [](DemoDiscHUD& test) { DrawAutomaticHints(test, KX_PLAYER_STATE_SNIPING); }},
    {"GrenadeHints", [](DemoDiscHUD& test) { DrawAutomaticHints(test, KX_PLAYER_STATE_AIMING_GRENADE); }},
    {"ListedHint",
     [](DemoDiscHUD& test) {
         ASSERT_TRUE(test.m_pxHUD->ShowHintMessage(1));
         test.m_pxHUD->Update();
         test.m_pxHUD->RenderHints();
     }},
    {"Messages",
     [](DemoDiscHUD& test) {
         test.m_pxHUD->AddMessage(u"Salvage: 50", nullptr, nullptr, 0);
         test.m_pxHUD->RenderMessages();
     }},
};

class DemoDiscHUDShadows : public DemoDiscHUDLayouts, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(DemoDiscHUDShadows, TextsWithNoPlateReadByTheirShadow) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        m_pxHUD->Reset();
        m_pxHUD->Update();
        DrawnTiles([&] { GetParam().draw(*this); });
        auto isText = [](const Tavik_Overlay_Quad& quad) {
            return IsFontQuad(quad) && (quad.m_uColour & 0xFFFFFFu) != 0;
        };
        ASSERT_TRUE(std::any_of(g_xDrawn.begin(), g_xDrawn.end(), isText)) << "the text is drawn";
        std::string where;
        EXPECT_GE(Reading(true).Lowest(isText, where), kLeastContrast) << "at " << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDShadows, ::testing::ValuesIn(kShadowCases),
                         [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

// ---- Texts in the rendered frame ----------------------------------------------------------------------

// The HUD drawn by the back end into frames that are read back, as the game's PNG frames are: each text's
// ink as the renderer put it against the pixels right around it (the helper's opening explains how).
class DemoDiscHUDFrames : public DemoDiscHUDLayouts {
protected:
    void SetUp() override {
        if (!console::gfx::StartExecutor()) {
            GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
        }
        m_bDrawsFrames = true;
        DemoDiscHUDLayouts::SetUp();
    }
    void TearDown() override {
        if (IsSkipped()) {
            return;
        }
        DemoDiscHUDLayouts::TearDown();
    }

public:
    std::function<bool(const Tavik_Overlay_Quad&)> Tiles(std::set<KX_HUD_TILE> tiles) const {
        return [this, tiles](const Tavik_Overlay_Quad& quad) {
            return m_xTiles.IsHUDTexture(quad.m_iTextureIndex) && tiles.count(m_xTiles.TileOf(quad)) != 0;
        };
    }
};

const Layout kFrameLayouts[] = {
    {"4:3", false, 1}, {"16:9", true, 1}, {"split screen", false, 2}, {"16:9 split screen", true, 2}};

struct FrameCase {
    std::string name;
    Stage stage;
    std::function<rendered_text::Text(const DemoDiscHUDFrames&)> text;
    bool splitScreenToo;  // shown in a multiplayer game, whose split screen draws the HUD smaller
};
void PrintTo(const FrameCase& row, std::ostream* out) { *out << row.name; }

rendered_text::Text FontText(const char* name, bool byShadow = false) {
    rendered_text::Text text;
    text.name = name;
    text.carries = [](const Tavik_Overlay_Quad& quad) { return IsFontQuad(quad); };
    text.byShadow = byShadow;
    return text;
}

// The digits of the weapon box's second row: the only ones it draws at half its text's alpha.
rendered_text::Text SecondRowDigits(const DemoDiscHUDFrames& test) {
    rendered_text::Text text;
    text.name = "the second weapon's count";
    text.carries = [digits = test.Tiles({104})](const Tavik_Overlay_Quad& quad) {
        return digits(quad) && (quad.m_uColour >> 24) <= 0x80u;
    };
    return text;
}

// An element staged in another of the disc's languages (by its place in their list), the american one
// loaded again after.
void StageInLanguage(DemoDiscHUD& test, Staged& staged, size_t language, const Stage& stage) {
    ASSERT_TRUE(Tavik_LocalisedText::Initialise(kDiscLanguages[language].first, kDiscLanguages[language].second));
    stage(test, staged);
    staged.after = [after = staged.after] {
        after();
        DemoDiscHUD::LoadAmericanAgain();
    };
}

const FrameCase kFrameCases[] = {
    {"ScopeRange", StageScope, [](const DemoDiscHUDFrames&) { return FontText("the range"); }, true},
    {"ScopeTickNumbers", StageScope,
     [](const DemoDiscHUDFrames& test) {
         rendered_text::Text text;
         text.name = "the tick numbers";
         const std::set<KX_HUD_TILE> ticks = {139, 140, 141, 142, 143, 144, 145};
         text.carries = test.Tiles(ticks);
         // The digits, bright under their marks (the mark's two rows on top are not a number).
         std::vector<TexelRect> digits;
         for (const KX_HUD_TILE tile : ticks) {
             digits.push_back(test.m_xTiles.RectOf(tile));
             digits.back().top += 2;
         }
         text.inkTexel = [digits](const uint8_t* rgba, uint32_t x, uint32_t y) {
             return rgba[3] != 0 && rgba[0] >= 128 &&
                    std::any_of(digits.begin(), digits.end(), [x, y](const TexelRect& rect) {
                        return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                    });
         };
         return text;
     },
     true},
    {"WeaponSelectorName", StageWeaponSelector, [](const DemoDiscHUDFrames&) { return FontText("the weapon's name"); },
     true},
    {"GrenadeSelectorName", StageGrenadeSelector,
     [](const DemoDiscHUDFrames&) { return FontText("the grenade's name"); }, true},
    {"SpeakersNames", StageSpeechIcons,
     [](const DemoDiscHUDFrames& test) {
         rendered_text::Text text;
         text.name = "the speakers' names";
         text.carries = test.Tiles({10, 11, 12, 13});
         // The letters, not the faint frame round the name.
         text.inkTexel = [](const uint8_t* rgba, uint32_t, uint32_t) { return rgba[3] == 255; };
         return text;
     },
     false},
    {"WeaponBoxDigits", [](DemoDiscHUD& test, Staged& staged) { StageWeaponBox(test, staged, 3); },
     [](const DemoDiscHUDFrames& test) {
         rendered_text::Text text;
         text.name = "the weapon box's digits";
         text.carries = test.Tiles({104});
         return text;
     },
     true},
    {"GrenadeHintPadGlyph",
     [](DemoDiscHUD& test, Staged& staged) { StageAutomaticHints(test, staged, KX_PLAYER_STATE_AIMING_GRENADE); },
     [](const DemoDiscHUDFrames& test) {
         rendered_text::Text text;
         text.name = "the pad's glyph";
         text.carries = [&test](const Tavik_Overlay_Quad& quad) {
             return !IsFontQuad(quad) && !test.m_xTiles.IsHUDTexture(quad.m_iTextureIndex);
         };
         // The cross and its lit arm, not the dark rim round them or the arrow head.
         text.inkTexel = [](const uint8_t* rgba, uint32_t, uint32_t) {
             return rgba[3] != 0 && rendered_text::Luminance(rgba) > 0.1;
         };
         return text;
     },
     true},
    {"ScopeHints",
     [](DemoDiscHUD& test, Staged& staged) { StageAutomaticHints(test, staged, KX_PLAYER_STATE_SNIPING); },
     [](const DemoDiscHUDFrames&) { return FontText("the scope's hints", true); }, true},
    {"GrenadeHints",
     [](DemoDiscHUD& test, Staged& staged) { StageAutomaticHints(test, staged, KX_PLAYER_STATE_AIMING_GRENADE); },
     [](const DemoDiscHUDFrames&) { return FontText("the grenade's hints", true); }, true},
    {"ListedHint",
     [](DemoDiscHUD& test, Staged& staged) {
         ASSERT_TRUE(test.m_pxHUD->ShowHintMessage(1));
         test.m_pxHUD->Update();
         staged.draw = [&test] { test.m_pxHUD->RenderHints(); };
     },
     [](const DemoDiscHUDFrames&) { return FontText("the listed hint", true); }, false},
    {"Messages",
     [](DemoDiscHUD& test, Staged& staged) {
         test.m_pxHUD->AddMessage(u"Salvage: 50", nullptr, nullptr, 0);
         staged.draw = [&test] { test.m_pxHUD->RenderMessages(); };
     },
     [](const DemoDiscHUDFrames&) { return FontText("the message", true); }, true},
    // The banner is laid from pieces edge to edge, drawn at 0.7 of their size in a split screen and
    // squashed in 16:9: no joint may show the world beside a letter.
    {"FlakReloadingWord", StageFlakReloading, [](const DemoDiscHUDFrames&) { return FontText("the reloading word"); },
     true},
    {"ChipLabels", StageBiochipMenu, [](const DemoDiscHUDFrames&) { return FontText("the petals' labels"); }, false},
    {"ChipLabelsInFrench", [](DemoDiscHUD& test, Staged& staged) { StageInLanguage(test, staged, 1, StageBiochipMenu); },
     [](const DemoDiscHUDFrames&) { return FontText("the petals' labels"); }, false},
    {"ChipLabelsInSpanish", [](DemoDiscHUD& test, Staged& staged) { StageInLanguage(test, staged, 2, StageBiochipMenu); },
     [](const DemoDiscHUDFrames&) { return FontText("the petals' labels"); }, false},
};

// The second weapon's count beside its small icon, the launcher's under the rifle's barrel and the rifle's
// while the launcher is in use, drawn at half the text's alpha: counts that between them hold every digit,
// whose strokes must each light a pixel column whole where a 16:9 split screen draws a texel about half a
// pixel wide, with no ink of the icon round them; "12" leads with a "1", whose flag and foot reach towards
// the icon.
const uint32_t kSecondRowCounts[] = {12, 30, 47, 99, 8, 25, 66};

std::vector<FrameCase> FrameCases() {
    std::vector<FrameCase> cases(std::begin(kFrameCases), std::end(kFrameCases));
    for (const bool launcherInUse : {false, true}) {
        for (const uint32_t count : kSecondRowCounts) {
            std::string name = launcherInUse ? "SecondWeaponCountOfTheRifle" : "SecondWeaponCount";
            name += (count < 10 ? "0" : "") + std::to_string(count);
            cases.push_back({name,
                             [launcherInUse, count](DemoDiscHUD& test, Staged& staged) {
                                 StageSecondWeapon(test, staged, launcherInUse, count);
                             },
                             SecondRowDigits, true});
        }
    }
    return cases;
}

class DemoDiscHUDFrameTexts : public DemoDiscHUDFrames, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DemoDiscHUDFrameTexts, ReadAtThreeToOneAsDrawn) {
    const FrameCase& row = GetParam();
    for (const Layout& layout : kFrameLayouts) {
        if (layout.players > 1 && !row.splitScreenToo) {
            continue;
        }
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        m_pxHUD->Reset();
        m_pxHUD->Update();
        Staged staged;
        row.stage(*this, staged);
        ASSERT_TRUE(staged.draw);
        const rendered_text::Text text = row.text(*this);
        const rendered_text::TextInFrame inFrame(text, staged.draw);
        const rendered_text::Reading overWhite = inFrame.Over(0xFFFFFFu);
        ASSERT_GT(overWhite.strokes, 0u) << text.name << " is not seen";
        for (const uint32_t world : rendered_text::TextInFrame::Worlds(overWhite.colour)) {
            const rendered_text::Reading reading = world == 0xFFFFFFu ? overWhite : inFrame.Over(world);
            EXPECT_GE(reading.contrast, rendered_text::kLeastContrast)
                << text.name << " over a world of " << std::hex << world << std::dec << " reads at "
                << reading.contrast << ":1 at " << reading.where;
        }
        staged.after();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDFrameTexts, ::testing::ValuesIn(FrameCases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// Letters drawn into tiles are drawn at their own size in 4:3, where each of their texels is a pixel: on
// whole pixels the frame holds every stroke whole (on a half pixel each stroke of two texels is smeared
// over three columns, the outer two half lit, and the letters blur).
TEST_F(DemoDiscHUDFrames, LettersDrawnIntoTilesStandOnWholePixelsAtTheirOwnSize) {
    UseLayout(kLayouts[0]);
    for (const FrameCase& row : kFrameCases) {
        const std::string name = row.name;
        if (name != "SpeakersNames" && name != "ScopeTickNumbers" && name != "WeaponBoxDigits") {
            continue;
        }
        SCOPED_TRACE(name);
        m_pxHUD->Reset();
        m_pxHUD->Update();
        Staged staged;
        row.stage(*this, staged);
        ASSERT_TRUE(staged.draw);
        const rendered_text::Reading reading = rendered_text::TextInFrame(row.text(*this), staged.draw).Over(0x000000u);
        ASSERT_GT(reading.strokes, 0u);
        EXPECT_GE(reading.whole, 0.95) << "the share of its pixels a letter holds whole";
        staged.after();
    }
}

// The scope's body and the mask round it, as the frame shows them: drawn over a white world and over a
// black one, no pixel outside the lens differs between the two (beyond a level or two) from each edge of
// the view to the body's bright rim, along the lines through the aim point; in every layout, where the
// body's edges fall between pixels and the filtered edge texels are partly clear. (In a split screen's
// half view the lens reaches past the view's top and bottom: there only the sides are walked.)
TEST_F(DemoDiscHUDFrames, TheScopeLeavesNoWorldShowingRoundItsBody) {
    for (const Layout& layout : kFrameLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        Staged staged;
        StageScope(*this, staged);
        const rendered_text::Picture overWhite = rendered_text::DrawFrame(0xFFFFFFu, staged.draw);
        const rendered_text::Picture overBlack = rendered_text::DrawFrame(0x000000u, staged.draw);
        staged.after();
        ASSERT_EQ(overWhite.width, 640u);
        ASSERT_EQ(overBlack.width, 640u);
        const Tavik_ViewingArea& area = Tavik_Camera::s_axCameraStorage[0].m_xViewingArea;
        const int left = static_cast<int>(area.m_fX * 640.0f);
        const int top = static_cast<int>(area.m_fY * 480.0f);
        const int right = left + static_cast<int>(area.m_fWidth * 640.0f);
        const int bottom = top + static_cast<int>(area.m_fHeight * 480.0f);
        const int middleX = (left + right) / 2;
        const int middleY = (top + bottom) / 2;
        auto walk = [&](int x, int y, int stepX, int stepY, const char* from) {
            for (; x >= left && x < right && y >= top && y < bottom; x += stepX, y += stepY) {
                const uint8_t* const white = overWhite.At(x, y);
                const uint8_t* const black = overBlack.At(x, y);
                if (rendered_text::Luminance(black) > 0.25) {
                    return;  // the rim
                }
                const int shows = std::max({white[0] - black[0], white[1] - black[1], white[2] - black[2]});
                ASSERT_LE(shows, 3) << "the world shows at (" << x << ", " << y << "), walking in from the " << from;
            }
            ADD_FAILURE() << "no rim met walking in from the " << from;
        };
        walk(left, middleY, 1, 0, "left");
        walk(right - 1, middleY, -1, 0, "right");
        if (layout.players == 1) {
            walk(middleX, top, 0, 1, "top");
            walk(middleX, bottom - 1, 0, -1, "bottom");
        }
    }
}

// The grenade's hints are two lines, the second led by the pad's glyph: the glyph, its dark rim included,
// keeps a pixel clear of every letter round it and of the letters' shadows, the foot of the line above
// among them, in every layout.
TEST_F(DemoDiscHUDFrames, TheGrenadeHintsPadGlyphKeepsClearOfTheWords) {
    for (const Layout& layout : kFrameLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        m_pxHUD->Reset();
        m_pxHUD->Update();
        Staged staged;
        StageAutomaticHints(*this, staged, KX_PLAYER_STATE_AIMING_GRENADE);
        rendered_text::Text glyph;
        glyph.name = "the pad's glyph";
        glyph.carries = [this](const Tavik_Overlay_Quad& quad) {
            return !IsFontQuad(quad) && !m_xTiles.IsHUDTexture(quad.m_iTextureIndex);
        };
        const rendered_text::TextInFrame pad(glyph, staged.draw);
        const rendered_text::TextInFrame words(FontText("the hints' words", true), staged.draw);
        const rendered_text::Picture& padKey = pad.Key();
        ASSERT_EQ(padKey.width, words.Key().width);
        const auto wordAt = [&words](int x, int y) {
            return words.Key().Key(x, y) > rendered_text::kBare || words.ShadowKey().Key(x, y) > rendered_text::kBare;
        };
        size_t seen = 0;
        const int width = static_cast<int>(padKey.width);
        const int height = static_cast<int>(padKey.height);
        for (int y = 1; y + 1 < height; ++y) {
            for (int x = 1; x + 1 < width; ++x) {
                if (padKey.Key(x, y) <= rendered_text::kBare) {
                    continue;
                }
                ++seen;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        ASSERT_FALSE(wordAt(x + dx, y + dy))
                            << "the glyph at (" << x << ", " << y << ") touches a letter or its shadow at ("
                            << x + dx << ", " << y + dy << ")";
                    }
                }
            }
        }
        EXPECT_GT(seen, 0u) << "the glyph is not seen";
        staged.after();
    }
}

// The flak cannon's banner is laid from middle pieces edge to edge between its caps, and in a split screen
// or 16:9 their joints fall between pixels. Drawn without its word, over a white world and over a black
// one, each row of its plate inside the rim lines is one shade from the first middle piece to the last: no
// joint shows a strip of the world (light over white, dark over black).
TEST_F(DemoDiscHUDFrames, TheFlakBannersPlateShowsNoJoint) {
    for (const Layout& layout : kFrameLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        Staged staged;
        StageFlakReloading(*this, staged);
        rendered_text::Extent middles;
        {
            const rendered_text::Observing watch([this, &middles](Tavik_Overlay_Quad& quad, bool) {
                if (m_xTiles.IsHUDTexture(quad.m_iTextureIndex) && m_xTiles.TileOf(quad) == 53) {
                    middles.Add(rendered_text::WhereDrawn(quad));
                }
            });
            rendered_text::DrawFrame(0x000000u, staged.draw);
        }
        ASSERT_FALSE(middles.Empty());
        const std::vector<int32_t> fontPages = rendered_text::FontTextures();
        const rendered_text::SwappedTextures noWord(std::set<int32_t>(fontPages.begin(), fontPages.end()), nullptr);
        for (const uint32_t world : {0xFFFFFFu, 0x000000u}) {
            const rendered_text::Picture picture = rendered_text::DrawFrame(world, staged.draw);
            // Two pixels in from the rim lines, whose filtered edges shade the rows next to them.
            const int top = static_cast<int>(std::ceil(middles.top)) + 3;
            const int bottom = static_cast<int>(std::floor(middles.bottom)) - 3;
            const int left = static_cast<int>(std::ceil(middles.left));
            const int right = static_cast<int>(std::floor(middles.right));
            ASSERT_LT(top, bottom);
            for (int y = top; y < bottom; ++y) {
                const uint8_t* const first = picture.At(left, y);
                for (int x = left; x < right; ++x) {
                    const uint8_t* const pixel = picture.At(x, y);
                    const int differs = std::max({std::abs(pixel[0] - first[0]), std::abs(pixel[1] - first[1]),
                                                  std::abs(pixel[2] - first[2])});
                    ASSERT_LE(differs, 3) << "over a world of " << std::hex << world << std::dec << " the plate at ("
                                          << x << ", " << y << ") differs from its row's start at (" << left << ", "
                                          << y << ") by " << differs << " levels; the middles span "
                                          << rendered_text::Describe(middles);
                }
            }
        }
        staged.after();
    }
}

// Letters and digits drawn into the tiles (the speakers' names, the heat warning, the scope's range
// numbers) stand 9 pixels tall or more at 640 x 480: measured as the tallest mark of the tile's picture
// that keeps off the tile's edges (a frame or a mark line touches them), in the tile's ink, times the
// size the HUD draws the tile at.
struct LetteringCase {
    const char* name;
    std::function<void(DemoDiscHUD&)> draw;
    std::vector<KX_HUD_TILE> tiles;
    bool darkInk;  // dark letters on a lit tile
    bool splitScreenToo;  // shown in a multiplayer game, whose split screen draws the HUD smaller
};

void DrawHeatWarning(DemoDiscHUD& test, bool lit) {
    // The warning alternates every tenth of a second of scaled local time.
    Tavik_Timers::s_fLocalScaledTime = lit ? 0.15f : 0.05f;
    DrawHeatGauge(test);
}

const LetteringCase kLetteringCases[] = {
    {"SpeakersNames", DrawSpeechIcons, {10, 12}, false, false},
    {"HeatWarning", [](DemoDiscHUD& test) { DrawHeatWarning(test, false); }, {118}, false, true},
    {"HeatWarningLit", [](DemoDiscHUD& test) { DrawHeatWarning(test, true); }, {119}, true, true},
    {"ScopeRangeNumbers", DrawScope, {139, 140, 141, 142, 143, 144, 145}, false, true},
};

// The tallest mark, in texel rows, of a tile's picture that touches none of its edges.
uint32_t TallestMark(const std::vector<uint8_t>& texels, uint32_t width, uint32_t height, bool darkInk) {
    auto ink = [&](uint32_t x, uint32_t y) {
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        return texels[at + 3] != 0 && (darkInk ? texels[at] < 128 : texels[at] >= 128);
    };
    std::vector<bool> seen(static_cast<size_t>(width) * height, false);
    uint32_t tallest = 0;
    for (uint32_t startY = 0; startY < height; ++startY) {
        for (uint32_t startX = 0; startX < width; ++startX) {
            if (seen[startY * width + startX] || !ink(startX, startY)) {
                continue;
            }
            std::vector<std::pair<uint32_t, uint32_t>> open = {{startX, startY}};
            seen[startY * width + startX] = true;
            uint32_t top = startY, bottom = startY;
            bool touchesEdge = false;
            while (!open.empty()) {
                const auto [x, y] = open.back();
                open.pop_back();
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                touchesEdge = touchesEdge || x == 0 || y == 0 || x + 1 == width || y + 1 == height;
                // Corner to corner counts: the pixel font's strokes join diagonally (a 7, a Z).
                const int32_t steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
                for (const auto& step : steps) {
                    const int32_t nx = static_cast<int32_t>(x) + step[0];
                    const int32_t ny = static_cast<int32_t>(y) + step[1];
                    if (nx < 0 || ny < 0 || nx >= static_cast<int32_t>(width) || ny >= static_cast<int32_t>(height)) {
                        continue;
                    }
                    const size_t at = static_cast<size_t>(ny) * width + static_cast<size_t>(nx);
                    if (!seen[at] && ink(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny))) {
                        seen[at] = true;
                        open.emplace_back(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny));
                    }
                }
            }
            if (!touchesEdge) {
                tallest = std::max(tallest, bottom - top + 1);
            }
        }
    }
    return tallest;
}

class DemoDiscHUDLettering : public DemoDiscHUDLayouts, public ::testing::WithParamInterface<LetteringCase> {
protected:
    void TearDown() override {
        Tavik_Timers::s_fLocalScaledTime = 0.0f;
        DemoDiscHUDLayouts::TearDown();
    }
};

TEST_P(DemoDiscHUDLettering, StandsNinePixelsTall) {
    const LetteringCase& row = GetParam();
    for (const Layout& layout : kLayouts) {
        if (layout.players > 1 && !row.splitScreenToo) {
            continue;
        }
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        DrawnTiles([&] { row.draw(*this); });
        std::set<KX_HUD_TILE> measured;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            const KX_HUD_TILE tile = m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad) : -1;
            if (std::find(row.tiles.begin(), row.tiles.end(), tile) == row.tiles.end()) {
                continue;
            }
            const TexelRect& rect = m_xTiles.RectOf(tile);
            const uint32_t rows = rect.bottom - rect.top;
            const uint32_t mark = TallestMark(m_xTiles.Picture(tile), rect.right - rect.left, rows, row.darkInk);
            const Extent extent = ExtentOf(quad);
            const float pixels = static_cast<float>(mark) * (extent.bottom - extent.top) / static_cast<float>(rows);
            EXPECT_GE(pixels, 9.0f) << LoadedTiles::Name(tile);
            measured.insert(tile);
        }
        for (const KX_HUD_TILE tile : row.tiles) {
            EXPECT_TRUE(measured.count(tile) != 0) << LoadedTiles::Name(tile) << " is not drawn";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDLettering, ::testing::ValuesIn(kLetteringCases),
                         [](const ::testing::TestParamInfo<LetteringCase>& info) { return std::string(info.param.name); });

// The scope's body and the mask round it leave none of the world showing outside the lens: from each edge
// of the view to the middle, along the lines through the aim point, every pixel is masked or under an
// opaque texel of the body until the lens begins; and the range marks all show in the lens; in 4:3 and in
// 16:9, where the body is drawn squashed.
TEST_F(DemoDiscHUDLayouts, TheScopeShowsTheWorldAndItsMarksOnlyThroughItsLens) {
    for (const Layout& layout : {kLayouts[0], kLayouts[1]}) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        DrawnTiles([&] { DrawScope(*this); });
        std::vector<const Tavik_Overlay_Quad*> body;
        std::vector<Extent> mask;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            if (quad.m_iTextureIndex < 0 && (quad.m_uColour >> 24) == 0xFF) {
                mask.push_back(ExtentOf(quad));
            } else if (m_xTiles.IsHUDTexture(quad.m_iTextureIndex) && m_xTiles.TileOf(quad) == KX_HUD::kScopeBodyTile) {
                body.push_back(&quad);
            }
        }
        ASSERT_EQ(body.size(), 2u);
        ASSERT_FALSE(mask.empty());
        auto covered = [&](float x, float y) {
            for (const Extent& strip : mask) {
                if (x >= strip.left && x < strip.right && y >= strip.top && y < strip.bottom) {
                    return 1;
                }
            }
            for (const Tavik_Overlay_Quad* const quad : body) {
                const uint8_t alpha = m_xTiles.AlphaAt(*quad, x, y);
                if (alpha == 255) {
                    return 1;
                }
                if (ExtentOf(*quad).Contains(Extent{x, y, x, y}, 0.0f) && alpha == 0) {
                    return 0;  // the lens
                }
            }
            return -1;  // the world
        };
        const float width = static_cast<float>(Tavik_Viewport::Width);
        const float height = static_cast<float>(Tavik_Viewport::Height);
        const float middleX = 0.5f * width;
        const float middleY = 0.5f * height;
        auto walk = [&](float x, float y, float stepX, float stepY, const char* from) {
            for (; x > 0.0f && x < width && y > 0.0f && y < height; x += stepX, y += stepY) {
                const int state = covered(x, y);
                ASSERT_NE(state, -1) << "the world shows at (" << x << ", " << y << "), walking in from the " << from;
                if (state == 0) {
                    return;
                }
            }
        };
        walk(0.5f, middleY, 1.0f, 0.0f, "left");
        walk(width - 0.5f, middleY, -1.0f, 0.0f, "right");
        walk(middleX, 0.5f, 0.0f, 1.0f, "top");
        walk(middleX, height - 0.5f, 0.0f, -1.0f, "bottom");
        // The range marks and their numbers show in the lens, none of them behind the body.
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            const KX_HUD_TILE tile = m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad) : -1;
            if (tile < 139 || tile > 145) {
                continue;
            }
            const Extent lit = m_xTiles.LitExtent(quad);
            for (float y = lit.top + 0.5f; y < lit.bottom; y += 1.0f) {
                for (float x = lit.left + 0.5f; x < lit.right; x += 1.0f) {
                    if (m_xTiles.AlphaAt(quad, x, y) != 0 && covered(x, y) == 1) {
                        ADD_FAILURE() << LoadedTiles::Name(tile) << " lies behind the body at (" << x << ", " << y << ")";
                        y = lit.bottom;
                        break;
                    }
                }
            }
        }
    }
}

// The scope's hints, in every language, in 4:3 and 16:9, keep to the dark side of the view left of the
// scope's body: none runs across the bright rim into the lens.
TEST_F(DemoDiscHUDLayouts, TheScopesHintsKeepLeftOfItsBody) {
    for (const Layout& layout : {kLayouts[0], kLayouts[1]}) {
        UseLayout(layout);
        for (const auto& [file, language] : kDiscLanguages) {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << file);
            ASSERT_TRUE(Tavik_LocalisedText::Initialise(file, language)) << file;
            m_pxHUD->Reset();
            Hold(4);
            m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
            m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.5f, 0.5f);
            for (int frame = 0; frame < 20; ++frame) {
                m_pxHUD->Update();
            }
            g_xDrawn.clear();
            m_pxHUD->RenderScope();
            m_pxHUD->RenderHints();
            m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
            Extent body;
            Extent hints;
            for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
                if (m_xTiles.IsHUDTexture(quad.m_iTextureIndex) && m_xTiles.TileOf(quad) == KX_HUD::kScopeBodyTile) {
                    body.Add(quad);
                } else if (IsFontQuad(quad) &&
                           ExtentOf(quad).top < 0.5f * static_cast<float>(Tavik_Viewport::Height) - 30.0f) {
                    hints.Add(quad);  // above the range read-out
                }
            }
            ASSERT_FALSE(body.Empty());
            ASSERT_FALSE(hints.Empty()) << "the scope's hints are shown";
            EXPECT_LE(hints.right, body.left) << "the hints reach " << hints << ", the body begins at " << body;
        }
    }
    LoadAmericanAgain();
}

// The map clock of a multiplayer game, as the one local player who draws it draws it: its digits stand
// clear inside the plate, over and under them, and the plate's frame shows on all four sides, in 4:3, in
// 16:9 and at the smaller size of a split screen.
TEST_F(DemoDiscHUDLayouts, TheClocksPlateFramesItsDigits) {
    KX_Settings::s_eGameType = 1;
    KX_GameRules::s_uProgressiveTimeLimit = 1;
    KX_GameStats::s_fTimeTaken = 61.25f;
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        DrawnTiles([&] { m_pxHUD->RenderMultiplayerTimer(); });
        const Tavik_Overlay_Quad* plate = nullptr;
        Extent digits;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            const KX_HUD_TILE tile = m_xTiles.IsHUDTexture(quad.m_iTextureIndex) ? m_xTiles.TileOf(quad) : -1;
            if (tile == 157) {
                plate = &quad;
            } else if (tile == 104) {
                digits.Add(m_xTiles.LitExtent(quad));
            }
        }
        ASSERT_NE(plate, nullptr);
        ASSERT_FALSE(digits.Empty());
        const Extent lit = m_xTiles.LitExtent(*plate);
        EXPECT_GE(digits.top - lit.top, 4.0f) << "digits " << digits << " on the plate " << lit;
        EXPECT_GE(lit.bottom - digits.bottom, 4.0f) << "digits " << digits << " on the plate " << lit;
        // Through the plate's middle, the first and last lit pixels each way are its frame's, not its fill's.
        auto bright = [&](float x, float y) { return m_xTiles.TexelAt(*plate, x, y)[0] >= 128; };
        const float middleX = std::floor(0.5f * (lit.left + lit.right)) + 0.5f;
        const float middleY = std::floor(0.5f * (digits.top + digits.bottom)) + 0.5f;
        EXPECT_TRUE(bright(middleX, lit.top + 0.5f)) << "the top line";
        EXPECT_TRUE(bright(middleX, lit.bottom - 0.5f)) << "the bottom line";
        EXPECT_TRUE(bright(lit.left + 0.5f, middleY)) << "the left line";
        EXPECT_TRUE(bright(lit.right - 0.5f, middleY)) << "the right line";
    }
    KX_Settings::s_eGameType = 0;
    KX_GameRules::s_uProgressiveTimeLimit = 0;
    KX_GameStats::s_fTimeTaken = 0.0f;
}

// The bio-chip menu's labels, in every language, with the pointer on each petal in turn and in the
// rifle petal's states, in 4:3 and 16:9: each label lies whole inside the disc's rim (an ellipse in 16:9,
// where the disc is squashed) and reads at 3:1 over any world, on the disc and the highlight's glow,
// whether its petal is enabled or not.
TEST_F(DemoDiscHUDLayouts, PetalLabelsReadInsideTheRing) {
    KX_HUD_BiochipMenu* const menu = m_pxHUD->GetBiochipMenu();
    ASSERT_NE(menu, nullptr);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, m_pxPlayer->GetGUID());
    const Tavik_Vector_2 pointers[] = {{0.0f, -110.0f}, {110.0f, 0.0f}, {0.0f, 110.0f}, {-110.0f, 0.0f}, {0.0f, 0.0f}};
    auto check = [&](const char* state) {
        for (const Layout& layout : {kLayouts[0], kLayouts[1]}) {
            UseLayout(layout);
            for (const auto& [file, language] : kDiscLanguages) {
                ASSERT_TRUE(Tavik_LocalisedText::Initialise(file, language)) << file;
                for (const Tavik_Vector_2& pointer : pointers) {
                    SCOPED_TRACE(testing::Message() << state << ", " << layout.name << ", " << file << ", pointer at ("
                                                    << pointer.x << ", " << pointer.y << ")");
                    g_xDrawn.clear();
                    menu->OpenMenu();
                    menu->PointAt(pointer);
                    menu->Update();
                    menu->Render();
                    menu->ExitMenu();
                    Extent disc;
                    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
                        if (m_xTiles.IsHUDTexture(quad.m_iTextureIndex) && m_xTiles.TileOf(quad) == 124) {
                            disc.Add(quad);
                        }
                    }
                    ASSERT_FALSE(disc.Empty());
                    // The rim's inner edge: three texels in from the disc's edge.
                    const float rimShare = (static_cast<float>(m_xTiles.RectOf(124).right - m_xTiles.RectOf(124).left) - 3.0f) /
                                           static_cast<float>(m_xTiles.RectOf(124).right - m_xTiles.RectOf(124).left);
                    const float middleX = 0.5f * (disc.left + disc.right);
                    const float middleY = 0.5f * (disc.top + disc.bottom);
                    const float radiusX = 0.5f * (disc.right - disc.left) * rimShare;
                    const float radiusY = 0.5f * (disc.bottom - disc.top) * rimShare;
                    size_t glyphs = 0;
                    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
                        if (!IsFontQuad(quad)) {
                            continue;
                        }
                        ++glyphs;
                        for (int corner = 0; corner < 4; ++corner) {
                            const float across = (quad.m_afX[corner] - middleX) / radiusX;
                            const float down = (quad.m_afY[corner] - middleY) / radiusY;
                            EXPECT_LE(across * across + down * down, 1.0f)
                                << "a letter's corner at (" << quad.m_afX[corner] << ", " << quad.m_afY[corner]
                                << ") lies past the rim";
                        }
                    }
                    ASSERT_GT(glyphs, 0u);
                    std::string where;
                    EXPECT_GE(Reading().Lowest([](const Tavik_Overlay_Quad& quad) { return IsFontQuad(quad); }, where),
                              kLeastContrast)
                        << "at " << where;
                }
            }
        }
    };
    check("the rifle chip carried");
    Tavik_Message lose{};
    lose.m_usID = 0x8033;  // the script takes the rifle chip: planted
    m_pxPlayer->HandleMessage(&lose);
    check("the rifle planted, no turret standing");
    Tavik_Entity_System::NextClientGuid = 240000;
    {
        KX_ClientActor_DodezaTurret turret;
        check("the turret deploying");
    }
    LoadAmericanAgain();
}

// Every button a hint names by its glyph is one the default control scheme binds: a hint never tells the
// player to press a button that does nothing (aiming a grenade, the scope button puts it away, not the
// cancel key, which the scheme leaves unbound).
TEST_F(DemoDiscHUD, EveryButtonAHintShowsIsBound) {
    const KX_PlayerKeyConfig& keys = KX_Settings::GetPlayerProfile(0)->GetKeyConfig();
    std::set<int32_t> texts = {760};
    for (const auto& hint : KX_HUD::g_axHintData) {
        texts.insert(static_cast<int32_t>(hint.m_uTextID));
    }
    for (int32_t automatic = 736; automatic <= 767; ++automatic) {
        texts.insert(automatic);
    }
    for (const auto& [file, language] : kDiscLanguages) {
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(file, language)) << file;
        for (const int32_t id : texts) {
            const char16_t* const text = Tavik_LocalisedText::GetString(id);
            for (const char16_t* at = text; at != nullptr && *at != 0; ++at) {
                if (*at < KX_SpecialCharSystem::kFirstGlyphControl || *at > KX_SpecialCharSystem::kLastPhraseControl) {
                    continue;
                }
                bool isAxis = false;
                bool alternative = false;
                EXPECT_NE(KX_SpecialCharSystem::ConvertSpecialCharToKey(*at, keys, isAxis, alternative), 0u)
                    << file << ", text " << id << ", control " << std::hex << static_cast<uint32_t>(*at);
            }
        }
    }
    LoadAmericanAgain();
}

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

// The number strips cut as the renderer cuts them: each cell a digit (or the minus) unlike every other,
// clear in its first and last columns, which filtering mixes with the next cell of the strip (lit there,
// a number's first digit showed a stroke of the digit before it in the strip at its side).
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
            for (const uint32_t column : {cell.left, cell.right - 1}) {
                TexelRect edge = cell;
                edge.left = column;
                edge.right = column + 1;
                EXPECT_EQ(LoadedTiles::Covered(m_xTiles.Texels(edge)), 0u)
                    << "column " << column - cell.left << " of the cell from " << cell.left;
            }
            cells.insert(texels);
        }
        EXPECT_EQ(cells.size(), strip.cells) << "no two cells alike";
    }
}

// ---- The name tag in split screen -----------------------------------------------------------------------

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
                if (IsFontQuad(quad)) {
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

// What the HUD shows a player besides the elements above, each as the game brings it about; the texts
// each one asks for are collected as they are looked up.
struct TextCase {
    const char* name;
    std::function<void(DemoDiscHUD&)> show;
};

// Every hint of the table raised on its own level and drawn in the hint box (with its prompt).
void ShowEveryHint(DemoDiscHUD& test) {
    for (int32_t hint = 0; hint < KX_HUD::kNumHints; ++hint) {
        SCOPED_TRACE(testing::Message() << "hint " << hint);
        // The last hint's box closes, and no hint shows in the frame of a reset.
        test.m_pxHUD->Reset();
        for (int frame = 0; frame < 120 && test.m_pxHUD->GetHintBox()->HasAnyMessage(); ++frame) {
            test.m_pxHUD->Update();
        }
        test.m_pxHUD->Update();
        KX_Settings::s_uLevel = static_cast<uint32_t>(std::max(KX_HUD::g_axHintData[hint].m_iLevel, 0));
        test.m_pxHUD->ShowHintMessage(hint);
        test.m_pxHUD->Update();
        test.m_pxHUD->RenderHints();
        EXPECT_TRUE(g_xAskedTexts.count(static_cast<int32_t>(KX_HUD::g_axHintData[hint].m_uTextID)) != 0)
            << "the hint's own text is shown";
    }
    KX_Settings::s_uLevel = 0;
    test.m_pxHUD->Reset();
}

// Each selector's name label, as the highlight steps over every item of the fully open bar.
void ShowSelectorNames(DemoDiscHUD& test) {
    for (const bool weapons : {true, false}) {
        if (weapons) {
            DrawWeaponSelector(test);
        } else {
            DrawGrenadeSelector(test);
        }
        KX_HUD_PullOutSelector* const selector =
            weapons ? static_cast<KX_HUD_PullOutSelector*>(test.m_pxHUD->GetWeaponSelector())
                    : static_cast<KX_HUD_PullOutSelector*>(test.m_pxHUD->GetGrenadeSelector());
        for (int32_t item = 0; item < 6; ++item) {
            selector->HighlightNextItem();
            selector->Render();
        }
        // Shut again, so that the other selector takes the input.
        selector->Close();
        for (int frame = 0; frame < 30 && selector->IsOpen(); ++frame) {
            selector->Update();
        }
    }
}

// The petals with the rifle chip carried, then with the rifle planted and its turret still standing up,
// then with the turret unfolded: the server's turret, switched on, sends the create message from which
// the client half unfolds its tripod.
void ShowPetals(DemoDiscHUD& test) {
    const uint32_t guid = test.m_pxPlayer->GetGUID();
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, guid);
    DrawBiochipMenu(test);
    Tavik_Message lose{};
    lose.m_usID = 0x8033;  // the script takes the rifle chip: planted
    test.m_pxPlayer->HandleMessage(&lose);
    ASSERT_FALSE(test.m_pxPlayer->IsCarryingChip(KX_BIOCHIP_DODEZA));
    {
        Tavik_Entity_System::NextClientGuid = 240000;
        KX_ClientActor_DodezaTurret turret;
        DrawBiochipMenu(test);
    }
    using Turret = KX_ClientActor_DodezaTurret;
    // The disc's tripod, its clips and its markers, as the level brings them.
    tools::ChunkWriter chunks;
    tools::DemoTurretWriter::AddModels(chunks);
    chunks.Terminator();
    test.m_xDisc.WriteFile("envs/turret.wii", tools::ResourceFileWriter::Store(chunks.Data(),
                                                                              tools::ResourceFileWriter::Storage::Plain));
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("envs/turret.wii", nullptr));
    KX_Msg_Actor_Create create;
    create.m_fHealth = 50.0f;
    create.m_uSkin = Turret::kSkinTripod;
    create.m_iCharacterType = kRifleTurretCharacter;
    create.m_ucFlags = KX_Msg_Actor_Create::kFlagActive;
    DemoDiscHUD::SendToClientHalf(create, 240001, KX_ClientEntity_Actor::kClassification);
    const Turret* const unfolded = Turret::s_xList.FindObject(240001);
    ASSERT_NE(unfolded, nullptr);
    ASSERT_NE(unfolded->GetPosableAnimation(), nullptr);
    ASSERT_NE(unfolded->GetPosableAnimation()->GetSkin(), nullptr) << "the disc's tripod";
    ASSERT_TRUE(unfolded->IsActivated());
    DrawBiochipMenu(test);
    ExpectAsked({kTextTurretDeploying, kTextTurretDeployed});
}

// The short prompts of what the player is doing: each situation held for an update.
void ShowAutomaticHints(DemoDiscHUD& test) {
    HoldingPlayer& player = *test.m_pxPlayer;
    KX_HUD& hud = *test.m_pxHUD;
    test.Hold(3);
    for (const KX_PLAYER_STATE state : {KX_PLAYER_STATE_SNIPING, KX_PLAYER_STATE_AIMING_GRENADE,
                                        KX_PLAYER_STATE_AIMING_MINES, KX_PLAYER_STATE_PLANTING_DODEZA,
                                        KX_PLAYER_STATE_HOLO_DECOY}) {
        player.m_ePlayerState = state;
        hud.Update();
    }
    // The hologram once its timer has run out, the player still in it.
    player.SetPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning, false);
    player.m_uHoloDecoyMode = KX_ClientActor_Player::kDecoyModePlayerIsHologram;
    hud.Update();
    player.m_uHoloDecoyMode = KX_ClientActor_Player::kDecoyModeNone;
    player.m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    // A wall low enough to vault.
    player.SetVaultHeight(1.0f);
    hud.Update();
    player.SetVaultHeight(0.0f);
    // Low on health with a health pack to hand.
    test.m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK, 1, false);
    player.SetPlayerFlag(KX_ClientActor_Player::kFlagPlaced, true);
    player.SetHealth(0.2f * player.GetMaxHealth());
    hud.Update();
    player.SetHealth(player.GetMaxHealth());

    player.SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
    hud.Update();
    player.SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, false);
    player.m_uKillMoveTargetGUID = 7001;
    hud.Update();
    player.m_uKillMoveTargetGUID = KX_ClientActor_Player::kGuidNone;
    player.m_uMeleeTargetGUID = 7002;
    hud.Update();
    player.m_uMeleeTargetGUID = KX_ClientActor_Player::kGuidNone;
    player.SetPrimaryAnimNumber(KX_Player_Move_Hang::kSlot);
    hud.Update();
    player.SetPrimaryAnimNumber(0);
    // A weapon with nothing left, in the clip or in reserve.
    test.Hold(6);
    test.m_xWeapon->SetAmmoInWeapon(0);
    static_cast<FakeWeapon*>(test.m_xWeapon.get())->Empty();
    hud.Update();
    DrawWeaponSelector(test);
    hud.Update();
}

// The messages of salvage collected and of items and upgrades given or made available, as the inventory
// and the player's own message handling post them.
void ShowItemMessages(DemoDiscHUD& test) {
    KX_Player_Dazidi* const inventory = test.m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    inventory->AddSalvage(50, false, nullptr);
    inventory->AddSalvage(20, true, nullptr);
    KX_Msg_GiveItems give;
    give.m_uItem = KX_Player_Dazidi::INV_BEAM_RIFLE;
    give.m_uCount = 1;
    test.Deliver(give);
    // Made available once the inventory chip can make things.
    inventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    for (const uint32_t item : {static_cast<uint32_t>(KX_Player_Dazidi::INV_SCRAMBLER_GRENADE),
                                static_cast<uint32_t>(KX_Player_Dazidi::INV_SCRAMBLER_1)}) {
        KX_Msg_ManufactureUnlock unlock;
        unlock.m_uItem = item;
        unlock.m_uAvailable = 1;
        test.Deliver(unlock);
    }
}

// The create record of a usable object, enabled and switched off, whose use volume is a box 2 wide and 2
// high standing on the floor at the place.
KX_Msg_UsableStaticObject_Create UsableAt(const Tavik_Vector_3& place) {
    KX_Msg_UsableStaticObject_Create create;
    create.m_xPhysical.m_xPosition = place;
    create.m_xPhysical.m_fHealth = 100.0f;
    create.m_uUsableFlags = KX_ClientEntity_UsableObject::USABLE_FLAG_ENABLED;
    create.m_xUseVolume.m_xBox =
        Tavik_Bounding_Box(place.x - 1.0f, place.x + 1.0f, place.y - 2.0f, place.y, place.z - 1.0f, place.z + 1.0f);
    create.m_xUsePosition = place;
    create.m_xVolumeCentre = place;
    return create;
}

// The player walks into the use volume at the place: he chooses what to use as every frame, and the HUD
// prompts him.
void StepInto(DemoDiscHUD& test, const Tavik_Vector_3& place) {
    test.m_pxPlayer->PlaceAt(place, Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    test.m_pxPlayer->UpdateUsableObjects();
    test.m_pxHUD->Update();
}

// In reach of a switch, of a salvage pile and of a micro-mine placement volume, each made from its server
// half's create message, with the chip features the pile and the volume ask for.
void ShowUsePrompts(DemoDiscHUD& test) {
    KX_Player_Dazidi* const inventory = test.m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    inventory->SetUpgradeLevel(KX_ClientEntity_ScavPile::kDazidiFeature, 1);
    inventory->SetUpgradeLevel(KX_ClientEntity_MicroMinePlacementVolume::kMicroMineFeature, 1);
    const Tavik_Vector_3 switchAt(0.0f, 0.0f, 10.0f);
    const Tavik_Vector_3 pileAt(10.0f, 0.0f, 10.0f);
    const Tavik_Vector_3 volumeAt(20.0f, 0.0f, 10.0f);
    DemoDiscHUD::SendToClientHalf(UsableAt(switchAt), 7601, kUsableStaticObjectClass);
    KX_Msg_ScavPile_Create pile;
    pile.m_xUsable = UsableAt(pileAt);
    pile.m_uSalvage = 20;
    DemoDiscHUD::SendToClientHalf(pile, 7602, kScavPileClass);
    DemoDiscHUD::SendToClientHalf(UsableAt(volumeAt), 7603, kMicroMineVolumeClass);
    for (const Tavik_Vector_3& place : {switchAt, pileAt, volumeAt}) {
        StepInto(test, place);
    }
    ExpectAsked({kTextUse, kTextCollectSalvage, kTextLayMines});
}

// By a heavy machine gun switched off, then switched on by its server's update.
void ShowEmplacementSwitch(DemoDiscHUD& test) {
    const Tavik_Vector_3 gunAt(0.0f, 0.0f, 20.0f);
    KX_Msg_GunEmplacement_Create gun;
    gun.m_xUsable = UsableAt(gunAt);
    gun.m_fMinYaw = -0.5f;
    gun.m_fMaxYaw = 0.5f;
    DemoDiscHUD::SendToClientHalf(gun, 7604, KX_HUD::kHeavyMachineGunClass);
    StepInto(test, gunAt);
    KX_Msg_GunEmplacement_ClientUpdate on;
    on.m_xFocus.m_xPhysical = gun.m_xUsable.m_xPhysical;
    on.m_xFocus.m_uUsableFlags =
        KX_ClientEntity_UsableObject::USABLE_FLAG_ENABLED | KX_ClientEntity_UsableObject::USABLE_FLAG_ON;
    DemoDiscHUD::SendToClientHalf(on, 7604, KX_HUD::kHeavyMachineGunClass);
    ASSERT_TRUE(KX_ClientEntity_UsableObject::s_xList.FindObject(7604)->IsOn());
    StepInto(test, gunAt);
    ExpectAsked({kTextEmplacementOff, kTextEmplacementOn});
}

// Hugging a low wall, then peeking over it, then peeking with no wall to hug.
void ShowCoverPrompts(DemoDiscHUD& test) {
    HoldingPlayer& player = *test.m_pxPlayer;
    const Tavik_Vector_3 wallAt(0.0f, 0.0f, 0.5f);
    const Tavik_Vector_3 facingBack(0.0f, 0.0f, -1.0f);
    player.SetWall(wallAt, facingBack, 1.0f, 0.5f, true);
    test.m_pxHUD->Update();
    player.SetPrimaryAnimNumber(kAnimPeek);
    test.m_pxHUD->Update();
    player.SetWall(wallAt, facingBack, 1.0f, 0.5f, false);
    test.m_pxHUD->Update();
    player.SetPrimaryAnimNumber(0);
    ExpectAsked({kTextBlindFire, kTextPeekingInCover, kTextPeeking});
}

// The announcer's line as the dialogue controller hands it to the players, with the language's other
// text files (the announcements among them) loaded as the game loads them and subtitles on.
void ShowAnnouncer(DemoDiscHUD& test) {
    KX_OptionsMenu::LoadOtherLanguageFiles();
    KX_Settings::GetPlayerProfile(0)->m_bSubtitles = true;
    Tavik_Sound_DialogueController::Project_SendShowTextMessage(Tavik_GetHashID("tannoy"), kDemoAnnouncement,
                                                               kSpeakerAnnouncer);
    ASSERT_EQ(test.m_pxHUD->GetNumMessages(), 1u) << "the subtitle is shown";
    ExpectAsked({kTextAnnouncerName});
}

// The round's objective of a multiplayer game, in the second message box of a player's HUD.
void ShowObjective(DemoDiscHUD& test) {
    KX_Settings::s_eGameType = 1;
    KX_HUD hud(test.m_pxPlayer);
    KX_Settings::s_eGameType = 0;
    ASSERT_NE(hud.GetSecondMessageBox(), nullptr);
    hud.RenderMultiplayerObjective();
}

const TextCase kTextCases[] = {
    {"EveryHintOfTheTable", ShowEveryHint},
    {"SelectorNames", ShowSelectorNames},
    {"PetalLabels", ShowPetals},
    {"AutomaticHints", ShowAutomaticHints},
    {"ItemMessages", ShowItemMessages},
    {"MultiplayerObjective", ShowObjective},
    {"UsePrompts", ShowUsePrompts},
    {"EmplacementSwitch", ShowEmplacementSwitch},
    {"CoverPrompts", ShowCoverPrompts},
    {"Announcer", ShowAnnouncer},
};

class DemoDiscHUDTexts : public DemoDiscHUD, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DemoDiscHUDTexts, HaveWordsInEveryLanguage) {
    g_xAskedTexts.clear();
    Tavik_LocalisedText::s_pfnLookupObserver = RecordAskedText;
    GetParam().show(*this);
    Tavik_LocalisedText::s_pfnLookupObserver = nullptr;
    ASSERT_FALSE(g_xAskedTexts.empty());
    ExpectWordsInEveryLanguage(g_xAskedTexts);
}

INSTANTIATE_TEST_SUITE_P(Table, DemoDiscHUDTexts, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

std::string Utf8(const std::u16string& text) {
    std::string bytes;
    for (const char16_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

// The words of a text, split at its spaces.
std::vector<std::u16string> WordsOf(const std::u16string& text) {
    std::vector<std::u16string> words;
    std::u16string word;
    for (const char16_t c : text + u" ") {
        if (c == u' ') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return words;
}

// A petal's label wraps inside its box, at most between words: drawn in every language, in each of the
// rifle petal's states, in 4:3 and in 16:9 (where the box narrows with the squashed disc while the
// letters keep their size), every run of letters printed on a line, read back from the glyphs drawn, is
// whole words of one label in their order (a word too long for its box would be cut and hyphenated).
TEST_F(DemoDiscHUDLayouts, EveryPetalLabelWrapsOnlyBetweenWords) {
    KX_HUD_BiochipMenu* const menu = m_pxHUD->GetBiochipMenu();
    ASSERT_NE(menu, nullptr);
    const KX_HUD_BiochipMenu_Panel* const root = menu->GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 4u);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, m_pxPlayer->GetGUID());
    const float advance = Tavik_Font_System::GetWidthOfChar(u'M', KX_Menus::s_fFontScale);
    auto check = [&](const char* state) {
        for (const Layout& layout : {kLayouts[0], kLayouts[1]}) {
            UseLayout(layout);
            for (const auto& [file, language] : kDiscLanguages) {
                SCOPED_TRACE(testing::Message() << state << ", " << layout.name << ", " << file);
                ASSERT_TRUE(Tavik_LocalisedText::Initialise(file, language)) << file;
                g_xDrawn.clear();
                menu->OpenMenu();
                menu->Update();
                menu->Render();
                std::vector<std::vector<std::u16string>> labels;
                for (uint32_t petal = 0; petal < root->GetChildCount(); ++petal) {
                    labels.push_back(WordsOf(root->GetChild(petal)->GetText()));
                }
                menu->ExitMenu();
                // The glyphs line by line, left to right; a gap of more than a letter starts another run.
                std::vector<std::pair<Extent, char16_t>> glyphs;
                const Tavik_Font* const font = Tavik_Font_System::GetCurrentFont();
                for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
                    if (IsFontQuad(quad)) {
                        glyphs.emplace_back(ExtentOf(quad), rendered_text::CharacterOf(font, quad));
                    }
                }
                std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) {
                    return std::fabs(a.first.top - b.first.top) > 1.0f ? a.first.top < b.first.top
                                                                       : a.first.left < b.first.left;
                });
                std::vector<std::u16string> runs;
                for (size_t index = 0; index < glyphs.size(); ++index) {
                    const bool joins = index > 0 && std::fabs(glyphs[index].first.top - glyphs[index - 1].first.top) <= 1.0f &&
                                       glyphs[index].first.left - glyphs[index - 1].first.right < advance;
                    if (!joins) {
                        runs.emplace_back();
                    }
                    runs.back().push_back(glyphs[index].second);
                }
                ASSERT_FALSE(runs.empty());
                for (const std::u16string& run : runs) {
                    const std::vector<std::u16string> words = WordsOf(run);
                    const bool whole = std::any_of(labels.begin(), labels.end(), [&words](const auto& label) {
                        return !words.empty() &&
                               std::search(label.begin(), label.end(), words.begin(), words.end()) != label.end();
                    });
                    EXPECT_TRUE(whole) << "the line \"" << Utf8(run) << "\" is not whole words of a label";
                }
            }
        }
    };
    check("the rifle chip carried");
    Tavik_Message lose{};
    lose.m_usID = 0x8033;  // the script takes the rifle chip: planted
    m_pxPlayer->HandleMessage(&lose);
    Tavik_Entity_System::NextClientGuid = 240000;
    {
        KX_ClientActor_DodezaTurret turret;
        check("the turret deploying");
    }
    LoadAmericanAgain();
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
