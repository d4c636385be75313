// The menu font and the HUD's main tile file, both from the input, loaded as the game loads them (the
// tiles through the tiled-texture reader) and then drawn from: a HUD frame with the hint box and a message
// box up, the weapon and grenade selectors open, the bio-chip menu, the weapon box, the sights, and the
// sniper scope with the rifle in its sniper mode. Sizes from these files become the steps and lengths of
// runs of tiles and lines of text, so a draw that never returns is a finding (libFuzzer's -timeout).
// The input is a 4-byte big-endian length, that many bytes of font file, then the tile file; the HUD's
// other three files are the demo disc's own. Embedded textures are passed over, as the level target
// passes them over: a texture the loader cannot take stops the console on purpose, and the tiles are
// laid from their own sizes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/disc.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_MessageBox.h"
#include "game/hud/KX_HUD_PullOutSelector.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/HUDTileWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {

// The demo disc's tile file with its texture is about 0.6 MiB, its font file about 0.3 MiB.
constexpr size_t kMaxInput = 3u << 20;
constexpr const char* kFontFile = "Graphics/PAL_13.tvkBE";
constexpr float kFrame = 1.0f / 30.0f;
// The controls that let the selectors open: browsing weapons and grenades.
constexpr uint32_t kBrowseControls = 0x4000 | 0x10;
// The rifle: the weapon box shows its clip and reserve, the sights its reticle; in its sniper mode the
// scope is drawn.
constexpr uint32_t kRifle = 3;
constexpr uint32_t kRifleInSniperMode = 4;
// What the message box shows, and the tiles of its frame (corner, bottom and right).
constexpr char16_t kBoxMessage[] = u"A message that runs over more than one line of the box, so that it wraps.";
constexpr KX_HUD_TILE kBoxFrameTiles[] = {22, 23, 24};

tools::ScratchDisc& Disc() {
    static tools::ScratchDisc* const disc = [] {
        auto* made = new tools::ScratchDisc();
        fuzz::StartMessageWorld();
        Tavik_Dynamics_System::Initialise();
        tools::WriteHUDTiles(made->Path());
        console::disc::SetFolder(made->Path());
        Tavik_FileAccess::Initialise();
        KX_Upgradeable_Object::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        return made;
    }();
    return *disc;
}

std::vector<uint8_t> Plain(const tools::ChunkWriter& chunks) {
    return tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain);
}

// The font and the tiles of this input, from empty stores.
void LoadFiles(const std::vector<uint8_t>& font, const std::vector<uint8_t>& tiles) {
    Disc().WriteFile(kFontFile, font);
    Disc().WriteFile(tools::HUDTileWriter::FileName(tools::HUDTileWriter::FILE_HUD), tiles);
    Tavik_Font_System::Shutdown();
    Tavik_Font_System::Initialise();
    Tavik_TiledTextureManagement::Shutdown();
    Tavik_Texture_Management::Shutdown();
    Tavik_Texture_Management::Initialise();
    // The tile files' reader, registered as the game's start-up registers it (the front end's own tile
    // files it then asks for are not on this disc).
    Tavik_TiledTextureManagement::Initialise();
    fuzz::ReadResourceFilesWithoutTextures();
    KX_Menus::Platform_Initialise();
    KX_HUD_System::s_bFilesLoaded = false;
    KX_HUD_System::Initialise();
}

