// One frame of the digipad's map tab with 200 objective markers (indices 1 to 16, active and completed,
// spread over the map), the current objective's text, the sixteen objective boxes, the label and the
// footer, drawn between the renderer's frame bracket into the graphics stand-in's recorder (without the
// executor). The reference issues the same tiles, quads and prints directly, with every position worked
// out beforehand, so the difference is the tab's own work: walking the markers, placing them on the
// map, choosing icons and fades and laying out the boxes.
//
// Counters: the draws one frame records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "console/boot.h"
#include "console/disc.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Digimap_Menu.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_MenuTiles.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace {

constexpr uint32_t kMarkers = 200;
constexpr uint32_t kObjectives = 16;

// A font of one glyph page, ' ' to 'z', every glyph 10 pixels wide, on the given texture.
Tavik_Font* MakeFont(int32_t texture) {
    Tavik_Font* font = Tavik_Font::Create(1);
    if (font == nullptr) {
        return nullptr;
    }
    font->m_fHeight = 16.0f;
    font->SetNameFromFileName("bench.fnt");
    // The font has just this page, so only characters from ' ' to 'z' have a glyph; the texts
    // printed here stay within that range.
    Tavik_Font_GlyphPage& page = font->m_pxGlyphPages[0];
    page.m_uFirstChar = u' ';
    page.m_uLastChar = u'z';
    page.m_uNumGlyphs = u'z' - u' ' + 1;
    page.m_iTextureIndex = texture;
    page.m_uTextureWidth = 256;
    page.m_uTextureHeight = 256;
    page.m_pxGlyphs = new Tavik_Font_Glyph[page.m_uNumGlyphs];
    for (uint32_t i = 0; i < page.m_uNumGlyphs; ++i) {
        page.m_pxGlyphs[i].m_uCharacter = static_cast<uint16_t>(u' ' + i);
        // Sixteen glyphs to a row: 'z' is i = 90, so column 10 and row 5, giving U 0.625 and V
        // 0.3125.
        page.m_pxGlyphs[i].m_fU = static_cast<float>(i % 16) / 16.0f;
        page.m_pxGlyphs[i].m_fV = static_cast<float>(i / 16) / 16.0f;
        page.m_pxGlyphs[i].m_fAdvance = 10.0f;
    }
    return font;
}

// The tiles registered for the tab. The first name is also hashed for the map picture, and the two
// objective icons are looked up again by the reference, so the spellings must agree.
const char* const kTileNames[] = {"map_picture.tga", "digimap_objective_icon.tga",
                                  "digimap_objective_complete_icon.tga", "digimap_arrow_left_half.tga"};

