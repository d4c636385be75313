// Texts a player reads on the pages' frames, tabs, keys, boxes and rows, drawn as the game draws them: the
// demo disc's front-end tiles, menu font and languages, the pages opened as the game opens them, the picture
// made by the real renderer (its filtering, and in 16:9 the squash it gives every menu quad) and read back
// from the 640 x 480 frame, as the PNG frames of a run are. The front-end pages stand over a white menu
// world (the brightest it can show), the in-game pages over a white game darkened by the page behind them.
// Each text must stand out from what is drawn behind it by a luminance contrast of at least 3:1, and its
// capitals must stand at least 9 pixels tall; a text the page dims on purpose, in the grey of what cannot
// be chosen, must still stand out by 2:1 where every text of a page is read. The digipad's tabs' footers
// must also keep clear of its exit tab.
//
// What "behind it" is, is found by drawing the frame twice: once as it is, once with the menu font's
// texture swapped for a clear one, so that every glyph is gone and all else is drawn alike. The pixels that
// differ inside a text's glyph quads are its ink. Each ink pixel has a contrast between its colour with
// the text and without it (relative luminance as the web's accessibility guidelines define it); the text's
// contrast is the median over its strokes, the ink its glyphs cover at least half as fully as their
// fullest pixel, so that the soft edges of filtered glyphs do not count against it while a text that
// straddles two backgrounds is judged on both. A text the squash or a half pixel prints soft counts by its
// ink as drawn: its strokes are the pixels the filtering left them, not the colour it was asked for.
//
// The drawing, the read-back, the watch on the quads and the swapped font are the rendered-text support's
// (tests/engine/render/RenderedTextSupport.h), which the HUD's frame check uses too; that check judges each
// letter's ink against the pixels right around it, this one each text's strokes against what they cover.
//
// This test reads pixels; the page table test (KX_MenuPagesShown_test) reads the quads as the pages lay
// them out (places, overlaps, sizes), which is quicker and the same in either aspect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_ConsoleTextEntry.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_Digimap_Menu.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_Lobby_CharacterTab.h"
#include "game/menus/KX_Lobby_OptionsTab.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_PauseMenu.h"
#include "game/menus/KX_SP_LevelMenu.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_StdMenuBase.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "game/menus/KX_TabbedMenu.h"
#include "game/menus/KX_UpgradeMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/RenderedTextSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/DemoDigipadWriter.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/FrontEndPictureWriter.h"
#include "tools/lib/FrontEndTileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/TplWriter.h"

namespace {
namespace MenuTextContrast_test_scope {

namespace gfx = console::gfx;

using rendered_text::Contrast;
using rendered_text::Describe;
using rendered_text::kLeastContrast;
using rendered_text::kScreenHeight;
using rendered_text::kScreenWidth;
using rendered_text::Luminance;
using rendered_text::Picture;
// A rectangle in pixels.
using Box = rendered_text::Extent;

// The least height of a capital's ink, in pixels.
constexpr int kLeastCapitalHeight = 9;
// A pixel is ink when a channel moves by more than this as the text is taken away.
constexpr int kInkThreshold = 6;
// Glyphs further apart than this along a line belong to separate texts.
constexpr float kWordGap = 24.0f;
// The height of a band of the page frame, as a fraction of the screen.
constexpr float kBandHeight = 0.07f;
constexpr uint32_t kTitleRGB = 0xCCCCCCu;
constexpr uint32_t kFooterRGB = 0x878993u;

using Language = menus_test::DiscLanguage;
constexpr const auto& kLanguages = menus_test::kDiscLanguages;

// ---- Pictures --------------------------------------------------------------------------------------------

// A rectangle given in fractions of the screen, in pixels.
Box Fractions(float l, float t, float r, float b) {
    return {l * kScreenWidth, t * kScreenHeight, r * kScreenWidth, b * kScreenHeight};
}

// A box laid out in the pages' 640 x 480 units, where it lands on the screen in the aspect drawn: in 16:9
// the renderer squeezes every menu quad but a full-width one towards the middle.
Box OnScreen(const Box& box) {
    if (!Tavik_Camera::s_bIsWidescreen) {
        return box;
    }
    return {rendered_text::SqueezedX(box.left), box.top, rendered_text::SqueezedX(box.right), box.bottom};
}

// One glyph as drawn: its quad on the screen in pixels, its colour and the character it shows (0 when the
// quad shows part of one).
struct Glyph {
    Box box;
    uint32_t colour = 0;
    char16_t character = 0;
    float CentreX() const { return 0.5f * (box.left + box.right); }
    float CentreY() const { return 0.5f * (box.top + box.bottom); }
};

// While it lives, watches the menu font's glyphs as they are drawn (their drop shadows left out): records
// each one where the renderer puts it, or draws it without its fill so that only its drop shadow is left.
class FontGlyphWatch {
public:
    enum class Mode { Record, HideFills };
    FontGlyphWatch(const Tavik_Font* font, Mode mode)
        : m_pxFont(font), m_xObserving([this, mode](Tavik_Overlay_Quad& quad, bool fill) {
              // A glyph's fill is made clear here.
              if (!fill || !rendered_text::IsFontQuad(quad)) {
                  return;
              }
              if (mode == Mode::HideFills) {
                  quad.m_uColour &= 0x00FFFFFFu;
                  return;
              }
              m_axGlyphs.push_back(
                  {rendered_text::WhereDrawn(quad), quad.m_uColour, rendered_text::CharacterOf(m_pxFont, quad)});
          }) {}
    std::vector<Glyph> m_axGlyphs;

private:
    const Tavik_Font* m_pxFont;
    const rendered_text::Observing m_xObserving;
};

// A text the test reads: the glyphs centred in a box, of one colour (RGB) when one is given. A box may
// hold several texts on a line (a footer and a prompt): they are told apart by the gap between them.
struct Target {
    std::string name;
    Box box;
    uint32_t rgb = 0;
    bool anyColour = true;
};
Target Coloured(std::string name, const Box& box, uint32_t rgb) { return {std::move(name), box, rgb, false}; }

// One text found on the screen and how it reads: its contrast, and the height of its shortest capital's
// ink (0 when it shows no capital).
struct Reading {
    std::string name;
    Box box;
    size_t inkPixels = 0;
    double contrast = 1.0;
    int capitalHeight = 0;
    // Printed in the grey the pages give what cannot be chosen (a locked entry, a disabled row).
    bool dimmed = false;
    // The luminance of its ink as drawn: the middle one of its strokes.
    double ink = 0.0;
};

// The grey of what cannot be chosen: a locked encyclopaedia entry, a disabled row or value.
constexpr uint32_t kDimmedRGB = 0x888888u;
// A text dimmed on purpose is still read: by this much at least.
constexpr double kLeastDimmedContrast = 2.0;

// The characters of a text as the glyphs show them, for the reports ('?' for a glyph cut by its clip).
std::string Spelling(const std::vector<Glyph>& text) {
    std::string spelling;
    for (const Glyph& glyph : text) {
        spelling += glyph.character >= 0x20 && glyph.character < 0x7F ? static_cast<char>(glyph.character) : '?';
    }
    return spelling;
}

// The rows a glyph's strokes span on the screen.
int InkHeight(const Glyph& glyph, const Picture& with, const Picture& without);

// The height of the shortest plain capital of the text (A to Z), 0 when it has none.
int ShortestCapital(const std::vector<Glyph>& text, const Picture& with, const Picture& without) {
    int shortest = 0;
    for (const Glyph& glyph : text) {
        if (glyph.character >= u'A' && glyph.character <= u'Z') {
            const int height = InkHeight(glyph, with, without);
            shortest = shortest == 0 ? height : std::min(shortest, height);
        }
    }
    return shortest;
}

// The texts of the target as separate runs of glyphs: left to right along a line, a new text where the gap
// exceeds a few blanks or the line changes. The target's box is laid out in the pages' units; the glyphs
// are where the renderer put them.
std::vector<std::vector<Glyph>> TextsOf(const Target& target, const std::vector<Glyph>& glyphs) {
    const Box box = OnScreen(target.box);
    std::vector<Glyph> inside;
    for (const Glyph& glyph : glyphs) {
        // A blank has no ink to read.
        const bool blank = glyph.character == u' ' || glyph.character == u'\u00A0';
        if (!blank && box.Holds(glyph.CentreX(), glyph.CentreY()) &&
            (target.anyColour || (glyph.colour & 0xFFFFFFu) == target.rgb)) {
            inside.push_back(glyph);
        }
    }
    std::sort(inside.begin(), inside.end(), [](const Glyph& a, const Glyph& b) {
        return std::fabs(a.box.top - b.box.top) > 2.0f ? a.box.top < b.box.top : a.box.left < b.box.left;
    });
    std::vector<std::vector<Glyph>> texts;
    for (const Glyph& glyph : inside) {
        if (texts.empty() || std::fabs(glyph.box.top - texts.back().back().box.top) > 2.0f ||
            glyph.box.left - texts.back().back().box.right > kWordGap) {
            texts.emplace_back();
        }
        texts.back().push_back(glyph);
    }
    return texts;
}

// How much of the text's colour a pixel carries: 0 where the glyph left it as it was, the text's own alpha
// where the glyph covers it whole. Read on the channel where the text's colour is furthest from the
// background; a text of the background's very colour covers nothing.
double Coverage(const uint8_t* with, const uint8_t* without, uint32_t colour) {
    const int text[3] = {static_cast<int>((colour >> 16) & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                         static_cast<int>(colour & 0xFFu)};
    int channel = 0;
    for (int c = 1; c < 3; ++c) {
        if (std::abs(text[c] - without[c]) > std::abs(text[channel] - without[channel])) {
            channel = c;
        }
    }
    const int span = text[channel] - without[channel];
    if (span == 0) {
        return 0.0;
    }
    return std::clamp(static_cast<double>(with[channel] - without[channel]) / span, 0.0, 1.0);
}

int Moved(const uint8_t* a, const uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

int InkHeight(const Glyph& glyph, const Picture& with, const Picture& without) {
    const int x0 = std::max(0, static_cast<int>(std::floor(glyph.box.left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(glyph.box.top)));
    const int x1 = std::min(static_cast<int>(with.width), static_cast<int>(std::ceil(glyph.box.right)));
    const int y1 = std::min(static_cast<int>(with.height), static_cast<int>(std::ceil(glyph.box.bottom)));
    // The rows its strokes reach: where it moves a pixel at least a quarter as far as it moves any, so
    // that the faint rows filtering smears its edges onto do not count, while a stroke the filtering
    // spreads over two pixels does.
    int fullest = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            fullest = std::max(fullest, Moved(with.At(x, y), without.At(x, y)));
        }
    }
    if (fullest <= kInkThreshold) {
        return 0;
    }
    int first = -1;
    int last = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (4 * Moved(with.At(x, y), without.At(x, y)) >= fullest) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return last - first + 1;
}

Reading Read(const std::string& name, const std::vector<Glyph>& text, const Picture& with, const Picture& without) {
    Reading reading{name + " '" + Spelling(text) + "'", {}, 0, 1.0, ShortestCapital(text, with, without)};
    reading.dimmed = std::all_of(text.begin(), text.end(),
                                 [](const Glyph& glyph) { return (glyph.colour & 0xFFFFFFu) == kDimmedRGB; });
    struct Ink {
        double coverage;
        double contrast;
        double luminance;
    };
    std::vector<Ink> ink;
    std::vector<bool> seen(static_cast<size_t>(with.width) * with.height, false);
    for (const Glyph& glyph : text) {
        reading.box.Add(glyph.box);
        const int x0 = std::max(0, static_cast<int>(std::floor(glyph.box.left)));
        const int y0 = std::max(0, static_cast<int>(std::floor(glyph.box.top)));
        const int x1 = std::min(static_cast<int>(with.width), static_cast<int>(std::ceil(glyph.box.right)));
        const int y1 = std::min(static_cast<int>(with.height), static_cast<int>(std::ceil(glyph.box.bottom)));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const size_t at = static_cast<size_t>(y) * with.width + x;
                if (seen[at]) {
                    continue;
                }
                seen[at] = true;
                const uint8_t* a = with.At(x, y);
                const uint8_t* b = without.At(x, y);
                if (Moved(a, b) <= kInkThreshold) {
                    continue;
                }
                ink.push_back({Coverage(a, b, glyph.colour), Contrast(Luminance(a), Luminance(b)), Luminance(a)});
            }
        }
    }
    reading.inkPixels = ink.size();
    if (ink.empty()) {
        return reading;
    }
    // The strokes: the pixels the glyphs cover at least half as fully as they cover any.
    double fullest = 0.0;
    for (const Ink& pixel : ink) {
        fullest = std::max(fullest, pixel.coverage);
    }
    std::vector<double> strokes;
    std::vector<double> drawn;
    for (const Ink& pixel : ink) {
        if (pixel.coverage >= 0.5 * fullest) {
            strokes.push_back(pixel.contrast);
            drawn.push_back(pixel.luminance);
        }
    }
    std::sort(strokes.begin(), strokes.end());
    std::sort(drawn.begin(), drawn.end());
    reading.contrast = strokes[strokes.size() / 2];
    reading.ink = drawn[drawn.size() / 2];
    return reading;
}

// A text with a drop shadow and no plate stands on its shadow: the median colour of its strokes (the
// pixels its fill covers at least half as fully as any) against the median colour of its shadow where
// the fill leaves it bare (the pixels the shadow darkens at least half as much as any, so that its soft
// edges do not count against it, while a shadow smeared over pixels at half strength does).
Reading ReadOnShadow(const std::string& name, const std::vector<Glyph>& text, const Picture& with,
                     const Picture& shadowOnly, const Picture& without) {
    Reading reading{name + " '" + Spelling(text) + "'", {}, 0, 1.0, ShortestCapital(text, with, shadowOnly)};
    struct Ink {
        double coverage;
        double luminance;
    };
    std::vector<Ink> fill;
    struct Shade {
        double darkening;
        double luminance;
    };
    std::vector<Shade> shadow;
    std::vector<bool> seen(static_cast<size_t>(with.width) * with.height, false);
    const auto moved = Moved;
    for (const Glyph& glyph : text) {
        reading.box.Add(glyph.box);
        // The shadow lies a pixel or two right of and below the glyph.
        const int x0 = std::max(0, static_cast<int>(std::floor(glyph.box.left)));
        const int y0 = std::max(0, static_cast<int>(std::floor(glyph.box.top)));
        const int x1 = std::min(static_cast<int>(with.width), static_cast<int>(std::ceil(glyph.box.right)) + 2);
        const int y1 = std::min(static_cast<int>(with.height), static_cast<int>(std::ceil(glyph.box.bottom)) + 2);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const size_t at = static_cast<size_t>(y) * with.width + x;
                if (seen[at]) {
                    continue;
                }
                seen[at] = true;
                const uint8_t* const a = with.At(x, y);
                const uint8_t* const s = shadowOnly.At(x, y);
                const uint8_t* const b = without.At(x, y);
                if (moved(a, s) > kInkThreshold) {
                    fill.push_back({Coverage(a, s, glyph.colour), Luminance(a)});
                } else if (moved(s, b) > kInkThreshold) {
                    shadow.push_back({Luminance(b) - Luminance(s), Luminance(s)});
                }
            }
        }
    }
    reading.inkPixels = fill.size();
    if (fill.empty() || shadow.empty()) {
        return reading;
    }
    double fullest = 0.0;
    for (const Ink& pixel : fill) {
        fullest = std::max(fullest, pixel.coverage);
    }
    std::vector<double> strokes;
    for (const Ink& pixel : fill) {
        if (pixel.coverage >= 0.5 * fullest) {
            strokes.push_back(pixel.luminance);
        }
    }
    double darkest = 0.0;
    for (const Shade& pixel : shadow) {
        darkest = std::max(darkest, pixel.darkening);
    }
    std::vector<double> shade;
    for (const Shade& pixel : shadow) {
        if (pixel.darkening >= 0.5 * darkest) {
            shade.push_back(pixel.luminance);
        }
    }
    std::sort(strokes.begin(), strokes.end());
    std::sort(shade.begin(), shade.end());
    reading.contrast = Contrast(strokes[strokes.size() / 2], shade[shade.size() / 2]);
    return reading;
}

