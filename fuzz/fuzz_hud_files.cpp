// The menu font and the HUD's main tile file, both from the input, loaded as the game loads them and then
// drawn from: a HUD frame with the hint box and a message box up, the weapon and grenade selectors open,
// the bio-chip menu, the weapon box and the sights. Sizes from these files become the steps and lengths of
// runs of tiles and lines of text, so a draw that never returns is a finding (libFuzzer's -timeout).
// The input is a 4-byte big-endian length, that many bytes of font file, then the tile file; the HUD's
// other three files are the demo disc's own.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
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
// The rifle: the weapon box shows its clip and reserve, the sights its reticle.
constexpr uint32_t kRifle = 3;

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
    box.AddMessage(u"A message that runs over more than one line of the box, so that it wraps.", 5.0f, false);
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

fuzz::Seeds fuzz::MakeSeeds() {
    tools::ChunkWriter font;
    tools::TextFileWriter::DemoFontChunks(font, tools::TextFileWriter::MakeMenuFont());
    font.Terminator();
    tools::ChunkWriter tiles;
    tools::HUDTileWriter::Chunks(tiles, tools::HUDTileWriter::FILE_HUD);
    tiles.Terminator();
    // The disc's own files, and the font alone beside the tiles without their texture.
    tools::ChunkWriter fontOnly;
    tools::TextFileWriter::FontChunk(fontOnly, tools::TextFileWriter::MakeMenuFont());
    fontOnly.Terminator();
    std::vector<tools::TileRecord> records;
    for (const auto& [record, file] : tools::HUDTileWriter::Tiles()) {
        if (file == tools::HUDTileWriter::FILE_HUD) {
            records.push_back(record);
        }
    }
    tools::ChunkWriter tilesOnly;
    tools::ResourceChunkWriter::TiledTexture(tilesOnly, tools::HUDTileWriter::kTextureName, records);
    tilesOnly.Terminator();
    return {Input(Plain(font), Plain(tiles)), Input(Plain(fontOnly), Plain(tilesOnly))};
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
