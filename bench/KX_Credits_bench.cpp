// One frame of the credits as the page makes it: the update (scroll and timers) and the drawing of the
// 47 records, each string measured for its height and laid out in its rectangle, every quad going into
// the graphics stand-in's recorder (without the executor, as --headless-null runs it). The reference
// prints the same strings at the same places, worked out once: the difference is the page's measuring.
//
// Counters: the draws one frame records.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/boot.h"
#include "console/disc.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_Menus.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/TplWriter.h"

namespace {

// The scroll position every measured frame starts from: the first records at the top of the screen.
constexpr int32_t kScrollOffset = 0;

// Every query answers zero or false whatever press type is asked for, so nothing reaches the page
// from this device and a frame's work doesn't depend on real input.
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
    // Both ends are inclusive, hence the + 1 in the count: ' ' is 32 and 'z' is 122, which makes
    // 91 glyphs.
    page.m_uFirstChar = u' ';
    page.m_uLastChar = u'z';
    page.m_uNumGlyphs = u'z' - u' ' + 1;
    page.m_iTextureIndex = texture;
    page.m_uTextureWidth = 256;
    page.m_uTextureHeight = 256;
    page.m_pxGlyphs = new Tavik_Font_Glyph[page.m_uNumGlyphs];
    for (uint32_t i = 0; i < page.m_uNumGlyphs; ++i) {
        page.m_pxGlyphs[i].m_uCharacter = static_cast<uint16_t>(u' ' + i);
        // The glyphs sit in a grid of 16 columns. For 'A', i is 65 - 32 = 33, so it lands in
        // column 1, row 2, with U 0.0625 and V 0.125.
        page.m_pxGlyphs[i].m_fU = static_cast<float>(i % 16) / 16.0f;
        page.m_pxGlyphs[i].m_fV = static_cast<float>(i / 16) / 16.0f;
        page.m_pxGlyphs[i].m_fAdvance = 10.0f;
    }
    return font;
}

// The graphics back end, a font, the language's text table and the credits page, active.
class Credits {
public:
    Credits() {
        console::os::SetReportSink([](const char*) {});
        // A copy, not a reference: headlessNull is forced on only while the graphics come up, and
        // the caller's options are put back after the empty frame below.
        const console::BootOptions saved = console::GetBootOptions();
        console::MutableBootOptions().headlessNull = true;
        disc_.WriteFile("graphics/white_pixel.tpl", tools::MakeWhitePixelTpl());
        disc_.WriteFile("misc/Credit.tvkBE", tools::FrontEndExtras::CreditFile(TAVIK_LANGUAGE_AMERICAN));
        // The language table gets a single entry, a dash; the credits' own text goes into the
        // separate file written above. Both files are written before the disc folder is set and
        // the readers start.
        tools::ChunkWriter writer;
        tools::TextFileWriter::LocalText(writer, 4, TAVIK_LANGUAGE_AMERICAN, {{0, u"-"}});
        writer.Terminator();
        disc_.WriteFile("misc/american.tvkBE",
                        tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain));
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Tavik_LocalisedText::Initialise("misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN);
        Tavik_Wii_StrapReminder::RestartForTests();
        Tavik_Texture_Management::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_GX_Screens::Install();
        Tavik_GX::Initialise();
        Tavik_GX::LoadRequiredTextures();
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
        console::MutableBootOptions() = saved;
        // Set after the graphics start-up, so it replaces whatever size that left. PlaceStrings
        // divides by this height, so it must be fixed before any string is placed.
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;

        Tavik_Font_System::Initialise();
        // MakeFont copies the white texture's index into its glyph page, so the required textures
        // must be loaded first. This is the only font stored after Initialise, and the menus and
        // the reference both use handle 0 for it.
        Tavik_Font_System::StoreFontDetails(MakeFont(Tavik_GX::s_iWhiteTextureIndex));
        KX_Menus::s_auFontHandles[0] = 0;
        KX_Menus::s_fFontScale = 1.0f;

        Tavik_MenuInputDevice* const devices[] = {&device_};
        Tavik_MenuSystem::SetInputDevices(devices, 1);
        Tavik_MenuSystem::Initialise();
        // Created last, when text, fonts, graphics and input are all up.
        page_ = new KX_Credits_Menu();
        page_->OnActivate();
    }

    // The page goes first, while the systems it was activated on are still running; these then
    // stop roughly in reverse order of their start. The members disc_ and device_ are destroyed
    // only after this body, so both outlast the shutdowns.
    ~Credits() {
        page_->OnDeactivate();
        delete page_;
        Tavik_MenuSystem::Shutdown();
        Tavik_MenuSystem::SetInputDevices(nullptr, 0);
        Tavik_Font_System::Shutdown();
        Tavik_GX::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_LocalisedText::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }
    Credits(const Credits&) = delete;
    Credits& operator=(const Credits&) = delete;

    // Both benchmarks ask this before drawing anything, so a missing text page ends in a reported
    // skip and not in a timing of a page without its strings.
    bool Ready() const {
        return Tavik_LocalisedText::GetPage(Tavik_GetHashID(KX_Credits_Menu::kTextPageName)) != nullptr;
    }
    KX_Credits_Menu& Page() { return *page_; }

private:
    tools::ScratchDisc disc_;
    IdleDevice device_;
    KX_Credits_Menu* page_ = nullptr;
};