// ---- The pages' texts ------------------------------------------------------------------------------------

Tavik_MenuLayer* Top() { return Tavik_MenuSystem::GetLayer(0); }
KX_StdMenuBase* Page(int32_t id) { return dynamic_cast<KX_StdMenuBase*>(KX_Menus::GetPage(id)); }
KX_TabbedMenu* TabbedPage(int32_t id) { return dynamic_cast<KX_TabbedMenu*>(KX_Menus::GetPage(id)); }

// The page's frame edges in screen fractions.
struct Edges {
    float left, top, right, bottom;
};
bool FrameEdges(const KX_StdMenuBase* page, Edges& edges) {
    KX_MenuElement_Frame* const frame = page != nullptr ? page->GetFrame() : nullptr;
    if (frame == nullptr) {
        return false;
    }
    const Tavik_Vector_2 centre = *frame->GetCentrePos();
    const Tavik_Vector_2 extent = frame->GetExtent();
    edges = {centre.x - 0.5f * extent.x, centre.y - 0.5f * extent.y, centre.x + 0.5f * extent.x,
             centre.y + 0.5f * extent.y};
    return true;
}

// An element's box in pixels, from its centre and size in screen fractions, grown by a margin.
Box Around(const Tavik_Vector_2& centre, const Tavik_Vector_2& size, float margin) {
    return Fractions(centre.x - 0.5f * size.x - margin, centre.y - 0.5f * size.y - margin,
                          centre.x + 0.5f * size.x + margin, centre.y + 0.5f * size.y + margin);
}

bool HasText(const Tavik_MenuElement_Text& element) {
    return element.m_pText != nullptr && (element.m_eTextKind == Tavik_MenuElement_Text::TEXT_LONG
                                              ? *static_cast<const char16_t*>(element.m_pText) != 0
                                              : *static_cast<const char*>(element.m_pText) != 0);
}

// The page's title, wherever it stands, and the footers printed on the frame's bottom band: whatever is
// printed in the footers' colour across the band's width, the frame's side pieces included.
void AddPageTexts(KX_StdMenuBase* page, const std::string& pageName, std::vector<Target>& targets) {
    Edges edges{};
    if (!FrameEdges(page, edges)) {
        ADD_FAILURE() << pageName << " has no frame";
        return;
    }
    if (HasText(page->m_xTitle)) {
        targets.push_back(Coloured(pageName + ": title",
                                   Around(*page->m_xTitle.GetCentrePos(), page->m_xTitle.GetExtent(), 0.01f),
                                   kTitleRGB));
    }
    const Box bottom =
        Fractions(edges.left - 0.05f, edges.bottom - kBandHeight, edges.right + 0.05f, edges.bottom);
    targets.push_back(Coloured(pageName + ": footer on the bottom band", bottom, kFooterRGB));
}

// The labels of the page's extra buttons (a tabbed page's Back and Start).
void AddExtraButtons(const KX_StdMenuBase* page, const std::string& pageName, std::vector<Target>& targets) {
    for (uint32_t index = 0; index < page->GetNumExtraButtons(); ++index) {
        KX_StdMenuElement_TextButton& button = page->m_paxExtraButtons[index];
        targets.push_back({pageName + ": button " + std::to_string(index),
                           Around(*button.GetCentrePos(), button.GetExtent(), 0.01f)});
    }
}

// Each tab of a strip where the pointer finds it: from the strip's origin over the widths of the tabs
// before it, as tall as the strip. The strip measures its tabs as it is drawn.
std::vector<Box> TabBoxes(const KX_TabbedMenu& page) {
    std::vector<Box> boxes;
    float x = page.m_xTabStripOrigin.x;
    for (uint32_t tab = 0; tab < page.m_uNumTabs; ++tab) {
        const float width = page.GetTabWidth(tab);
        boxes.push_back(Fractions(x, page.m_xTabStripOrigin.y, x + width,
                                       page.m_xTabStripOrigin.y + page.m_fTabHeight));
        x += width;
    }
    return boxes;
}

struct Aspect {
    const char* name;
    bool widescreen;
};
constexpr Aspect kAspects[] = {{"4:3", false}, {"16:9", true}};

// A row of a list: its label and its value, across the page at the row's height.
Target RowTexts(const std::string& name, KX_StdMenuElement_TextButton& row) {
    const float centre = row.GetCentrePos()->y;
    const float half = 0.5f * row.GetExtent().y + 0.005f;
    return {name, Fractions(0.0f, centre - half, 1.0f, centre + half)};
}

// ---- The fixture -----------------------------------------------------------------------------------------

tools::ScratchDisc* g_pxDisc = nullptr;