void DrawFrames(KX_ClientActor_Player& player, KX_Weapon* weapon) {
    KX_HUD* const hud = player.GetHUD();
    if (hud == nullptr) {
        return;
    }
    hud->Update();
    hud->GetHintBox()->AddMessage(u"Hold the button to climb over the wall.", 5.0f, false);
    hud->AddMessage(u"Checkpoint reached.", nullptr, nullptr, 0xFFFFFFFFu);
    player.SetAllowedControlsFlags(kBrowseControls);
    for (KX_HUD_PullOutSelector* selector : {static_cast<KX_HUD_PullOutSelector*>(hud->GetWeaponSelector()),
                                             static_cast<KX_HUD_PullOutSelector*>(hud->GetGrenadeSelector())}) {
        if (selector == nullptr) {
            continue;
        }
        selector->Open();
        for (int frame = 0; frame < 10 && !selector->IsFullyOpen(); ++frame) {
            selector->Update();
        }
        selector->Render();
    }
    KX_HUD_MessageBox box(0, 425.0f, Tavik_Vector_2(0.5f, 0.5f), hud, 0x30000);
    box.AddMessage(kBoxMessage, 5.0f, false);
    for (int frame = 0; frame < 6; ++frame) {
        box.Update();
        hud->Update();
    }
    box.Render();
    hud->Render();
    hud->RenderWeapon();
    hud->RenderReticle();
    hud->RenderScope();
    hud->RenderHellCannonReticle();
    hud->RenderZovadazReticle(0, 0, 0.5f);
    if (weapon != nullptr) {
        hud->RenderFlakCannonReticle(weapon);
    }
    hud->OpenBiochipMenu();
    for (int frame = 0; frame < 6; ++frame) {
        hud->Update();
    }
    hud->Render();
    hud->ExitBiochipMenu();
}

// The player of this input, holding the rifle the weapon box and the sights are drawn for.
class HoldingPlayer : public KX_ClientActor_Player {
public:
    HoldingPlayer() : KX_ClientActor_Player(0, 0) {}
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
};

// The scope, over the whole HUD frame, while the player looks through the rifle in its sniper mode.
void DrawScope(HoldingPlayer& player, KX_Weapon* held) {
    KX_HUD* const hud = player.GetHUD();
    std::unique_ptr<KX_Weapon> scoped(KX_Weapon::CreateClientWeapon(kRifleInSniperMode, player.GetGuid()));
    if (hud == nullptr || scoped == nullptr) {
        return;
    }
    player.Hold(scoped.get());
    player.m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    hud->Update();
    hud->Render();
    hud->RenderScope();
    player.m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    player.Hold(held);
}

void DrawWithPlayer() {
    KX_Settings::SetPlayerProfile(new (std::nothrow) KX_PlayerProfile(0, false), 0);
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
    auto* const player = new (std::nothrow) HoldingPlayer();
    Tavik_Entity_System::NextClientGuid = waiting;
    if (player != nullptr) {
        player->InitialiseClientPlayer();
        std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateClientWeapon(kRifle, player->GetGuid()));
        if (weapon != nullptr) {
            weapon->SetAmmoInWeapon(20);
        }
        player->Hold(weapon.get());
        DrawFrames(*player, weapon.get());
        DrawScope(*player, weapon.get());
        player->Hold(nullptr);
    }
    KX_ClientActor_Player::DeleteAll();
    KX_Settings::SetPlayerProfile(nullptr, 0);
    Tavik_Entity_System::Reset();
    KX_Dynamics::Shutdown();
    Tavik_Dynamics_System::Reset();
    Tavik_Animation_System::Reset();
}

std::vector<uint8_t> Input(const std::vector<uint8_t>& font, const std::vector<uint8_t>& tiles) {
    const auto length = static_cast<uint32_t>(font.size());
    std::vector<uint8_t> input = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                  static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    input.insert(input.end(), font.begin(), font.end());
    input.insert(input.end(), tiles.begin(), tiles.end());
    return input;
}

}  // namespace