class MapTab {
public:
    // Brings the systems up in the order they build on each other: disc files, textures, graphics,
    // then tiles and font, which both need the white texture's index, and last the map data and
    // the tab itself.
    MapTab() {
        console::os::SetReportSink([](const char*) {});
        const console::BootOptions saved = console::GetBootOptions();
        console::MutableBootOptions().headlessNull = true;
        disc_.WriteFile("graphics/white_pixel.tpl", tools::MakeWhitePixelTpl());
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Wii_StrapReminder::RestartForTests();
        Tavik_Texture_Management::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_GX_Screens::Install();
        Tavik_GX::Initialise();
        Tavik_GX::LoadRequiredTextures();
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
        console::MutableBootOptions() = saved;

        const int32_t white = Tavik_GX::s_iWhiteTextureIndex;
        Tavik_TiledTextureManagement::Initialise();
        for (const char* name : kTileNames) {
            Tavik_TiledTextureInfo info;
            info.m_fRight = 1.0f;
            info.m_fBottom = 1.0f;
            info.m_fWidth = 16.0f;
            info.m_fHeight = 16.0f;
            Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(name), info);
            // The info passed to AddTile carries no texture, so the stored tile is looked up again
            // and pointed at the white texture. No picture files are needed on the scratch disc.
            if (InternalTiledTextureInfo* tile = Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(name))) {
                tile->m_iTextureIndex = white;
            }
        }
        Tavik_Font_System::Initialise();
        Tavik_Font_System::StoreFontDetails(MakeFont(white));
        KX_Menus::s_auFontHandles[0] = 0;

        KX_Digimap_Data::s_uMapTextureHash = Tavik_GetHashID("map_picture.tga");
        // The markers below stay under half of these sizes from the origin: at most 89.55 in x
        // (half of 200 is 100) and 62.7 in z (half of 150 is 75).
        KX_Digimap_Data::s_xMapDimensions = Tavik_Vector_2(200.0f, 150.0f);
        KX_Digimap_Data::s_xMapOrigin = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        // Sized once and not grown later, because the tab is handed a raw pointer to the elements.
        markers_.resize(kMarkers);
        for (uint32_t i = 0; i < kMarkers; ++i) {
            KX_Digimap_Marker& marker = markers_[i];
            // Runs 1 to 16 and starts again: i = 15 gives 16 and i = 16 gives 1. With 200 markers,
            // objectives 1 to 8 get 13 each and the others 12.
            marker.m_uObjectiveIndex = 1 + i % kObjectives;
            // Every third marker is completed, 67 of the 200. As 16 isn't a multiple of 3, each
            // objective has markers in both states.
            marker.m_uState = i % 3 == 0 ? KX_Digimap_Menu::kStateCompleted : KX_Digimap_Menu::kStateActive;
            // A spiral: the angle grows by 0.7 radians a marker while the radius grows evenly.
            // Marker 100 has a radius of 45.
            const float turn = 0.7f * static_cast<float>(i);
            const float reach = 90.0f * static_cast<float>(i) / static_cast<float>(kMarkers);
            marker.m_xPosition = Tavik_Vector_3(reach * std::cos(turn), 0.0f, 0.7f * reach * std::sin(turn));
            marker.m_pwszObjectiveText = u"Reach the relay tower and hold it";
        }
        map_ = new KX_Digimap_Menu();
        map_->SetMarkers(markers_.data(), kMarkers);
        map_->OnActivate();
        // Set after OnActivate so that it overrides whatever activation leaves there, and the
        // first counted frame is already drawn at full alpha.
        map_->m_fAlpha = 1.0f;
    }

    // The tab goes before the data and systems it draws with. The map data is static and would
    // outlive this object, so it's reset here.
    ~MapTab() {
        map_->OnDeactivate();
        delete map_;
        KX_Digimap_Data::Reset();
        Tavik_Font_System::Shutdown();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_GX::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }
    MapTab(const MapTab&) = delete;
    MapTab& operator=(const MapTab&) = delete;

    KX_Digimap_Menu& Map() { return *map_; }
    const std::vector<KX_Digimap_Marker>& Markers() const { return markers_; }

private:
    tools::ScratchDisc disc_;
    std::vector<KX_Digimap_Marker> markers_;
    KX_Digimap_Menu* map_ = nullptr;
};

// Both benchmarks count through this one function. The log is cleared before the frame opens and
// read before it closes, so the number covers a single frame without the start-up's draws. The
// plain function pointer takes only lambdas without captures, hence the context argument.
size_t CountDraws(void (*frame)(void*), void* context) {
    console::gfx::ClearLog();
    Tavik_Render::BeginFrame();
    frame(context);
    const size_t draws = console::gfx::GetLogged(console::gfx::Op::Draw).size();
    Tavik_Render::EndFrame();
    return draws;
}

void BM_Digimap_Frame(benchmark::State& state) {
    MapTab tab;
    auto frame = [](void* context) { static_cast<KX_Digimap_Menu*>(context)->Render(); };
    state.counters["draws_per_frame"] = static_cast<double>(CountDraws(frame, &tab.Map()));
    for (auto _ : state) {
        // Moves the clock by a sixtieth of a second each frame, so anything in the tab that
        // depends on time keeps changing as it would in play.
        Tavik_Timers::s_fLocalUnscaledTime += 1.0f / 60.0f;
        Tavik_Render::BeginFrame();
        tab.Map().Render();
        Tavik_Render::EndFrame();
    }
}
BENCHMARK(BM_Digimap_Frame)->Unit(benchmark::kMicrosecond);

// What the tab draws, worked out once.
struct Issued {
    // Three parallel lists: the same index in each describes one marker. The icon pointers belong
    // to the tile system, so the list must not be used after the MapTab is gone.
    std::vector<Tavik_Vector_2> iconPixels;
    std::vector<const Tavik_TiledTextureInfo*> icons;
    std::vector<Tavik_RGBA> iconColours;
};