class MenuTextContrast : public menus_test::MenusTest {
public:
    static void SetUpTestSuite() {
        g_pxDisc = new tools::ScratchDisc();
        tools::WriteDemoTextFiles(g_pxDisc->Path());
        ASSERT_TRUE(tools::WriteFrontEndTiles(g_pxDisc->Path()));
        ASSERT_TRUE(tools::DemoDigipadWriter::Write(g_pxDisc->Path()));
        ASSERT_TRUE(tools::FrontEndExtras::Write(g_pxDisc->Path(), tools::FrontEndExtras::Videos::LeftOut));
        ASSERT_TRUE(tools::WriteFrontEndPictures(g_pxDisc->Path()));
        g_pxDisc->WriteFile("graphics/white_pixel.tpl", tools::MakeWhitePixelTpl());
    }
    static void TearDownTestSuite() {
        delete g_pxDisc;
        g_pxDisc = nullptr;
    }

protected:
    void SetUp() override {
        if (!gfx::StartExecutor()) {
            GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
        }
        MenusTest::SetUp();
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(g_pxDisc->Path());
        Tavik_FileAccess::Initialise();
        ASSERT_TRUE(StartBackEndForTests());
        Tavik_GX::LoadRequiredTextures();
        // The start-up's tile files: the front end's tiles and the digipad's.
        Tavik_TiledTextureManagement::Initialise();
        Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
        // The menu font, as the front end loads it.
        m_pfnSavedCorruptCallback = Tavik_Wii_NAND::s_pfnNANDCorruptCallback;
        m_fSavedPixelSpacing = Tavik_Font_System::s_fPixelSpacing;
        m_iSavedFontHandle = KX_Menus::s_auFontHandles[KX_FONT_MAIN];
        m_fSavedFontScale = KX_Menus::s_fFontScale;
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::Initialise();
        ASSERT_TRUE(KX_Menus::Initialise());
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        const Tavik_Font* const font = Tavik_Font_System::GetCurrentFont();
        ASSERT_NE(font, nullptr);
        m_pxFont = font;
        m_bSavedWidescreen = Tavik_Camera::s_bIsWidescreen;
        m_uSavedPauser = KX_Game_Core::s_uPauser;
        m_bSavedCheckpointAtStart = KX_LoadAndSave::s_bCheckPointIsLevelStart;
        m_bSavedNetworkServer = Tavik_Network::s_bServer;
        m_bSavedIsServer = KX_Settings::s_bIsServer;
        KX_WarningMenu::s_bActive = false;
        KX_Settings::SetPlayerProfile(new KX_PlayerProfile(0, false), 0);
    }
    void TearDown() override {
        if (IsSkipped()) {
            return;
        }
        menu_test::CloseEverything();
        Frames(2);
        if (m_bWorld) {
            KX_ClientActor_Player::DeleteAll();
            actor_world::StopEntityWorld();
            KX_Upgradeable_Object::Initialise();
        }
        KX_Lobby::Platform_GetLobby()->Shutdown();
        KX_LobbyMenu::s_xFlags = 0;
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        Tavik_Network::s_bServer = m_bSavedNetworkServer;
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        delete m_pxSecondRemote;
        m_pxSecondRemote = nullptr;
        KX_Game_Core::s_uPauser = m_uSavedPauser;
        Tavik_Camera::s_bIsWidescreen = m_bSavedWidescreen;
        KX_LoadAndSave::s_bCheckPointIsLevelStart = m_bSavedCheckpointAtStart;
        KX_WarningMenu::s_bActive = false;
        KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_FRONTEND;
        MenusTest::TearDown();
        Tavik_Network::Shutdown();
        Tavik_Wii_NAND::s_pfnNANDCorruptCallback = m_pfnSavedCorruptCallback;
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::s_fPixelSpacing = m_fSavedPixelSpacing;
        KX_Menus::s_auFontHandles[KX_FONT_MAIN] = m_iSavedFontHandle;
        KX_Menus::s_fFontScale = m_fSavedFontScale;
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_GX::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        gfx::FinishExecutor();
        gfx::ResetHardware();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

public:
    using MenusTest::Frames;
    using MenusTest::FramesUntil;
    using MenusTest::ResetDriver;
    using MenusTest::SetRemote;
    using MenusTest::Settle;
    using MenusTest::TopPage;

    // Every page closed and the page groups let go: the pages of the next language are made anew, as
    // the game makes them after its start-up has loaded that language.
    static void CloseAllPages() {
        menu_test::CloseEverything();
        Frames(2);
        KX_Menus::RequestMenuGroups(0);
    }


    // The first row of an encyclopaedia list tab chosen, as its list box sends the row's action from the top
    // page (what the action answers is no matter); true once the page it opens is in.
    template <typename ListTab>
    static bool ChooseFirstRow(int32_t listTabId, int32_t shownId) {
        const auto* const tab = dynamic_cast<ListTab*>(KX_Menus::GetPage(listTabId));
        const KX_MenuElement_ListBox* const list = tab != nullptr ? tab->m_pxListBox : nullptr;
        KX_List_Item* const item = list != nullptr ? list->GetItem(0) : nullptr;
        if (item == nullptr) {
            return false;
        }
        Tavik_MenuSystem::HandleMessage(&item->m_xAction, Top());
        return Settle(shownId);
    }
    static bool FrontEndPage(int32_t pageId, int32_t shownId) {
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        KX_Menus::LoadPage(pageId);
        return Settle(shownId);
    }
    static bool InGame() {
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
        KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
        KX_Game_Core::s_uPauser = 999;
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
        // As the game core opens its pages over play: the dark background first.
        return KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    }
    // The lobby of a split-screen game this console hosts for two players, opened as the root page.
    bool Lobby() {
        KX_Settings::s_bIsServer = true;
        Tavik_Network::s_bServer = true;
        KX_LobbyMenu::s_xFlags = 0;
        KX_Lobby::Platform_GetLobby()->Shutdown();
        m_pxSecondRemote = new Tavik_Wii_Controller(1);
        m_pxSecondRemote->m_uStatus = Tavik_Wii_Controller::STATUS_CONNECTED | Tavik_Wii_Controller::STATUS_NUNCHUK;
        KX_Settings::SetNumberOfLocalPlayers(2);
        KX_Settings::s_eGameType = 1;
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        KX_Menus::LoadPage(KX_MENUPAGE_LOBBY);
        return Settle(KX_MENUPAGE_LOBBY_MAIN_TAB);
    }

    // The action of the top list page's option, as its button sends it.
    static bool ChooseOption(uint32_t option) {
        auto* const page = dynamic_cast<KX_StdMenu*>(Top());
        return page != nullptr && option < page->m_uNumOptions &&
               Tavik_MenuSystem::HandleMessage(&page->m_paxOptions[option].m_xAction, page);
    }
    // A page over play, as the game core opens it over the dark background.
    static bool OverPlay(int32_t pageId) {
        if (!InGame()) {
            return false;
        }
        KX_Menus::LoadPage(pageId);
        return Settle(pageId);
    }
    // Local player 0 some levels into the campaign: his inventory chip installed, salvage to spend, a few
    // rounds held, the rifle's rounds, frag grenades and health packs to make and the first upgrades on
    // offer; the rest still locked.
    KX_Player_Dazidi* PlayerWithInventory() {
        if (!m_bWorld) {
            actor_world::StartEntityWorld();
            m_bWorld = true;
        }
        KX_ClientActor_Player* player = KX_ClientActor_Player::GetPlayerByIndex(0);
        if (player == nullptr) {
            player = KX_ClientActor_Player::Create(0, 0);
        }
        if (player == nullptr || player->GetInventory() == nullptr) {
            return nullptr;
        }
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DAZIDI, 1, 0, player->GetGUID());
        KX_Player_Dazidi* const inventory = player->GetInventory();
        inventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
        inventory->m_uSalvage = 2450;
        for (const uint32_t item :
             {KX_Player_Dazidi::INV_DODEZA_AMMO, KX_Player_Dazidi::INV_FRAG_GRENADE, KX_Player_Dazidi::INV_MEDIPAK}) {
            inventory->SetAvailableForManufacture(item, true);
        }
        inventory->m_auItemCounts[KX_Player_Dazidi::INV_DODEZA_AMMO] = 60;
        for (uint32_t record = 0; record < 3; ++record) {
            inventory->SetAvailableForManufacture(static_cast<uint32_t>(g_axUpgradeData[record].m_eItem), true);
        }
        return inventory;
    }
    // The digipad brought up over play and shown on one of its tabs.
    static bool DigipadOn(uint32_t tab) {
        KX_Menus::LoadPage(KX_MENUPAGE_DIGIPAD);
        auto* const digipad = dynamic_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
        if (digipad == nullptr || !FramesUntil([] {
                const int32_t top = TopPage();
                return top >= KX_MENUPAGE_MANUFACTURE && top <= KX_MENUPAGE_DIGIMAP &&
                       Top()->m_ePhase == TAVIK_MENULAYER_ACTIVE;
            })) {
            return false;
        }
        digipad->JumpToTab(tab);
        return Settle(digipad->m_paeTabPageIDs[tab]);
    }
    // The digipad over play on one of its tabs, for the player above, as he opens it.
    bool Digipad(uint32_t tab) {
        if (PlayerWithInventory() == nullptr || !InGame() || !DigipadOn(tab)) {
            return false;
        }
        // On the manufacture and upgrade tabs the pointer rests on the first cell, whose item the tab
        // describes below the cells.
        if (tab == KX_Digipad_Menu::TAB_MANUFACTURE) {
            return Point(static_cast<KX_ManufactureMenu*>(Top())->m_apxCells[0]);
        }
        if (tab == KX_Digipad_Menu::TAB_UPGRADES) {
            return Point(static_cast<KX_UpgradeMenu*>(Top())->m_apxCellElements[0]);
        }
        return true;
    }
    // The game flow joins this console's players to the game it hosts, each under his profile's name,
    // with counters of three figures.
    static bool LobbyPlayers() {
        for (uint32_t player = 0; player < KX_Settings::s_uNumberOfLocalPlayers; ++player) {
            const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(player);
            KX_PlayerInfo* const record = KX_MP_Scoring::Server_AddPlayer(
                Tavik_Network::GetClientID() + player, profile != nullptr ? profile->GetName() : u"", nullptr);
            if (record == nullptr) {
                return false;
            }
            record->m_uKills = 128;
            record->m_uDeaths = 104;
        }
        Frames(1);
        return true;
    }
    // The on-screen keyboard, as a text-entry option opens it over the buffer; null when it did not come up.
    static KX_ConsoleTextEntry* Keyboard(char16_t* buffer, uint32_t capacity) {
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        auto* const keyboard = static_cast<KX_ConsoleTextEntry*>(KX_Menus::GetPage(KX_MENUPAGE_TEXT_ENTRY));
        if (keyboard == nullptr) {
            return nullptr;
        }
        keyboard->SetTitle(KX_ConsoleTextEntry::kDefaultTitleString);
        keyboard->SetReturnData(nullptr, nullptr);
        keyboard->SetBuffer(buffer, capacity);
        KX_Menus::LoadPage(KX_MENUPAGE_TEXT_ENTRY);
        return Settle(KX_MENUPAGE_TEXT_ENTRY) ? keyboard : nullptr;
    }
    // The lobby's tab that shows the page, made the current one.
    static bool LobbyTabOf(int32_t pageId) {
        KX_TabbedMenu* const lobby = TabbedPage(KX_MENUPAGE_LOBBY);
        for (uint32_t tab = 0; lobby != nullptr && tab < lobby->m_uNumTabs; ++tab) {
            if (lobby->m_paeTabPageIDs[tab] == pageId) {
                return LobbyTab(tab);
            }
        }
        return false;
    }
    static bool LobbyTab(uint32_t tab) {
        KX_TabbedMenu* const lobby = TabbedPage(KX_MENUPAGE_LOBBY);
        if (lobby == nullptr || tab >= lobby->m_uNumTabs) {
            return false;
        }
        lobby->JumpToTab(tab);
        return Settle(lobby->m_paeTabPageIDs[tab]);
    }
    // A page over play in a split-screen game this console hosts for two players.
    bool MultiplayerOverPlay(int32_t pageId) {
        KX_Settings::s_bIsServer = true;
        Tavik_Network::s_bServer = true;
        m_pxSecondRemote = new Tavik_Wii_Controller(1);
        m_pxSecondRemote->m_uStatus = Tavik_Wii_Controller::STATUS_CONNECTED | Tavik_Wii_Controller::STATUS_NUNCHUK;
        KX_Settings::SetNumberOfLocalPlayers(2);
        KX_Settings::s_eGameType = 1;
        return LobbyPlayers() && OverPlay(pageId);
    }
    // After a page: no player in play (his profile goes with the page's), one player with his remote out of
    // any multiplayer game, the driver as it starts.
    void ResetAfterPage() {
        if (m_bWorld) {
            KX_ClientActor_Player::DeleteAll();
        }
        KX_Lobby::Platform_GetLobby()->Shutdown();
        KX_MP_Scoring::Shutdown();
        delete m_pxSecondRemote;
        m_pxSecondRemote = nullptr;
        KX_Settings::SetNumberOfLocalPlayers(1);
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        Tavik_Network::s_bServer = m_bSavedNetworkServer;
        SetRemote(true, true);
        ResetDriver();
    }