// The seeds carry no textures: the target passes them over, and their bytes (most of the disc's files)
// would only slow every run and every mutation down.
fuzz::Seeds fuzz::MakeSeeds() {
    std::vector<tools::TileRecord> records;
    for (const auto& [record, file] : tools::HUDTileWriter::Tiles()) {
        if (file == tools::HUDTileWriter::FILE_HUD) {
            records.push_back(record);
        }
    }
    tools::ChunkWriter tiles;
    tools::ResourceChunkWriter::TiledTexture(tiles, tools::HUDTileWriter::kTextureName, records);
    tiles.Terminator();
    // The disc's font file (with its kerning), and the font alone.
    tools::ChunkWriter font;
    tools::TextFileWriter::DemoFontChunks(font, tools::TextFileWriter::MakeMenuFont(), false);
    font.Terminator();
    tools::ChunkWriter fontOnly;
    tools::TextFileWriter::FontChunk(fontOnly, tools::TextFileWriter::MakeMenuFont());
    fontOnly.Terminator();
    // The message box's least: the glyphs of its message and the tiles of its frame. In an input this
    // small most mutations land on what sizes the box: the line height, the advances, the tiles.
    tools::TextFileWriter::Font boxFont = tools::TextFileWriter::MakeMenuFont();
    for (tools::TextFileWriter::FontPage& page : boxFont.pages) {
        std::erase_if(page.glyphs, [](const tools::TextFileWriter::Glyph& glyph) {
            return std::u16string_view(kBoxMessage).find(glyph.character) == std::u16string_view::npos;
        });
    }
    tools::ChunkWriter boxGlyphs;
    tools::TextFileWriter::FontChunk(boxGlyphs, boxFont);
    boxGlyphs.Terminator();
    std::vector<tools::TileRecord> frame;
    for (const tools::TileRecord& record : records) {
        for (const KX_HUD_TILE tile : kBoxFrameTiles) {
            if (record.name == KX_HUD_System::GetTileName(tile)) {
                frame.push_back(record);
            }
        }
    }
    tools::ChunkWriter frameTiles;
    tools::ResourceChunkWriter::TiledTexture(frameTiles, tools::HUDTileWriter::kTextureName, frame);
    frameTiles.Terminator();
    return {Input(Plain(font), Plain(tiles)), Input(Plain(fontOnly), Plain(tiles)),
            Input(Plain(boxGlyphs), Plain(frameTiles))};
}

// The sizes in these files are big-endian floats among names, counts and flags. Besides libFuzzer's own
// mutations, one in four replaces such a size (four bytes that read as a finite float of a size's
// magnitude, 1/16 to 4096) with a far one: a power of two from 2^-40 to 2^40 times it, or a value no
// texture or screen holds. Byte-wise mutations rarely turn a size into such a value in a file of
// thousands of bytes, and the draws this target is for go wrong on exactly those.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    if (random() % 4 != 0 || size < 4) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const auto readAt = [data](size_t at) {
        const uint32_t bits = (static_cast<uint32_t>(data[at]) << 24) | (static_cast<uint32_t>(data[at + 1]) << 16) |
                              (static_cast<uint32_t>(data[at + 2]) << 8) | data[at + 3];
        return std::bit_cast<float>(bits);
    };
    std::vector<size_t> sizes;
    for (size_t at = 0; at + 4 <= size; ++at) {
        const float magnitude = std::fabs(readAt(at));
        if (magnitude >= 1.0f / 16.0f && magnitude <= 4096.0f) {
            sizes.push_back(at);
        }
    }
    if (sizes.empty()) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const size_t at = sizes[random() % sizes.size()];
    constexpr float kFarValues[] = {1.0e9f, -1.0e9f, 3.0e38f, std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(), 1.0e-30f, 1.0e-45f, 0.0f};
    float value = readAt(at);
    if (random() % 2 == 0) {
        value = kFarValues[random() % std::size(kFarValues)];
    } else {
        value = std::ldexp(value, static_cast<int>(random() % 81) - 40);
    }
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    for (size_t byte = 0; byte < 4; ++byte) {
        data[at + byte] = static_cast<uint8_t>(bits >> (24 - 8 * byte));
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > kMaxInput) {
        return 0;
    }
    Disc();
    size_t fontLength = (static_cast<size_t>(data[0]) << 24) | (static_cast<size_t>(data[1]) << 16) |
                        (static_cast<size_t>(data[2]) << 8) | data[3];
    if (fontLength > size - 4) {
        fontLength = size - 4;
    }
    const uint8_t* const font = data + 4;
    LoadFiles(std::vector<uint8_t>(font, font + fontLength), std::vector<uint8_t>(font + fontLength, data + size));
    DrawWithPlayer();
    return 0;
}