// Builds the same MapTab, so the systems are in the same state, but never renders it. Each frame
// issues 1 map tile, 200 icons and 22 quads, plus the text.
void BM_Digimap_Frame_Ref(benchmark::State& state) {
    MapTab tab;
    Issued issued;
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    const Tavik_TiledTextureInfo* const active =
        Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("digimap_objective_icon.tga"));
    const Tavik_TiledTextureInfo* const completed =
        Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("digimap_objective_complete_icon.tga"));
    for (const KX_Digimap_Marker& marker : tab.Markers()) {
        Tavik_Vector_2 position;
        // The tab's own conversion is used, so the icons land where the tab would put them, but
        // its cost falls outside the loop. The result is a fraction of the screen: 0.5 on a 640
        // wide viewport becomes pixel 320.
        KX_Digimap_Menu::GetPositionOnMap(position, marker.m_xPosition);
        issued.iconPixels.emplace_back(position.x * width, position.y * height);
        issued.icons.push_back(marker.m_uState == KX_Digimap_Menu::kStateCompleted ? completed : active);
        // One fixed half alpha for all icons; no fade is chosen per marker.
        issued.iconColours.emplace_back(1.0f, 1.0f, 1.0f, 0.5f);
    }
    auto frame = [](void* context) {
        const Issued& what = *static_cast<const Issued*>(context);
        // The order matters, as later items cover earlier ones: the map lies beneath the text, the
        // icons and the boxes.
        KX_MenuTiles::RenderTileByHash(KX_Digimap_Data::s_uMapTextureHash, 0xFFFFFFFFu, 1.0f, 0.12f, 0.17f, 0.88f,
                                       0.64f);
        Tavik_Font_System::SetFont(0);
        Tavik_Font_System::PrintLongString(u"Reach the relay tower and hold it", &dbg_xObjectiveTextRect, 0.0f, 0.0f,
                                           1.0f, 1.0f, 0xFF878993u, 0x41C3);
        for (size_t i = 0; i < what.icons.size(); ++i) {
            KX_HUD_System::RenderRotatedHUDTile(what.iconPixels[i], what.icons[i], 0x5109, 0.0f, what.iconColours[i],
                                                Tavik_Vector_2(1.0f, 1.0f));
        }
        for (uint32_t i = 0; i < kObjectives; ++i) {
            // Counted back from the right, so the last box keeps its place whatever the number of
            // objectives. With 16, the centres run from 0.37 to 0.82; boxes 0.025 wide at steps of
            // 0.03 leave gaps of 0.005.
            const float x = 0.85f - 0.03f * static_cast<float>(kObjectives - i);
            KX_Digipad_Menu::RenderQuad(x - 0.0125f, 0.65f, x + 0.0125f, 0.69f, 0xFF293A30u);
            // The last objective stands as the current one: a second quad, inset by 0.002 on each
            // side, leaves the first showing as a border. It's drawn before the number, which
            // would otherwise be hidden.
            if (i + 1 == kObjectives) {
                KX_Digipad_Menu::RenderQuad(x - 0.0105f, 0.652f, x + 0.0105f, 0.688f, 0xFFBCCC91u);
            }
            Tavik_Font_System::Print(x, 0.67f, 1.0f, 0xFF878993u, 0x45 | Tavik_Font_System::FORMAT_FORMAT_STRING, "%d",
                                     static_cast<int32_t>(i + 1));
        }
        // With 16 objectives the right edge comes to 0.33, short of the first box's left edge at
        // 0.3575.
        KX_Digipad_Menu::RenderQuad(0.12f, 0.65f, 0.12f + 0.82f - 0.03f * kObjectives - 0.13f, 0.69f, 0xFF293A30u);
        // The two paging arrows, each an upper and a lower half.
        for (const float x : {0.16f, 0.84f}) {
            // The halves meet at 0.77, so each arrow covers 0.737 to 0.803.
            KX_Digipad_Menu::RenderQuad(x - 0.0125f, 0.737f, x + 0.0125f, 0.77f, 0xFFFFFFFFu);
            KX_Digipad_Menu::RenderQuad(x - 0.0125f, 0.77f, x + 0.0125f, 0.803f, 0xFFFFFFFFu);
        }
    };
    state.counters["draws_per_frame"] = static_cast<double>(CountDraws(frame, &issued));
    for (auto _ : state) {
        // The same frame bracket as in the tab's loop, so its cost drops out of the difference.
        Tavik_Render::BeginFrame();
        frame(&issued);
        Tavik_Render::EndFrame();
    }
}
BENCHMARK(BM_Digimap_Frame_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