    // The element under the player's pointer on the top page.
    static bool Point(Tavik_MenuElement* element) {
        auto* const page = dynamic_cast<KX_StdMenuBase*>(Top());
        if (page == nullptr || element == nullptr) {
            return false;
        }
        page->SetSelectedItem(element, 0);
        Frames(1);
        return true;
    }

    // The frame as the game draws it over its background: the white menu world in the front end, a white
    // game in play (which the page behind darkens). Without text, the menu font draws nothing.
    Picture Draw(bool withText, std::vector<Glyph>* glyphs, bool withoutFills = false) {
        std::unique_ptr<rendered_text::SwappedTextures> clear;
        if (!withText) {
            const std::vector<int32_t> textures = rendered_text::FontTextures();
            clear = std::make_unique<rendered_text::SwappedTextures>(
                std::set<int32_t>(textures.begin(), textures.end()), nullptr);
        }
        std::unique_ptr<FontGlyphWatch> watch;
        if (glyphs != nullptr) {
            watch = std::make_unique<FontGlyphWatch>(m_pxFont, FontGlyphWatch::Mode::Record);
        } else if (withoutFills) {
            watch = std::make_unique<FontGlyphWatch>(m_pxFont, FontGlyphWatch::Mode::HideFills);
        }
        Picture picture = rendered_text::DrawFrame(0xFFFFFFu, [] { KX_Menus::Render(); });
        if (glyphs != nullptr) {
            *glyphs = watch->m_axGlyphs;
        }
        EXPECT_EQ(picture.width, static_cast<uint32_t>(kScreenWidth));
        EXPECT_EQ(picture.height, static_cast<uint32_t>(kScreenHeight));
        return picture;
    }

    // The glyphs the layer prints, drawn on its own.
    std::vector<Glyph> GlyphsOf(Tavik_MenuLayer* layer) {
        FontGlyphWatch watch(m_pxFont, FontGlyphWatch::Mode::Record);
        const bool squeezed = Tavik_Render::s_bRenderForWidescreen;
        Tavik_Render::s_bRenderForWidescreen = Tavik_Camera::s_bIsWidescreen;
        rendered_text::DrawFrame(0xFFFFFFu, [layer] { layer->Render(); });
        Tavik_Render::s_bRenderForWidescreen = squeezed;
        return watch.m_axGlyphs;
    }

    // Draws the frame and reads every text of every target (of the one layer's texts, when one is given); a
    // target without any text fails.
    std::vector<Reading> ReadTexts(const std::vector<Target>& targets, Tavik_MenuLayer* only = nullptr) {
        std::vector<Reading> readings;
        for (std::vector<Reading>& texts : ReadEachTarget(targets, only)) {
            readings.insert(readings.end(), texts.begin(), texts.end());
        }
        return readings;
    }
    // As ReadTexts, the texts of each target apart (left to right along its lines).
    std::vector<std::vector<Reading>> ReadEachTarget(const std::vector<Target>& targets,
                                                     Tavik_MenuLayer* only = nullptr) {
        std::vector<Glyph> glyphs;
        const Picture with = Draw(true, &glyphs);
        const Picture without = Draw(false, nullptr);
        if (only != nullptr) {
            const std::vector<Glyph> own = GlyphsOf(only);
            std::erase_if(glyphs, [&own](const Glyph& glyph) {
                return std::none_of(own.begin(), own.end(), [&glyph](const Glyph& mine) {
                    return mine.character == glyph.character && mine.colour == glyph.colour &&
                           std::fabs(mine.box.left - glyph.box.left) < 0.01f &&
                           std::fabs(mine.box.top - glyph.box.top) < 0.01f;
                });
            });
        }
        std::vector<std::vector<Reading>> readings;
        if (with.width != static_cast<uint32_t>(kScreenWidth) || without.width != with.width) {
            return readings;
        }
        for (const Target& target : targets) {
            const std::vector<std::vector<Glyph>> texts = TextsOf(target, glyphs);
            EXPECT_FALSE(texts.empty()) << target.name << ": nothing printed in " << Describe(target.box);
            readings.emplace_back();
            for (const std::vector<Glyph>& text : texts) {
                readings.back().push_back(Read(target.name, text, with, without));
            }
        }
        return readings;
    }
    // As ReadTexts, for texts that stand on their own drop shadows.
    std::vector<Reading> ReadShadowedTexts(const std::vector<Target>& targets) {
        std::vector<Glyph> glyphs;
        const Picture with = Draw(true, &glyphs);
        const Picture shadowOnly = Draw(true, nullptr, true);
        const Picture without = Draw(false, nullptr);
        std::vector<Reading> readings;
        if (with.width != static_cast<uint32_t>(kScreenWidth) || without.width != with.width ||
            shadowOnly.width != with.width) {
            return readings;
        }
        for (const Target& target : targets) {
            const std::vector<std::vector<Glyph>> texts = TextsOf(target, glyphs);
            EXPECT_FALSE(texts.empty()) << target.name << ": nothing printed in " << Describe(target.box);
            for (const std::vector<Glyph>& text : texts) {
                readings.push_back(ReadOnShadow(target.name, text, with, shadowOnly, without));
            }
        }
        return readings;
    }
    // Every reading holds 3:1 (a text dimmed on purpose, kLeastDimmedContrast, when it is let off).
    static void ExpectReadable(const std::vector<Reading>& readings, bool dimmedLetOff = false) {
        for (const Reading& reading : readings) {
            EXPECT_GT(reading.inkPixels, 0u) << reading.name << " at " << Describe(reading.box) << " is not seen";
            EXPECT_GE(reading.contrast, reading.dimmed && dimmedLetOff ? kLeastDimmedContrast : kLeastContrast)
                << reading.name << " at " << Describe(reading.box) << " stands out by only " << reading.contrast
                << ":1";
            if (reading.capitalHeight > 0) {
                EXPECT_GE(reading.capitalHeight, kLeastCapitalHeight)
                    << reading.name << " at " << Describe(reading.box) << " has capitals only "
                    << reading.capitalHeight << " px tall";
            }
        }
    }

    // The case in each language, each in 4:3 and in 16:9.
    template <typename Case>
    void InEachLanguageAndAspect(Case&& check) {
        for (const Language& language : kLanguages) {
            LoadLanguage(language);
            for (const Aspect& aspect : kAspects) {
                SCOPED_TRACE(testing::Message() << language.name << ", " << aspect.name);
                Tavik_Camera::s_bIsWidescreen = aspect.widescreen;
                check(language);
            }
        }
    }

    // Every row's label and value, with the texts the page prints besides: as the page opened, then with
    // the focus on its last row (lit, pulsing and a little larger).
    void ExpectRowsRead(KX_StdMenuBase* page, const std::vector<KX_StdMenuElement_TextButton*>& rows,
                        const std::string& pageName, const std::vector<Target>& others) {
        ASSERT_FALSE(rows.empty()) << pageName << " shows no row";
        for (const bool lastInFocus : {false, true}) {
            SCOPED_TRACE(lastInFocus ? "the last row in focus" : "as opened");
            if (lastInFocus) {
                page->SetSelectedItem(rows.back(), 0);
                Frames(1);
            }
            std::vector<Target> targets = others;
            for (size_t row = 0; row < rows.size(); ++row) {
                ASSERT_NE(rows[row], nullptr) << pageName << ": row " << row;
                // A blank row spaces the groups of a list.
                if (HasText(*rows[row])) {
                    targets.push_back(RowTexts(pageName + ": row " + std::to_string(row), *rows[row]));
                }
            }
            ExpectReadable(ReadTexts(targets));
        }
    }

    // Every tab's title on the strip as it stands (the current tab lit, the others dim), then each tab but
    // the current one again with the pointer on it.
    void ExpectTabTitlesRead(KX_TabbedMenu* page, const std::string& pageName) {
        ASSERT_NE(page, nullptr) << pageName;
        page->m_iHoveredTab = -1;
        Draw(false, nullptr);  // measures the tabs
        const std::vector<Box> boxes = TabBoxes(*page);
        ASSERT_FALSE(boxes.empty()) << pageName << " shows no tab";
        std::vector<Target> targets;
        for (uint32_t tab = 0; tab < boxes.size(); ++tab) {
            const bool current = static_cast<int32_t>(tab) == page->m_iCurrentTab;
            targets.push_back({pageName + ": tab " + std::to_string(tab) + (current ? ", the current one" : ""),
                               boxes[tab]});
        }
        ExpectReadable(ReadTexts(targets));
        for (uint32_t tab = 0; tab < boxes.size(); ++tab) {
            if (static_cast<int32_t>(tab) == page->m_iCurrentTab) {
                continue;
            }
            page->m_iHoveredTab = static_cast<int32_t>(tab);
            const std::string name = pageName + ": tab " + std::to_string(tab) + " under the pointer";
            ExpectReadable(ReadTexts({{name, boxes[tab]}}));
        }
        page->m_iHoveredTab = -1;
    }

    // Each tab of the page made the current one in turn, as the pointer or the plus button asks for it,
    // and every title read in each state.
    void ExpectEveryTabsTitlesRead(KX_TabbedMenu* page, const std::string& pageName) {
        ASSERT_NE(page, nullptr) << pageName;
        for (uint32_t tab = 0; tab < page->m_uNumTabs; ++tab) {
            SCOPED_TRACE(testing::Message() << pageName << " on its tab " << tab);
            page->JumpToTab(tab);
            ASSERT_TRUE(Settle(page->m_paeTabPageIDs[tab]));
            ASSERT_EQ(page->m_iCurrentTab, static_cast<int32_t>(tab));
            ExpectTabTitlesRead(page, pageName);
        }
    }

