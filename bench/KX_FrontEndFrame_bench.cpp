// One front-end frame as the menus make it: a list page of 20 options showing 10 rows (so its scroll bar
// is drawn), its frame, back button and help footer, with a message box up over it. One iteration is the
// menu system's update and render between the renderer's frame bracket, every quad going into the
// graphics stand-in's recorder (without the executor, as --headless-null runs it). The tiles the pages
// use and a small font are registered, so frames, bars and texts really draw.
//
// Counters: the draws one frame records, and the frame's share of the console's 1/30 s budget.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "console/boot.h"
#include "console/disc.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuElement_ScrollBar.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_StdMenu.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
constexpr uint32_t kOptions = 20;
constexpr uint32_t kRows = 10;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A device that points nowhere and presses nothing: the frame is drawn, not driven.
class IdleDevice : public Tavik_MenuInputDevice {
public:
    Tavik_Vector_2 GetCurrentVector(PressType /*type*/) override { return {}; }
    bool IsPrimaryKeyDepressed(PressType /*type*/) override { return false; }
    bool IsBackKeyDepressed(PressType /*type*/) override { return false; }
    bool Update() override { return true; }
};

// A font of one glyph page, ' ' to 'z', every glyph 10 pixels wide, on the white texture.
Tavik_Font* MakeFont(int32_t texture) {
    Tavik_Font* font = Tavik_Font::Create(1);
    if (font == nullptr) {
        return nullptr;
    }
    font->m_fHeight = 16.0f;
    font->SetNameFromFileName("bench.fnt");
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
        page.m_pxGlyphs[i].m_fU = static_cast<float>(i % 16) / 16.0f;
        page.m_pxGlyphs[i].m_fV = static_cast<float>(i / 16) / 16.0f;
        page.m_pxGlyphs[i].m_fAdvance = 10.0f;
    }
    return font;
}

// Every tile the list page, its scroll bar and the message box draw, on the white texture.
void AddTiles(int32_t texture) {
    const uint32_t hashes[] = {
        KX_MenuElement_Frame::kTileBand,          KX_MenuElement_Frame::kTileOuterCorner,
        KX_MenuElement_Frame::kTileSidePiece,     KX_MenuElement_Frame::kTileSideFill,
        KX_MenuElement_Frame::kTileSideOrnament,  KX_MenuElement_Frame::kTileSideCentre,
        KX_MenuElement_Frame::kTileInterior,      KX_MenuElement_InnerFrame::kTileCorner,
        KX_MenuElement_InnerFrame::kTileHorizontalEdge, KX_MenuElement_InnerFrame::kTileVerticalEdge,
        KX_MenuElement_ScrollBar::kTileEndCap,    KX_MenuElement_ScrollBar::kTileTrackEnd,
        KX_MenuElement_ScrollBar::kTileTrack,     KX_MenuElement_ScrollBar::kTileThumb,
        KX_StdMenu::kDecorativeTileHash,
    };
    for (uint32_t hash : hashes) {
        Tavik_TiledTextureInfo info;
        info.m_fRight = 1.0f;
        info.m_fBottom = 1.0f;
        info.m_fWidth = 64.0f;
        info.m_fHeight = 64.0f;
        Tavik_TiledTextureManagement::AddTile(hash, info);
        if (InternalTiledTextureInfo* tile = Tavik_TiledTextureManagement::GetTileInfoByHash(hash)) {
            tile->m_iTextureIndex = texture;
        }
    }
}

class FrontEnd {
public:
    FrontEnd() {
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
        AddTiles(white);
        Tavik_Font_System::Initialise();
        Tavik_Font_System::StoreFontDetails(MakeFont(white));
        KX_Menus::s_auFontHandles[0] = 0;

        Tavik_MenuInputDevice* const devices[] = {&device_};
        Tavik_MenuSystem::SetInputDevices(devices, 1);
        Tavik_MenuSystem::Initialise();

        options_.resize(kOptions);
        for (uint32_t i = 0; i < kOptions; ++i) {
            options_[i].m_pwszText = u"Option row";
            options_[i].m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
            options_[i].m_xAction.m_uParameter = i;
        }
        page_ = new KX_StdMenu(KX_MENUPAGE_LOAD_GAME, options_.data(), kOptions, -1, 0, kRows);
        Tavik_MenuSystem::AddCurrentLayer(page_);
        page_->SetSelectedItem(page_->GetRowButton(0), 0);
        KX_Menus::ShowMessageBox(page_, u"Saving, please wait", nullptr);
        // Let both pages come fully in.
        Tavik_Timers::s_fFrameTime = 0.25f;
        for (int i = 0; i < 12; ++i) {
            Tavik_MenuSystem::Update();
        }
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
    }

    ~FrontEnd() {
        const Tavik_MenuAction closeNow{.m_uType = TAVIK_MENUACTION_CLOSE_ALL_NOW};
        Tavik_MenuSystem::HandleMessage(&closeNow, nullptr);
        Tavik_MenuSystem::Update();
        delete page_;
        Tavik_MenuSystem::Shutdown();
        Tavik_MenuSystem::SetInputDevices(nullptr, 0);
        Tavik_Font_System::Shutdown();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_GX::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    bool Ready() const { return Tavik_MenuSystem::GetNumCurrentLayers() == 2; }

private:
    tools::ScratchDisc disc_;
    IdleDevice device_;
    std::vector<KX_MenuOption> options_;
    KX_StdMenu* page_ = nullptr;
};

void BM_FrontEndFrame_ListPageWithMessageBox(benchmark::State& state) {
    FrontEnd frontEnd;
    if (!frontEnd.Ready()) {
        state.SkipWithError("the list page and the message box did not both come up");
        return;
    }
    // One frame first, to count what it draws.
    console::gfx::ClearLog();
    Tavik_MenuSystem::Update();
    Tavik_Render::BeginFrame();
    Tavik_MenuSystem::Render();
    const size_t draws = console::gfx::GetLogged(console::gfx::Op::Draw).size();
    Tavik_Render::EndFrame();
    state.counters["draws_per_frame"] = static_cast<double>(draws);

    uint64_t frames = 0;
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        Tavik_Timers::s_fLocalUnscaledTime += 1.0f / 60.0f;
        Tavik_MenuSystem::Update();
        Tavik_Render::BeginFrame();
        Tavik_MenuSystem::Render();
        Tavik_Render::EndFrame();
        ++frames;
    }
    const double perFrame = (ProcessCpuSeconds() - start) / static_cast<double>(frames == 0 ? 1 : frames);
    state.counters["of_frame_budget"] = perFrame / kFrameBudgetSeconds;
}
BENCHMARK(BM_FrontEndFrame_ListPageWithMessageBox)->Unit(benchmark::kMicrosecond);

}  // namespace