// The offset is put back before each Update, so scrolling doesn't build up over the iterations and
// each measured frame starts at the same records.
void CreditsFrame(KX_Credits_Menu& page) {
    page.m_iScrollOffset = kScrollOffset;
    page.Update();
    Tavik_Render::BeginFrame();
    page.Render();
    Tavik_Render::EndFrame();
}

// The same strings at the places the page puts them, worked out once: the reference draws what the page
// draws without measuring anything.
struct PlacedString {
    // Borrowed from the localised text, so it's usable only while the Credits object that loaded
    // it lives; PlaceStrings clears and refills the list for each run.
    const char16_t* text;
    // The only rectangle edge that differs between strings; PrintFixed rebuilds the rest from
    // constants.
    float left;
    float x;
    float y;
    uint32_t format;
};
std::vector<PlacedString> g_axPlaced;

// Walks the records with y as a running fraction of the screen height, adding each measured
// height. If every measured height were 0.05, the first record's strings would land at 0.05 and
// 0.10, and the next record would begin from 0.15. Needs the font and the text page loaded.
void PlaceStrings() {
    static const uint32_t s_uPage = Tavik_GetHashID(KX_Credits_Menu::kTextPageName);
    g_axPlaced.clear();
    Tavik_Font_System::SetFont(0);
    // Pixels to a fraction of the height: an offset of 48 on a 480 high screen would start at 0.1.
    float y = static_cast<float>(kScrollOffset) / static_cast<float>(Tavik_Viewport::Height);
    for (const KX_CreditRecord& record : g_axCredits) {
        // Made anew for each record, so the indent applied to a kind 2 record doesn't carry over
        // to the next.
        Tavik_Bounding_Rectangle rect{0.4f, 0.0f, 0.9f, 1.0f};
        const uint32_t format = record.m_eKind == 0 ? 0x2185u : 0x2183u;
        const float x = record.m_eKind == 0 ? 0.5f : 0.0f;
        // A negative index means the record has no such string: nothing is placed and y doesn't
        // move.
        if (record.m_iFirstString >= 0) {
            const char16_t* const text = Tavik_LocalisedText::GetString(record.m_iFirstString, s_uPage);
            // The height of a blank is added only before a first string, so a record with just a
            // second string follows the previous one without a gap.
            y += Tavik_Font_System::GetHeightOfText(u" ", &rect, 1.0f, 1.0f, format);
            g_axPlaced.push_back({text, rect.m_fLeft, x, y, format});
            y += Tavik_Font_System::GetHeightOfText(text, &rect, 1.0f, 1.0f, format);
        }
        if (record.m_iSecondString >= 0) {
            const char16_t* const text = Tavik_LocalisedText::GetString(record.m_iSecondString, s_uPage);
            // The indent comes before both the placing and the measuring: the left edge moves from
            // 0.4 to 0.48, and the narrower rectangle may wrap the text onto more lines.
            if (record.m_eKind == 2) {
                rect.m_fLeft += 0.08f;
            }
            g_axPlaced.push_back({text, rect.m_fLeft, x, y, format});
            y += Tavik_Font_System::GetHeightOfText(text, &rect, 1.0f, 1.0f, format);
        }
    }
}

void PrintFixed() {
    Tavik_Font_System::SetFont(0);
    for (const PlacedString& placed : g_axPlaced) {
        const Tavik_Bounding_Rectangle rect{placed.left, 0.0f, 0.9f, 1.0f};
        Tavik_Font_System::PrintLongString(placed.text, &rect, placed.x, placed.y, 1.0f, 1.0f, 0xFFCCCCCCu,
                                           placed.format);
    }
}

// Has no counterpart to the page's Update, so the cost of scrolling and timers is part of the
// difference too, beside the measuring.
void FixedFrame() {
    Tavik_Render::BeginFrame();
    PrintFixed();
    Tavik_Render::EndFrame();
}

void BM_CreditsFrame(benchmark::State& state) {
    Credits credits;
    if (!credits.Ready()) {
        state.SkipWithError("the credits' text page did not load");
        return;
    }
    // The step that the page's Update sees in every frame; it's set back to zero after the loop so
    // that it doesn't leak into later benchmarks.
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    // One frame first, to count what it draws (the log is read before the frame ends).
    console::gfx::ClearLog();
    // CreditsFrame's steps are written out here because the count has to be read between Render
    // and EndFrame.
    credits.Page().m_iScrollOffset = kScrollOffset;
    credits.Page().Update();
    Tavik_Render::BeginFrame();
    credits.Page().Render();
    state.counters["draws_per_frame"] = static_cast<double>(console::gfx::GetLogged(console::gfx::Op::Draw).size());
    Tavik_Render::EndFrame();
    for (auto _ : state) {
        CreditsFrame(credits.Page());
    }
    Tavik_Timers::s_fGameTime = 0.0f;
}
BENCHMARK(BM_CreditsFrame)->Unit(benchmark::kMicrosecond);

void BM_CreditsFrame_Ref(benchmark::State& state) {
    Credits credits;
    if (!credits.Ready()) {
        state.SkipWithError("the credits' text page did not load");
        return;
    }
    // Runs once, outside the timed loop, and only after Ready, since it looks up strings on the
    // text page.
    PlaceStrings();
    console::gfx::ClearLog();
    Tavik_Render::BeginFrame();
    PrintFixed();
    state.counters["draws_per_frame"] = static_cast<double>(console::gfx::GetLogged(console::gfx::Op::Draw).size());
    Tavik_Render::EndFrame();
    for (auto _ : state) {
        FixedFrame();
    }
}
BENCHMARK(BM_CreditsFrame_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