    const Tavik_Font* m_pxFont = nullptr;
    bool m_bWorld = false;  // the entity world that local player 0 lives in is up
    Tavik_Wii_Controller* m_pxSecondRemote = nullptr;
    bool m_bSavedWidescreen = false;
    void (*m_pfnSavedCorruptCallback)(int32_t) = nullptr;
    float m_fSavedPixelSpacing = 0.0f;
    int32_t m_iSavedFontHandle = 0;
    float m_fSavedFontScale = 1.0f;
    decltype(KX_Game_Core::s_uPauser) m_uSavedPauser{};
    bool m_bSavedCheckpointAtStart = true;
    bool m_bSavedNetworkServer = false;
    bool m_bSavedIsServer = false;
};

// ---- The front end over the white menu world ------------------------------------------------------------

struct FrontEndCase {
    const char* name;
    int32_t page;
    int32_t shown;  // the top page once it is in: a tabbed page shows its first tab over itself
};

// The settings, profile and cheat pages: a title on the top band, "A: select" on the bottom band.
constexpr FrontEndCase kBandPages[] = {
    {"Options", KX_MENUPAGE_OPTIONS, KX_MENUPAGE_OPTIONS},
    {"Audio", KX_MENUPAGE_AUDIO, KX_MENUPAGE_AUDIO},
    {"Video", KX_MENUPAGE_VIDEO_SETTINGS, KX_MENUPAGE_VIDEO_SETTINGS},
    {"Profiles", KX_MENUPAGE_PROFILES, KX_MENUPAGE_PROFILES},
    {"Profile list", KX_MENUPAGE_PROFILE, KX_MENUPAGE_PROFILE},
    {"Cheats", KX_MENUPAGE_CHEATS, KX_MENUPAGE_CHEATS},
    {"Encyclopaedia", KX_MENUPAGE_PEDIA_SECTIONS, KX_MENUPAGE_PEDIA_SECTIONS_TAB},
};

TEST_F(MenuTextContrast, TitlesFootersAndBackLabelsOfTheFrontEndPagesReadOverTheWhiteMenuWorld) {
    for (bool& cheat : KX_Settings::GetPlayerProfile(0)->m_abCheatAvailable) {
        cheat = true;
    }
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        for (const FrontEndCase& row : kBandPages) {
            SCOPED_TRACE(row.name);
            ASSERT_TRUE(FrontEndPage(row.page, row.shown));
            std::vector<Target> targets;
            AddPageTexts(Page(row.page), row.name, targets);
            AddExtraButtons(Page(row.shown), row.name, targets);
            ExpectReadable(ReadTexts(targets));
            CloseAllPages();
        }
    });
}

// ---- The settings lists' rows and the lobby's character and game options tabs -----------------------------

// The settings lists under the options page: a label and a value on each row, the value in the value
// column (on and off, a percentage, a choice), the heading of a group greyed.
constexpr FrontEndCase kSettingsLists[] = {
    {"Audio", KX_MENUPAGE_AUDIO, KX_MENUPAGE_AUDIO},
    {"Video", KX_MENUPAGE_VIDEO_SETTINGS, KX_MENUPAGE_VIDEO_SETTINGS},
    {"Controls", KX_MENUPAGE_PLAYER_SETTINGS, KX_MENUPAGE_PLAYER_SETTINGS},
};

TEST_F(MenuTextContrast, TheSettingsListsLabelsAndValuesRead) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        for (const FrontEndCase& list : kSettingsLists) {
            SCOPED_TRACE(list.name);
            ASSERT_TRUE(FrontEndPage(list.page, list.shown));
            auto* const page = dynamic_cast<KX_StdMenu*>(KX_Menus::GetPage(list.page));
            ASSERT_NE(page, nullptr);
            std::vector<KX_StdMenuElement_TextButton*> rows;
            for (uint32_t row = 0; row < page->GetNumVisibleRows(); ++row) {
                rows.push_back(page->GetRowButton(row));
            }
            ExpectRowsRead(page, rows, list.name, {});
            CloseAllPages();
        }
    });
}

// The character tab: the player, character and underslung weapon rows, and the character's abilities
// printed in two columns below them; the game options tab: its seven rows, the map type's greyed.
TEST_F(MenuTextContrast, TheLobbysCharacterAndGameOptionsTabsRead) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(Lobby());
        KX_TabbedMenu* const lobby = TabbedPage(KX_MENUPAGE_LOBBY);
        ASSERT_NE(lobby, nullptr);
        for (uint32_t tab = 0; tab < lobby->m_uNumTabs; ++tab) {
            const int32_t id = lobby->m_paeTabPageIDs[tab];
            if (id == KX_MENUPAGE_LOBBY_CHARACTER_TAB) {
                ASSERT_TRUE(LobbyTab(tab));
                auto* const page = dynamic_cast<KX_Lobby_CharacterTab*>(KX_Menus::GetPage(id));
                ASSERT_NE(page, nullptr);
                const std::vector<KX_StdMenuElement_TextButton*> rows(std::begin(page->m_apxRows),
                                                                      std::end(page->m_apxRows));
                // Each line printed from its top.
                std::vector<Target> abilities;
                for (const float y : {0.47f, 0.52f, 0.62f, 0.67f}) {
                    abilities.push_back({"character: abilities line " + std::to_string(abilities.size()),
                                         Fractions(0.4f, y - 0.005f, 0.9f, y + 0.045f)});
                }
                ExpectRowsRead(page, rows, "character", abilities);
            } else if (id == KX_MENUPAGE_LOBBY_OPTIONS_TAB) {
                ASSERT_TRUE(LobbyTab(tab));
                auto* const page = dynamic_cast<KX_Lobby_OptionsTab*>(KX_Menus::GetPage(id));
                ASSERT_NE(page, nullptr);
                ASSERT_EQ(page->m_uNumOptions, static_cast<uint32_t>(KX_Lobby_OptionsTab::kNumRows));
                const std::vector<KX_StdMenuElement_TextButton*> rows(page->m_apxRows,
                                                                      page->m_apxRows + page->m_uNumOptions);
                ExpectRowsRead(page, rows, "game options", {});
            }
        }
        CloseAllPages();
        KX_Lobby::Platform_GetLobby()->Shutdown();
        delete m_pxSecondRemote;
        m_pxSecondRemote = nullptr;
        KX_Settings::SetNumberOfLocalPlayers(1);
    });
}

// ---- The row under the pointer ----------------------------------------------------------------------------

// A list with the pointer on one of its rows: where each row's label stands, which row has the focus, and
// when its pulse began (none for a focused row that does not pulse). Where the rows are single letters,
// each standing on a whole pixel or between two as the 16:9 squash places it, the lit one is held against
// itself unlit (`unlight` moves the pointer off it) rather than against letters placed otherwise.
struct FocusedList {
    std::vector<Target> rows;
    size_t focused = 0;
    std::function<float()> pulseStart;
    std::function<void()> unlight;
};

// The moments of the highlight's two-second pulse at which the rows are read, from its start: its
// brightest, half way down and its dimmest (the second second goes back up the same way).
constexpr float kPulseMoments[] = {0.0f, 0.5f, 1.0f};
// The focused row's label stands out from every other row's by this contrast of their inks at least: a
// fifth brighter, which a player sees at a glance (the pulse's dimmest, in 16:9, where the squash softens
// every row alike, holds about 1.24:1; the lists' first, half-strength rows held as little as 1.0:1 there).
constexpr double kLeastFocusContrast = 1.2;

// The buttons of a list page, the one in the middle under the pointer: each row's label where its button
// prints it (a settings row's value, further along, is left out).
FocusedList FocusButton(KX_StdMenuBase* page, const std::vector<KX_StdMenuElement_TextButton*>& buttons) {
    FocusedList list;
    std::vector<KX_StdMenuElement_TextButton*> shown;
    for (KX_StdMenuElement_TextButton* const button : buttons) {
        if (button != nullptr && HasText(*button)) {
            shown.push_back(button);
            list.rows.push_back({"row " + std::to_string(list.rows.size()),
                                 Around(*button->GetCentrePos(), button->GetExtent(), 0.005f)});
        }
    }
    list.focused = list.rows.size() / 2;
    if (!shown.empty()) {
        page->SetSelectedItem(shown[list.focused], 0);
    }
    list.pulseStart = [] { return KX_StdMenuElement_TextButton::s_fSelectionTime; };
    return list;
}
FocusedList FocusStdMenuRow(int32_t pageId) {
    auto* const page = dynamic_cast<KX_StdMenu*>(KX_Menus::GetPage(pageId));
    std::vector<KX_StdMenuElement_TextButton*> buttons;
    for (uint32_t row = 0; page != nullptr && row < page->GetNumVisibleRows(); ++row) {
        buttons.push_back(page->GetRowButton(row));
    }
    return page != nullptr ? FocusButton(page, buttons) : FocusedList{};
}

struct FocusCase {
    const char* name;
    std::function<bool(MenuTextContrast&)> open;  // true once the page is up and fully in
    std::function<FocusedList()> focus;
};

const FocusCase kFocusCases[] = {
    // Buttons centred in two columns, each in its highlight frame.
    {"main menu", [](MenuTextContrast&) { return MenuTextContrast::FrontEndPage(KX_MENUPAGE_MAIN, KX_MENUPAGE_MAIN); },
     [] { return FocusStdMenuRow(KX_MENUPAGE_MAIN); }},
    {"audio", [](MenuTextContrast&) { return MenuTextContrast::FrontEndPage(KX_MENUPAGE_AUDIO, KX_MENUPAGE_AUDIO); },
     [] { return FocusStdMenuRow(KX_MENUPAGE_AUDIO); }},
    {"video",
     [](MenuTextContrast&) {
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_VIDEO_SETTINGS, KX_MENUPAGE_VIDEO_SETTINGS);
     },
     [] { return FocusStdMenuRow(KX_MENUPAGE_VIDEO_SETTINGS); }},
    {"controls",
     [](MenuTextContrast&) {
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_PLAYER_SETTINGS, KX_MENUPAGE_PLAYER_SETTINGS);
     },
     [] { return FocusStdMenuRow(KX_MENUPAGE_PLAYER_SETTINGS); }},
    {"cheats, every one unlocked",
     [](MenuTextContrast&) {
         for (bool& cheat : KX_Settings::GetPlayerProfile(0)->m_abCheatAvailable) {
             cheat = true;
         }
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_CHEATS, KX_MENUPAGE_CHEATS);
     },
     [] { return FocusStdMenuRow(KX_MENUPAGE_CHEATS); }},
    {"pause", [](MenuTextContrast&) { return MenuTextContrast::OverPlay(KX_MENUPAGE_PAUSE); },
     [] { return FocusStdMenuRow(KX_MENUPAGE_PAUSE); }},
    {"lobby character tab",
     [](MenuTextContrast& test) {
         return test.Lobby() && MenuTextContrast::LobbyTabOf(KX_MENUPAGE_LOBBY_CHARACTER_TAB);
     },
     [] {
         auto* const page = dynamic_cast<KX_Lobby_CharacterTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_CHARACTER_TAB));
         return page != nullptr ? FocusButton(page, {std::begin(page->m_apxRows), std::end(page->m_apxRows)})
                                : FocusedList{};
     }},
    {"lobby game options tab",
     [](MenuTextContrast& test) {
         return test.Lobby() && MenuTextContrast::LobbyTabOf(KX_MENUPAGE_LOBBY_OPTIONS_TAB);
     },
     [] {
         auto* const page = dynamic_cast<KX_Lobby_OptionsTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_OPTIONS_TAB));
         return page != nullptr ? FocusButton(page, {page->m_apxRows, page->m_apxRows + page->m_uNumOptions})
                                : FocusedList{};
     }},
    // The level page's focus does not pulse: with three levels open, the row of the level it shows stands
    // lit between the other two.
    {"level select",
     [](MenuTextContrast&) {
         KX_Settings::GetPlayerProfile(0)->m_iHighestLevelCompleted = 2;
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_SP_LEVEL, KX_MENUPAGE_SP_LEVEL);
     },
     [] {
         auto* const page = dynamic_cast<KX_SP_LevelMenu*>(KX_Menus::GetPage(KX_MENUPAGE_SP_LEVEL));
         FocusedList list;
         if (page == nullptr) {
             return list;
         }
         page->MoveHighlight(1, true);
         MenuTextContrast::Frames(1);  // the rows take their levels' colours
         for (uint32_t row = 0; row < KX_SP_LevelMenu::kNumRows; ++row) {
             KX_StdMenuElement_TextButton* const button = page->m_apxRows[row];
             list.rows.push_back({"level " + std::to_string(page->GetRowLevel(row) + 1),
                                  Around(*button->GetCentrePos(), button->GetExtent(), 0.005f)});
         }
         list.focused = 1;
         return list;
     }},
    // The on-screen keyboard, as a text-entry option opens it: the key under the pointer lit among the rest.
    {"keyboard",
     [](MenuTextContrast&) {
         static char16_t buffer[16] = u"Ann";
         return MenuTextContrast::Keyboard(buffer, 16) != nullptr;
     },
     [] {
         auto* const keyboard = static_cast<KX_ConsoleTextEntry*>(KX_Menus::GetPage(KX_MENUPAGE_TEXT_ENTRY));
         const KX_MenuElement_TextEntry* const entry = keyboard->GetTextEntry();
         FocusedList list;
         KX_MenuElement_TextEntry::LetterElement* const key = entry->GetKey(KX_MenuElement_TextEntry::kNumKeys / 2);
         list.rows.push_back({"the key", Around(key->m_xCentre, key->m_xSize, 0.0f)});
         keyboard->SetSelectedItem(key, 0);
         list.unlight = [keyboard, entry] { keyboard->SetSelectedItem(entry->GetKey(0), 0); };
         return list;
     }},
    // A list box: the encyclopaedia's sections, the pointer on the second.
    {"encyclopaedia sections",
     [](MenuTextContrast&) {
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_PEDIA_SECTIONS, KX_MENUPAGE_PEDIA_SECTIONS_TAB);
     },
     [] {
         auto* const tab = dynamic_cast<KX_Menu_Pedia_SectionsTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
         KX_MenuElement_ListBox* const box = tab != nullptr ? tab->m_pxListBox : nullptr;
         FocusedList list;
         if (box == nullptr || box->GetNumberOfItems() < 2) {
             return list;
         }
         tab->SetSelectedItem(box, 0);
         box->SetSelectedItem(1);
         const Tavik_Vector_2 centre = *box->GetCentrePos();
         const Tavik_Vector_2 extent = box->GetExtent();
         const float spacing = box->GetItemSpacing();
         float top = centre.y - 0.5f * extent.y + (box->GetTitleBarItem() != nullptr ? spacing : 0.0f);
         const int32_t first = box->GetFirstVisibleItemIndex();
         if (first < 0 || first > 1) {
             return list;  // the second row is not shown
         }
         const int32_t shown = std::min<int32_t>(box->GetNumVisibleItems(),
                                                 static_cast<int32_t>(box->GetNumberOfItems()) - first);
         for (int32_t row = 0; row < shown; ++row, top += spacing) {
             list.rows.push_back({"row " + std::to_string(first + row),
                                  Fractions(centre.x - 0.5f * extent.x, top, centre.x + 0.5f * extent.x, top + spacing)});
         }
         list.focused = static_cast<size_t>(1 - first);
         list.pulseStart = [] { return KX_MenuElement_ListBox::s_fSelectionTime; };
         return list;
     }},
};

// The row under the pointer is the lit one: over its pulse its label is drawn brighter than every other
// row's, in each language and aspect, on the lists of every kind: the front end's framed buttons, the
// settings and cheat lists, the pause page over play, the lobby's tabs, the level page, the keyboard's keys
// and a list box.
TEST_F(MenuTextContrast, TheFocusedRowStandsOutFromTheOthersOverItsPulse) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        for (const FocusCase& row : kFocusCases) {
            SCOPED_TRACE(row.name);
            KX_Settings::SetPlayerProfile(new KX_PlayerProfile(0, false), 0);
            ASSERT_TRUE(row.open(*this)) << row.name << " did not come up";
            const FocusedList list = row.focus();
            ASSERT_GE(list.rows.size(), list.unlight ? 1u : 2u) << row.name;
            Frames(1);
            std::vector<float> moments = {0.0f};
            if (list.pulseStart) {
                moments.assign(std::begin(kPulseMoments), std::end(kPulseMoments));
            }
            const float start = list.pulseStart ? list.pulseStart() : 0.0f;
            // At each moment: the focused row's label, and the labels it is held against.
            struct Moment {
                Reading lit;
                std::vector<Reading> others;
            };
            std::vector<Moment> readings;
            for (const float moment : moments) {
                if (list.pulseStart) {
                    // One pass of the driver lands on the moment, and the rows take their colours there.
                    Tavik_Timers::s_fLocalUnscaledTime = start + moment - menus_test::kFrameTime;
                    Frames(1);
                }
                const std::vector<std::vector<Reading>> rows = ReadEachTarget(list.rows);
                ASSERT_EQ(rows.size(), list.rows.size());
                readings.emplace_back();
                for (size_t other = 0; other < rows.size(); ++other) {
                    ASSERT_FALSE(rows[other].empty()) << list.rows[other].name;
                    if (other == list.focused) {
                        readings.back().lit = rows[other].front();
                        readings.back().lit.name += " at " + std::to_string(moment) + " s";
                    } else {
                        readings.back().others.push_back(rows[other].front());
                    }
                }
            }
            if (list.unlight) {
                list.unlight();
                Frames(1);
                const std::vector<std::vector<Reading>> unlit = ReadEachTarget({list.rows[list.focused]});
                ASSERT_FALSE(unlit.empty() || unlit.front().empty());
                for (Moment& moment : readings) {
                    moment.others = {unlit.front().front()};
                    moment.others.back().name += ", unlit";
                }
            }
            for (const Moment& moment : readings) {
                const Reading& mine = moment.lit;
                for (const Reading& theirs : moment.others) {
                    EXPECT_TRUE(mine.ink > theirs.ink && Contrast(mine.ink, theirs.ink) >= kLeastFocusContrast)
                        << mine.name << " (in focus) is drawn " << (mine.ink > theirs.ink ? "brighter" : "darker")
                        << " than " << theirs.name << " by " << Contrast(mine.ink, theirs.ink) << ":1";
                }
            }
            CloseAllPages();
            ResetAfterPage();
        }
    });
}

TEST_F(MenuTextContrast, TheKeyboardsTitleAndEveryKeysLettersRead) {
    char16_t buffer[16] = u"Ann";
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        KX_ConsoleTextEntry* const keyboard = Keyboard(buffer, 16);
        ASSERT_NE(keyboard, nullptr);
        std::vector<Target> targets;
        AddPageTexts(keyboard, "keyboard", targets);
        const KX_MenuElement_TextEntry* const entry = keyboard->GetTextEntry();
        for (uint32_t index = 0; index < KX_MenuElement_TextEntry::kNumKeys; ++index) {
            KX_MenuElement_TextEntry::LetterElement* const key = entry->GetKey(index);
            ASSERT_NE(key, nullptr);
            targets.push_back({"key " + std::to_string(index), Around(key->m_xCentre, key->m_xSize, 0.0f)});
        }
        ExpectReadable(ReadTexts(targets));
        CloseAllPages();
    });
}

TEST_F(MenuTextContrast, TheConfirmPagesFooterReads) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(FrontEndPage(KX_MENUPAGE_OPTIONS, KX_MENUPAGE_OPTIONS));
        // The question a settings page asks when the player leaves it with changes.
        const Tavik_MenuAction back{};
        ASSERT_TRUE(KX_ConfirmMenu::SetData(Tavik_LocalisedText::GetString(28), &back, true, nullptr, nullptr));
        KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, KX_MENUPAGE_CONFIRM);
        ASSERT_TRUE(Settle(KX_MENUPAGE_CONFIRM));
        std::vector<Target> targets;
        AddPageTexts(Page(KX_MENUPAGE_CONFIRM), "confirm", targets);
        ExpectReadable(ReadTexts(targets));
        CloseAllPages();
    });
}

TEST_F(MenuTextContrast, TheLobbysTitleAndItsBackAndStartLabelsRead) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(Lobby());
        KX_StdMenuBase* const lobby = Page(KX_MENUPAGE_LOBBY);
        std::vector<Target> targets;
        AddPageTexts(lobby, "lobby", targets);
        // The leave and start buttons belong to the tab shown.
        AddExtraButtons(static_cast<KX_StdMenuBase*>(Top()), "lobby", targets);
        EXPECT_EQ(static_cast<KX_StdMenuBase*>(Top())->GetNumExtraButtons(), 2u);
        ExpectReadable(ReadTexts(targets));
        CloseAllPages();
        KX_Lobby::Platform_GetLobby()->Shutdown();
        delete m_pxSecondRemote;
        m_pxSecondRemote = nullptr;
    });
}

// ---- The tab strips in the front end ---------------------------------------------------------------------


TEST_F(MenuTextContrast, TheEncyclopaediasTabTitlesReadOnTheCurrentHoveredAndOtherTabs) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(FrontEndPage(KX_MENUPAGE_PEDIA_SECTIONS, KX_MENUPAGE_PEDIA_SECTIONS_TAB));
        ExpectTabTitlesRead(TabbedPage(KX_MENUPAGE_PEDIA_SECTIONS), "sections");

        // The first section's index, and its first entry: the campaign page with its picture, text, art and
        // comic tabs.
        ASSERT_TRUE(ChooseFirstRow<KX_Menu_Pedia_SectionsTab>(KX_MENUPAGE_PEDIA_SECTIONS_TAB,
                                                              KX_MENUPAGE_PEDIA_INDEX_TAB));
        ExpectTabTitlesRead(TabbedPage(KX_MENUPAGE_PEDIA_INDEX), "index");
        ASSERT_TRUE(ChooseFirstRow<KX_Menu_Pedia_IndexTab>(KX_MENUPAGE_PEDIA_INDEX_TAB,
                                                           KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB));
        KX_TabbedMenu* const entry = TabbedPage(KX_MENUPAGE_PEDIA_ENTRY);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_uNumTabs, 4u);
        ExpectEveryTabsTitlesRead(entry, "entry");
        CloseAllPages();
    });
}

TEST_F(MenuTextContrast, TheDebriefingsAndTheLobbysTabTitlesReadOnTheCurrentHoveredAndOtherTabs) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(FrontEndPage(KX_MENUPAGE_DEBRIEF_BASE, KX_MENUPAGE_DEBRIEF));
        ExpectTabTitlesRead(TabbedPage(KX_MENUPAGE_DEBRIEF_BASE), "debriefing");
        CloseAllPages();

        ASSERT_TRUE(Lobby());
        ExpectEveryTabsTitlesRead(TabbedPage(KX_MENUPAGE_LOBBY), "lobby");
        CloseAllPages();
        KX_Lobby::Platform_GetLobby()->Shutdown();
        delete m_pxSecondRemote;
        m_pxSecondRemote = nullptr;
        // One player again: with the second remote gone, two would bring up the missing-controller box.
        KX_Settings::SetNumberOfLocalPlayers(1);
    });
}

// ---- Footers in a tabbed page's inner frame, the level page's rows, the credits ------------------------------

// A tabbed page prints its footer centred in the bottom band of its inner frame (0.17 to 0.82 high, 0.8
// wide), where the band's edge line and its glow lie behind it.
const Box kInnerFrameBottomBand = Fractions(0.1f, 0.75f, 0.9f, 0.82f);

TEST_F(MenuTextContrast, TheTabbedPagesFootersReadInTheirInnerFramesBottomBand) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        const auto expectFooter = [this](const std::string& name) {
            ExpectReadable(ReadTexts({Coloured(name + ": footer", kInnerFrameBottomBand, kFooterRGB)}));
        };
        ASSERT_TRUE(FrontEndPage(KX_MENUPAGE_PEDIA_SECTIONS, KX_MENUPAGE_PEDIA_SECTIONS_TAB));
        expectFooter("sections");
        ASSERT_TRUE(ChooseFirstRow<KX_Menu_Pedia_SectionsTab>(KX_MENUPAGE_PEDIA_SECTIONS_TAB,
                                                              KX_MENUPAGE_PEDIA_INDEX_TAB));
        expectFooter("index");
        ASSERT_TRUE(ChooseFirstRow<KX_Menu_Pedia_IndexTab>(KX_MENUPAGE_PEDIA_INDEX_TAB,
                                                           KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB));
        KX_TabbedMenu* const entry = TabbedPage(KX_MENUPAGE_PEDIA_ENTRY);
        ASSERT_NE(entry, nullptr);
        for (uint32_t tab = 0; tab < entry->m_uNumTabs; ++tab) {
            entry->JumpToTab(tab);
            ASSERT_TRUE(Settle(entry->m_paeTabPageIDs[tab]));
            expectFooter("entry, tab " + std::to_string(tab));
        }
        CloseAllPages();

        ASSERT_TRUE(FrontEndPage(KX_MENUPAGE_DEBRIEF_BASE, KX_MENUPAGE_DEBRIEF));
        expectFooter("debriefing");
        CloseAllPages();

        ASSERT_TRUE(Lobby());
        expectFooter("lobby, main tab");
        KX_TabbedMenu* const lobby = TabbedPage(KX_MENUPAGE_LOBBY);
        ASSERT_NE(lobby, nullptr);
        for (uint32_t tab = 0; tab < lobby->m_uNumTabs; ++tab) {
            if (lobby->m_paeTabPageIDs[tab] == KX_MENUPAGE_LOBBY_OPTIONS_TAB) {
                lobby->JumpToTab(tab);
                ASSERT_TRUE(Settle(KX_MENUPAGE_LOBBY_OPTIONS_TAB));
                // With no option under the pointer, the tab tells how to choose one.
                for (Tavik_MenuElement*& selected : Top()->m_apxSelectedElement) {
                    selected = nullptr;
                }
                expectFooter("lobby, options tab");
            }
        }
        CloseAllPages();
        KX_Lobby::Platform_GetLobby()->Shutdown();
        delete m_pxSecondRemote;
        m_pxSecondRemote = nullptr;
        KX_Settings::SetNumberOfLocalPlayers(1);
    });
}

// The level page prints its three rows of level names over the campaign map: with the first level
// finished, the list shows level 1 (open, faded), level 2 (open, highlighted) and level 3 (locked, grey).
TEST_F(MenuTextContrast, TheLevelPagesRowsReadOverTheCampaignMap) {
    KX_Settings::GetPlayerProfile(0)->m_iHighestLevelCompleted = 0;
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(FrontEndPage(KX_MENUPAGE_SP_LEVEL, KX_MENUPAGE_SP_LEVEL));
        auto* const page = dynamic_cast<KX_SP_LevelMenu*>(KX_Menus::GetPage(KX_MENUPAGE_SP_LEVEL));
        ASSERT_NE(page, nullptr);
        ASSERT_GE(page->m_iMapTexture, 0) << "the campaign map is loaded";
        page->MoveHighlight(1, true);
        Frames(1);  // the rows take their levels' colours
        ASSERT_EQ(page->m_iTopLevel, 0);
        const char* const states[KX_SP_LevelMenu::kNumRows] = {"open", "highlighted", "locked"};
        std::vector<Target> targets;
        for (uint32_t row = 0; row < KX_SP_LevelMenu::kNumRows; ++row) {
            KX_StdMenuElement_TextButton* const button = page->m_apxRows[row];
            ASSERT_NE(button, nullptr);
            targets.push_back({"level " + std::to_string(page->GetRowLevel(row) + 1) + ", " + states[row],
                               Around(*button->GetCentrePos(), button->GetExtent(), 0.005f)});
        }
        ExpectReadable(ReadTexts(targets));
        CloseAllPages();
    });
}

// The credits scroll up with no panel over the credits environment, whose lab floor is white: their pale
// grey names and headings read on the drop shadows they cast, at any point of their way up.
TEST_F(MenuTextContrast, TheCreditsReadOnTheirShadowsOverTheWhiteFloor) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(FrontEndPage(KX_MENUPAGE_CREDITS, KX_MENUPAGE_CREDITS));
        auto* const credits = dynamic_cast<KX_Credits_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_CREDITS));
        ASSERT_NE(credits, nullptr);
        for (const int32_t offset : {240, -300, -700}) {
            SCOPED_TRACE(testing::Message() << "scrolled to " << offset << " px");
            credits->m_iScrollOffset = offset;
            ExpectReadable(ReadShadowedTexts({{"credits", Fractions(0.0f, 0.0f, 1.0f, 1.0f)}}));
        }
        CloseAllPages();
    });
}

// ---- In play, over the darkened game ---------------------------------------------------------------------

// The digipad draws its own strip: opaque grey tabs, the current one white, and a tab with news for the
// player pulsing between two darker greys. Its titles and the exit tab's label read on each, the pulse
// taken at its darkest.
TEST_F(MenuTextContrast, TheDigipadsTabTitlesReadOnTheCurrentHoveredOtherAndPulsingTabs) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(InGame());
        KX_Menus::LoadPage(KX_MENUPAGE_DIGIPAD);
        ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_DIGIMAP; }));
        auto* const digipad = dynamic_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
        ASSERT_NE(digipad, nullptr);
        ExpectEveryTabsTitlesRead(digipad, "digipad");

        const Box exitTab = Fractions(dbg_xExitTabPosition.x, dbg_xExitTabPosition.y,
                                           KX_Digipad_Menu::kExitTabRight, KX_Digipad_Menu::kExitTabBottom);
        ExpectReadable(ReadTexts({{"digipad: the exit tab's label", exitTab}}));

        // On the map, the other two tabs have news: |cos| of a whole number of seconds is 1, the pulse's
        // darkest.
        digipad->JumpToTab(KX_Digipad_Menu::TAB_MAP);
        ASSERT_TRUE(Settle(KX_MENUPAGE_DIGIMAP));
        KX_Digipad_Menu::SetNewItems(true);
        KX_Digipad_Menu::SetNewUpgrade(true);
        const float savedTime = Tavik_Timers::s_fLocalUnscaledTime;
        Tavik_Timers::s_fLocalUnscaledTime = 3.0f;
        Draw(false, nullptr);
        const std::vector<Box> boxes = TabBoxes(*digipad);
        ASSERT_EQ(boxes.size(), 3u);
        ExpectReadable(ReadTexts({{"digipad: manufacture tab, pulsing", boxes[KX_Digipad_Menu::TAB_MANUFACTURE]},
                                  {"digipad: upgrade tab, pulsing", boxes[KX_Digipad_Menu::TAB_UPGRADES]}}));
        Tavik_Timers::s_fLocalUnscaledTime = savedTime;
        KX_Digipad_Menu::SetNewItems(false);
        KX_Digipad_Menu::SetNewUpgrade(false);
        CloseAllPages();
    });
}

TEST_F(MenuTextContrast, ThePausePageAndItsQuestionReadOverTheDarkenedGame) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(InGame());
        KX_Menus::LoadPage(KX_MENUPAGE_PAUSE);
        ASSERT_TRUE(Settle(KX_MENUPAGE_PAUSE));
        std::vector<Target> targets;
        AddPageTexts(Page(KX_MENUPAGE_PAUSE), "pause", targets);
        ExpectReadable(ReadTexts(targets));

        // The quit question, as the pause page's quit item asks it.
        KX_PauseMenu::HandleConfirmItemSelection(Top(), KX_PauseMenu::CONFIRM_QUIT);
        ASSERT_TRUE(Settle(KX_MENUPAGE_CONFIRM));
        targets.clear();
        AddPageTexts(Page(KX_MENUPAGE_CONFIRM), "quit question", targets);
        ExpectReadable(ReadTexts(targets));
        CloseAllPages();
    });
}

// The map tab's objective boxes: a label box, then the numbered boxes, the current one lit; below them the
// current objective's text and the tab's footer.
TEST_F(MenuTextContrast, TheObjectiveBoxesNumbersAndLabelReadTheCurrentNumberOnItsLitFill) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        ASSERT_TRUE(InGame());
        auto* const map = static_cast<KX_Digimap_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIMAP));
        ASSERT_NE(map, nullptr);
        const KX_Digimap_Marker markers[] = {{1, KX_Digimap_Menu::kStateCompleted, {}, nullptr},
                                             {2, KX_Digimap_Menu::kStateActive, {}, u"Clear the hall"},
                                             {3, KX_Digimap_Menu::kStateCompleted, {}, nullptr}};
        map->SetMarkers(markers, 3);
        ASSERT_TRUE(DigipadOn(KX_Digipad_Menu::TAB_MAP));
        ASSERT_EQ(map->m_uCurrentObjective, 2u);
        // Three boxes, 0.03 apart, the last centred 0.03 left of x 0.85; the second is the current one.
        std::vector<Target> targets;
        for (int box = 0; box < 3; ++box) {
            const float centre = 0.85f - 0.03f * static_cast<float>(3 - box);
            targets.push_back(
                {box == 1 ? "the current objective's number" : "objective number " + std::to_string(box + 1),
                 Fractions(centre - 0.0125f, 0.65f, centre + 0.0125f, 0.69f)});
        }
        const std::vector<Reading> readings = ReadTexts(targets);
        EXPECT_EQ(readings.size(), 3u);
        ExpectReadable(readings);
        ExpectReadable(ReadTexts({{"the objectives' label", Fractions(0.12f, 0.65f, 0.5f, 0.69f)},
                                  {"the objective's text", Fractions(0.2f, 0.68f, 0.8f, 0.82f)},
                                  {"the map's footer", Fractions(0.1f, 0.82f, 0.6f, 0.88f)}}));
        map->SetMarkers(nullptr, 0);
        CloseAllPages();
    });
}

// ---- Every page a player opens: each text it prints ------------------------------------------------------

// Every page of the front end and of play a player can open, as he meets it, with every text it prints
// read wherever it stands: the texts of one line apart by more than a few blanks are read apart. Not among
// them: the debug pages (the level select and the profile skip, for developers only), the logo page and
// the menu background (pictures and videos), the press-start page (on this console it waits for no key
// and prints nothing), the closing video's captions (over the video), and the pages the other cases
// here read (the settings lists, the keyboard, the confirm page, the credits and the lobby's character
// and game options tabs).
struct PageCase {
    const char* name;
    std::function<bool(MenuTextContrast&)> open;  // true once the page is up and fully in
    // A dialog over the page that asked for it: its own texts are read, inside its frame; the page behind
    // stands dimmed, under it.
    bool dialog = false;
};

std::function<bool(MenuTextContrast&)> FrontEnd(int32_t pageId, int32_t shownId) {
    return [pageId, shownId](MenuTextContrast&) { return MenuTextContrast::FrontEndPage(pageId, shownId); };
}
std::function<bool(MenuTextContrast&)> FrontEnd(int32_t pageId) { return FrontEnd(pageId, pageId); }
std::function<bool(MenuTextContrast&)> OverPlay(int32_t pageId) {
    return [pageId](MenuTextContrast&) { return MenuTextContrast::OverPlay(pageId); };
}
// A page of the console's flash-memory errors, as the profile store opens it when the memory fails it.
std::function<bool(MenuTextContrast&)> FlashError(int32_t pageId) {
    return [pageId](MenuTextContrast&) {
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        KX_ProfileSystem::OpenErrorPage(pageId);
        return MenuTextContrast::Settle(pageId);
    };
}
// The encyclopaedia's first entry on one of its tabs.
std::function<bool(MenuTextContrast&)> EncyclopaediaEntry(uint32_t tab) {
    return [tab](MenuTextContrast&) {
        if (!MenuTextContrast::FrontEndPage(KX_MENUPAGE_PEDIA_SECTIONS, KX_MENUPAGE_PEDIA_SECTIONS_TAB) ||
            !MenuTextContrast::ChooseFirstRow<KX_Menu_Pedia_SectionsTab>(KX_MENUPAGE_PEDIA_SECTIONS_TAB,
                                                                         KX_MENUPAGE_PEDIA_INDEX_TAB) ||
            !MenuTextContrast::ChooseFirstRow<KX_Menu_Pedia_IndexTab>(KX_MENUPAGE_PEDIA_INDEX_TAB,
                                                                      KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB)) {
            return false;
        }
        KX_TabbedMenu* const entry = TabbedPage(KX_MENUPAGE_PEDIA_ENTRY);
        if (entry == nullptr || tab >= entry->m_uNumTabs) {
            return false;
        }
        entry->JumpToTab(tab);
        return MenuTextContrast::Settle(entry->m_paeTabPageIDs[tab]);
    };
}

const PageCase kEveryPage[] = {
    {"main menu", FrontEnd(KX_MENUPAGE_MAIN)},
    {"single player", FrontEnd(KX_MENUPAGE_SINGLE_PLAYER)},
    {"new game over a campaign",
     [](MenuTextContrast&) {
         KX_Settings::GetPlayerProfile(0)->m_iHighestLevelCompleted = 2;
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_SINGLE_PLAYER, KX_MENUPAGE_SINGLE_PLAYER) &&
                MenuTextContrast::ChooseOption(0) && MenuTextContrast::Settle(KX_MENUPAGE_WARNING);
     },
     true},
    {"difficulty", FrontEnd(KX_MENUPAGE_DIFFICULTY)},
    {"level select", FrontEnd(KX_MENUPAGE_SP_LEVEL)},
    {"cheats, every one unlocked",
     [](MenuTextContrast&) {
         for (bool& cheat : KX_Settings::GetPlayerProfile(0)->m_abCheatAvailable) {
             cheat = true;
         }
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_CHEATS, KX_MENUPAGE_CHEATS);
     }},
    {"multiplayer", FrontEnd(KX_MENUPAGE_MULTIPLAYER)},
    {"split-screen players", FrontEnd(KX_MENUPAGE_MP_SS_PLAYERS)},
    {"options", FrontEnd(KX_MENUPAGE_OPTIONS)},
    {"profiles", FrontEnd(KX_MENUPAGE_PROFILES)},
    {"profile list", FrontEnd(KX_MENUPAGE_PROFILE)},
    {"extras", FrontEnd(KX_MENUPAGE_EXTRAS)},
    {"cinematics", FrontEnd(KX_MENUPAGE_CINEMATICS)},
    {"encyclopaedia sections", FrontEnd(KX_MENUPAGE_PEDIA_SECTIONS, KX_MENUPAGE_PEDIA_SECTIONS_TAB)},
    {"encyclopaedia index",
     [](MenuTextContrast&) {
         return MenuTextContrast::FrontEndPage(KX_MENUPAGE_PEDIA_SECTIONS, KX_MENUPAGE_PEDIA_SECTIONS_TAB) &&
                MenuTextContrast::ChooseFirstRow<KX_Menu_Pedia_SectionsTab>(KX_MENUPAGE_PEDIA_SECTIONS_TAB,
                                                                            KX_MENUPAGE_PEDIA_INDEX_TAB);
     }},
    {"encyclopaedia entry, picture", EncyclopaediaEntry(0)},
    {"encyclopaedia entry, text", EncyclopaediaEntry(1)},
    {"encyclopaedia entry, tab 3", EncyclopaediaEntry(2)},
    {"encyclopaedia entry, tab 4", EncyclopaediaEntry(3)},
    {"debriefing", FrontEnd(KX_MENUPAGE_DEBRIEF_BASE, KX_MENUPAGE_DEBRIEF)},
    {"damaged profile file", FlashError(KX_MENUPAGE_WII_ERROR_A)},
    {"no room to save", FlashError(KX_MENUPAGE_WII_ERROR_B)},
    {"too many files", FlashError(KX_MENUPAGE_WII_ERROR_C)},
    {"missing controller",
     [](MenuTextContrast& test) {
         // The remote drops out: the driver's check puts up the console's message over the main menu.
         if (!MenuTextContrast::FrontEndPage(KX_MENUPAGE_MAIN, KX_MENUPAGE_MAIN)) {
             return false;
         }
         test.SetRemote(false, false);
         return MenuTextContrast::Settle(KX_MENUPAGE_MESSAGE_BOX);
     },
     true},
    {"lobby", [](MenuTextContrast& test) { return test.Lobby() && test.LobbyPlayers(); }},
    {"lobby, players", [](MenuTextContrast& test) { return test.Lobby() && test.LobbyPlayers() && test.LobbyTab(1); }},
    {"pause", OverPlay(KX_MENUPAGE_PAUSE)},
    {"killed", OverPlay(KX_MENUPAGE_CAMPAIGN_DEATH)},
    {"level failed", OverPlay(KX_MENUPAGE_CAMPAIGN_FAILED)},
    {"scores", [](MenuTextContrast& test) { return test.MultiplayerOverPlay(KX_MENUPAGE_MP_SCORES); }},
    {"multiplayer game over", [](MenuTextContrast& test) { return test.MultiplayerOverPlay(KX_MENUPAGE_MP_GAME_OVER); }},
    {"digipad, map", [](MenuTextContrast& test) { return test.Digipad(KX_Digipad_Menu::TAB_MAP); }},
    {"digipad, manufacture", [](MenuTextContrast& test) { return test.Digipad(KX_Digipad_Menu::TAB_MANUFACTURE); }},
    {"digipad, upgrades", [](MenuTextContrast& test) { return test.Digipad(KX_Digipad_Menu::TAB_UPGRADES); }},
};

TEST_F(MenuTextContrast, EveryTextOfEveryPageAPlayerOpensReads) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        for (const PageCase& row : kEveryPage) {
            SCOPED_TRACE(row.name);
            KX_Settings::SetPlayerProfile(new KX_PlayerProfile(0, false), 0);
            if (row.open(*this)) {
                Box where = Fractions(0.0f, 0.0f, 1.0f, 1.0f);
                Edges edges{};
                if (row.dialog) {
                    ASSERT_TRUE(FrameEdges(dynamic_cast<KX_StdMenuBase*>(Top()), edges)) << row.name;
                    where = Fractions(edges.left, edges.top, edges.right, edges.bottom);
                }
                ExpectReadable(ReadTexts({{row.name, where}}, row.dialog ? Top() : nullptr), true);
            } else {
                ADD_FAILURE() << row.name << " did not come up; the stack is " << testing::PrintToString(Stack());
            }
            CloseAllPages();
            ResetAfterPage();
        }
    });
}

// The digipad's tabs print their footers from the left of its bottom edge, where its exit tab stands on
// the right: no letter of theirs runs onto the tab, whose own label alone is printed there.
TEST_F(MenuTextContrast, TheDigipadTabsFootersKeepClearOfItsExitTab) {
    InEachLanguageAndAspect([&](const Language& /*language*/) {
        for (const uint32_t tab :
             {KX_Digipad_Menu::TAB_MAP, KX_Digipad_Menu::TAB_MANUFACTURE, KX_Digipad_Menu::TAB_UPGRADES}) {
            SCOPED_TRACE(testing::Message() << "tab " << tab);
            ASSERT_TRUE(Digipad(tab));
            std::vector<Glyph> glyphs;
            Draw(true, &glyphs);
            const Box exitTab = OnScreen(Fractions(dbg_xExitTabPosition.x, KX_Digipad_Menu::kExitTabTop,
                                                   KX_Digipad_Menu::kExitTabRight, KX_Digipad_Menu::kExitTabBottom));
            size_t label = 0;
            for (const Glyph& glyph : glyphs) {
                if (!glyph.box.Overlaps(exitTab)) {
                    continue;
                }
                const bool ofTheLabel = (glyph.colour & 0xFFFFFFu) == KX_Digipad_Menu::kTextColour;
                label += ofTheLabel ? 1u : 0u;
                EXPECT_TRUE(ofTheLabel) << "'" << Spelling({glyph}) << "' at " << Describe(glyph.box)
                                        << " runs onto the exit tab at " << Describe(exitTab);
            }
            EXPECT_GT(label, 0u) << "the exit tab's label";
            CloseAllPages();
        }
    });
}

}  // namespace MenuTextContrast_test_scope
}  // namespace
