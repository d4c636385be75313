// Every menu page and dialog as a player meets it: opened as the game opens it (go-to-page actions
// through the front-end driver, the pause pages' questions, the dialogs the pages ask for, the console's
// missing-controller box), over the demo disc's language files, front-end tiles, button glyphs and
// encyclopaedia texts, drawn with the disc's own menu font loaded as the game loads it, on a 640 x 480
// screen, in each of the disc's three languages. For each page:
// - every element it shows draws something (a button its label's glyphs, a frame its tiles), lies on the
//   screen and inside the page's frame, and no footer or prompt the page prints lies under a button;
// - no two texts it prints overlap (lines, list rows, labels and their values, captions and footers), and
//   two texts on one line stand clear of each other;
// - no text's ink crosses an edge line of the art (a frame's or a key's edge, a scroll bar), the cap of a
//   tab or a key, or the edge of a picture;
// - no text is drawn below 0.65 of the menu font's size (capitals under 9 px);
// - every text the page asks for is in the language's file.
// It reads the quads the pages send to the renderer, laid out on the 640 x 480 screen before the renderer's
// filtering and the 16:9 squash (which moves every quad alike, so the layout holds in either aspect); how
// each text reads in the picture, in 4:3 and 16:9, is the contrast test's (MenuTextContrast_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/flash.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Server.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_DebriefMenu.h"
#include "game/menus/KX_GameOverScreen.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_MenuTab.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_PauseMenu.h"
#include "game/menus/KX_ProfileMenu.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/menus/KX_SinglePlayerMenu.h"
#include "game/menus/KX_SpecialCharSystem.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "game/menus/KX_TabbedMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/ButtonGlyphWriter.h"
#include "tools/lib/DemoMultiplayerWriter.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/FrontEndTileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace KX_MenuPagesShown_test_scope {

using menus_test::MenusTest;

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
// Half a pixel: quads are placed from fractions of the screen.
constexpr float kSlack = 0.5f;
// The smallest size a text may be drawn at, as a share of the menu font's: below it the disc font's
// capitals are under 9 pixels high at 640 x 480.
constexpr float kSmallestScale = 0.65f;
// Two texts on one line stand at least this many blanks of the menu font apart: closer, a label and its
// value (or two labels) read as one phrase. A label that ends in a colon says where it ends: one blank
// after it is enough.
constexpr float kBlanksBetweenTexts = 3.0f;
constexpr float kBlanksAfterAColon = 1.0f;
// A texel is ink from this alpha on; a row or column of a tile whose texels are all at least this opaque
// and this light is an edge line (the page frames draw light lines along dark, all but opaque fills).
constexpr uint8_t kInkAlpha = 128;
constexpr uint8_t kLineAlpha = 224;
constexpr uint8_t kLineLightness = 128;

using Language = menus_test::DiscLanguage;
constexpr const auto& kLanguages = menus_test::kDiscLanguages;

// A box in pixels.
struct Box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool Empty() const { return right < left; }
    // Grows to take in the rectangle between two corners (in either order).
    void Add(float x0, float y0, float x1, float y1) {
        left = std::min({left, x0, x1});
        right = std::max({right, x0, x1});
        top = std::min({top, y0, y1});
        bottom = std::max({bottom, y0, y1});
    }
    void Add(const Box& other) {
        if (!other.Empty()) {
            Add(other.left, other.top, other.right, other.bottom);
        }
    }
    bool Overlaps(const Box& other) const {
        return !Empty() && !other.Empty() && left < other.right - kSlack && other.left < right - kSlack &&
               top < other.bottom - kSlack && other.top < bottom - kSlack;
    }
    bool Inside(float outerLeft, float outerTop, float outerRight, float outerBottom) const {
        return left >= outerLeft - kSlack && top >= outerTop - kSlack && right <= outerRight + kSlack &&
               bottom <= outerBottom + kSlack;
    }
    std::string Describe() const {
        std::ostringstream out;
        out << "(" << left / kScreenWidth << ", " << top / kScreenHeight << ")-(" << right / kScreenWidth << ", "
            << bottom / kScreenHeight << ")";
        return out.str();
    }
};

// One overlay quad as drawn (text_test::Quad: its corners in pixels, its texture rectangle from the
// top-left corner to the bottom-right one, so a mirrored quad's are swapped; a glyph's drop shadow is
// drawn without clearing flags).
using text_test::Quad;
Box BoundsOf(const Quad& quad) {
    Box box;
    box.Add(quad.m_fLeft, quad.m_fTop, quad.m_fRight, quad.m_fBottom);
    return box;
}
bool SameQuad(const Quad& a, const Quad& b) {
    return a.m_fLeft == b.m_fLeft && a.m_fTop == b.m_fTop && a.m_fRight == b.m_fRight && a.m_fBottom == b.m_fBottom &&
           a.m_iTexture == b.m_iTexture && a.m_fU0 == b.m_fU0 && a.m_fV0 == b.m_fV0;
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0xE000 && c < 0xF900) {
            continue;  // colour codes and glyphs
        }
        out.push_back(c == u'\n' ? ' ' : (c < 0x80 ? static_cast<char>(c) : '?'));
    }
    return out;
}
std::string Narrow(const char16_t* text) { return Narrow(std::u16string(text != nullptr ? text : u"")); }
// A button's or text's own text (UTF-16, or 8-bit for a few fixed texts).
std::string TextOf(const Tavik_MenuElement_Text& text) {
    if (text.m_pText == nullptr) {
        return {};
    }
    if (text.m_eTextKind == Tavik_MenuElement_Text::TEXT_LONG) {
        return Narrow(static_cast<const char16_t*>(text.m_pText));
    }
    return static_cast<const char*>(text.m_pText);
}

// ---- The disc's art ---------------------------------------------------------------------------------------

// A texture as the disc's writer made it, and the index the texture manager gave it.
struct Picture {
    tools::TplImage image;
    int32_t texture = -2;
    uint8_t Alpha(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
            return 0;
        }
        return image.rgba[(static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4 + 3];
    }
    // Part of an edge line: opaque and light.
    bool IsLine(int32_t x, int32_t y) const {
        if (Alpha(x, y) < kLineAlpha) {
            return false;
        }
        const uint8_t* const texel = &image.rgba[(static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4];
        return (texel[0] + texel[1] + texel[2]) / 3 >= kLineLightness;
    }
};
// The menu font's glyph texture and the front end's tile texture.
Picture g_xGlyphs;
Picture g_xTiles;

// The texel columns (or rows) a quad's texture span covers, and where a texture coordinate lands on the
// screen along that axis.
struct Axis {
    float startTexture, endTexture;  // the texture coordinates at the quad's left (or top) and right edges
    float startScreen, endScreen;    // those edges on the screen, in pixels
    int32_t texels;                  // the texture's size along the axis
    int32_t First() const {
        return static_cast<int32_t>(std::floor(std::min(startTexture, endTexture) * static_cast<float>(texels)));
    }
    int32_t Last() const {
        return static_cast<int32_t>(std::ceil(std::max(startTexture, endTexture) * static_cast<float>(texels))) - 1;
    }
    float ScreenAt(float texture) const {
        return startScreen + (texture - startTexture) / (endTexture - startTexture) * (endScreen - startScreen);
    }
    // The screen span of texel i, cut to the quad.
    std::pair<float, float> Span(int32_t i) const {
        const float low =
            std::max(static_cast<float>(i) / static_cast<float>(texels), std::min(startTexture, endTexture));
        const float high =
            std::min(static_cast<float>(i + 1) / static_cast<float>(texels), std::max(startTexture, endTexture));
        return std::minmax(ScreenAt(low), ScreenAt(high));
    }
};
Axis Across(const Quad& quad, const Picture& picture) {
    return {quad.m_fU0, quad.m_fU1, quad.m_fLeft, quad.m_fRight, picture.image.width};
}
Axis Down(const Quad& quad, const Picture& picture) {
    return {quad.m_fV0, quad.m_fV1, quad.m_fTop, quad.m_fBottom, picture.image.height};
}

// Where a quad's texels are ink: the box of the texels of at least kInkAlpha.
Box InkOf(const Quad& quad, const Picture& picture) {
    Box ink;
    if (quad.m_fU0 == quad.m_fU1 || quad.m_fV0 == quad.m_fV1) {
        return ink;
    }
    const Axis across = Across(quad, picture);
    const Axis down = Down(quad, picture);
    for (int32_t y = down.First(); y <= down.Last(); ++y) {
        for (int32_t x = across.First(); x <= across.Last(); ++x) {
            if (picture.Alpha(x, y) >= kInkAlpha) {
                const auto [left, right] = across.Span(x);
                const auto [top, bottom] = down.Span(y);
                ink.Add(left, top, right, bottom);
            }
        }
    }
    return ink;
}

// The edge lines a tile quad draws. The tiles' pictures are cells of kCellPixels texels; a line is a
// run of rows (or columns) of a cell, opaque and light all along, that starts at one of the cell's edges
// and covers less than half of it (a light cell, or a light half, is a fill, not a line; the dark fill
// beside a page frame's line is not part of it).
std::vector<Box> LinesOf(const Quad& quad, const Picture& picture) {
    std::vector<Box> lines;
    if (quad.m_fU0 == quad.m_fU1 || quad.m_fV0 == quad.m_fV1 || (quad.m_uColour >> 24) == 0) {
        return lines;
    }
    constexpr int32_t kCell = static_cast<int32_t>(tools::FrontEndTileWriter::kCellPixels);
    const Axis across = Across(quad, picture);
    const Axis down = Down(quad, picture);
    const int32_t cellLeft = (across.First() + across.Last()) / 2 / kCell * kCell;
    const int32_t cellTop = (down.First() + down.Last()) / 2 / kCell * kCell;
    auto rowOpaque = [&](int32_t y) {
        for (int32_t x = cellLeft; x < cellLeft + kCell; ++x) {
            if (!picture.IsLine(x, y)) {
                return false;
            }
        }
        return true;
    };
    auto columnOpaque = [&](int32_t x) {
        for (int32_t y = cellTop; y < cellTop + kCell; ++y) {
            if (!picture.IsLine(x, y)) {
                return false;
            }
        }
        return true;
    };
    // The run from one edge of the cell inwards (step +1 from the first texel, -1 from the last).
    auto run = [](int32_t from, int32_t step, const auto& opaque) {
        int32_t length = 0;
        while (length < kCell && opaque(from + step * length)) {
            ++length;
        }
        return length < kCell / 2 ? length : 0;
    };
    auto addRows = [&](int32_t first, int32_t last) {
        for (int32_t y = std::max(first, down.First()); y <= std::min(last, down.Last()); ++y) {
            const auto [top, bottom] = down.Span(y);
            Box line;
            line.Add(quad.m_fLeft, top, quad.m_fRight, bottom);
            lines.push_back(line);
        }
    };
    auto addColumns = [&](int32_t first, int32_t last) {
        for (int32_t x = std::max(first, across.First()); x <= std::min(last, across.Last()); ++x) {
            const auto [left, right] = across.Span(x);
            Box line;
            line.Add(left, quad.m_fTop, right, quad.m_fBottom);
            lines.push_back(line);
        }
    };
    const int32_t cellBottom = cellTop + kCell - 1;
    const int32_t cellRight = cellLeft + kCell - 1;
    addRows(cellTop, cellTop + run(cellTop, 1, rowOpaque) - 1);
    addRows(cellBottom - run(cellBottom, -1, rowOpaque) + 1, cellBottom);
    addColumns(cellLeft, cellLeft + run(cellLeft, 1, columnOpaque) - 1);
    addColumns(cellRight - run(cellRight, -1, columnOpaque) + 1, cellRight);
    return lines;
}

// The caps of tabs and keys. Both caps and middles of a tab (and of a key) are cut from one picture, so
// the caps' tiles are tagged: their texture rectangles are moved in by a few thousandths of a texel, which
// draws the same texels, and their quads are known by it.
struct Cap {
    const char* tile;
    float tag;  // in texels
};
constexpr Cap kCaps[] = {{"tab_1.tga", 0.002f}, {"tab_3.tga", 0.004f}, {"key_end.tga", 0.006f},
                         {"key_end_hl.tga", 0.008f}};
void TagCaps() {
    for (const Cap& cap : kCaps) {
        InternalTiledTextureInfo* const tile =
            Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(cap.tile));
        if (tile != nullptr) {
            const float u = cap.tag / tile->m_fWidth;
            tile->m_fLeft += u;
            tile->m_fRight -= u;
        }
    }
}
const char* CapOf(const Quad& quad) {
    for (const Cap& cap : kCaps) {
        const InternalTiledTextureInfo* const tile =
            Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(cap.tile));
        constexpr float kSame = 1e-6f;
        if (tile != nullptr && quad.m_iTexture == tile->m_iTextureIndex &&
            std::fabs(std::min(quad.m_fU0, quad.m_fU1) - tile->m_fLeft) < kSame &&
            std::fabs(std::max(quad.m_fU0, quad.m_fU1) - tile->m_fRight) < kSame) {
            return cap.tile;
        }
    }
    return nullptr;
}

// ---- What a page draws ------------------------------------------------------------------------------------

// A text as one print laid it out: its glyphs' cells (the font's line boxes, and the icons the text holds),
// the ink of each glyph, and the size the font's glyphs were drawn at.
struct Printed {
    std::u16string text;
    std::vector<Quad> quads;
    std::vector<Box> cells;
    std::vector<Box> ink;
    float smallestScale = 1e9f;
    Box Bounds() const {
        Box box;
        for (const Box& cell : cells) {
            box.Add(cell);
        }
        return box;
    }
    std::string Name() const { return "'" + Narrow(text) + "'"; }
};
// An edge line of the tile art or a cap, and which.
struct Mark {
    Box box;
    std::string what;
};

// Everything drawn between its construction and its end: the quads, the texts they make up, the edge
// lines and caps of the tiles and the pictures.
class Drawing {
public:
    Drawing() {
        s_pxActive = this;
        Tavik_Overlay_Quad::s_pfnRenderObserver = &OnQuad;
        Tavik_Font_System::s_pfnPrintObserver = &OnPrint;
    }
    ~Drawing() {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        Tavik_Font_System::s_pfnPrintObserver = nullptr;
        s_pxActive = nullptr;
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    std::vector<Quad> quads;
    std::vector<Printed> texts;
    std::vector<Mark> marks;
    // The pictures drawn (maps, portraits, backgrounds): every textured quad that is no glyph and no tile.
    std::vector<Box> pictures;

    bool HasGlyphs() const {
        return std::any_of(quads.begin(), quads.end(),
                           [](const Quad& quad) { return quad.m_iTexture == g_xGlyphs.texture; });
    }

private:
    static void OnPrint(const char16_t* text) {
        Drawing& self = *s_pxActive;
        self.m_bInText = text != nullptr;
        if (text != nullptr) {
            self.texts.push_back(Printed{.text = text});
        }
    }
    static void OnQuad(const Tavik_Overlay_Quad& overlay, bool clearFlags) {
        Drawing& self = *s_pxActive;
        const Quad quad{overlay.m_afX[0], overlay.m_afY[0], overlay.m_afX[2], overlay.m_afY[2],
                        overlay.m_afU[0], overlay.m_afV[0], overlay.m_afU[2], overlay.m_afV[2],
                        overlay.m_uColour, overlay.m_iTextureIndex, clearFlags};
        self.quads.push_back(quad);
        if (!quad.m_bClearFlags || (quad.m_uColour >> 24) == 0 || quad.m_fLeft == quad.m_fRight) {
            return;
        }
        if (self.m_bInText && !self.texts.empty()) {
            Printed& text = self.texts.back();
            text.quads.push_back(quad);
            text.cells.push_back(BoundsOf(quad));
            if (quad.m_iTexture == g_xGlyphs.texture) {
                text.ink.push_back(InkOf(quad, g_xGlyphs));
                const float texelRows =
                    std::fabs(quad.m_fV1 - quad.m_fV0) * static_cast<float>(g_xGlyphs.image.height);
                if (texelRows > 0.0f) {
                    // A glyph is the font's height in texels: its size is its height over the rows it shows.
                    text.smallestScale = std::min(text.smallestScale, (quad.m_fBottom - quad.m_fTop) / texelRows);
                }
            } else {
                // An icon inside the text (a button, a page mark) is ink all over.
                text.ink.push_back(BoundsOf(quad));
            }
            return;
        }
        if (quad.m_iTexture != g_xTiles.texture) {
            if (quad.m_iTexture >= 0) {
                self.pictures.push_back(BoundsOf(quad));
            }
            return;
        }
        if (const char* cap = CapOf(quad)) {
            self.marks.push_back({BoundsOf(quad), std::string("the cap ") + cap});
            return;
        }
        for (const Box& line : LinesOf(quad, g_xTiles)) {
            self.marks.push_back({line, "an edge line"});
        }
    }
    static inline Drawing* s_pxActive = nullptr;
    bool m_bInText = false;
};

// The texts asked for since the last step of the way to a page began: what the page asks for as it
// opens, runs and is drawn (the pages before it on the way are not counted). Each is the text page it
// was asked of (kTablePage: the language's table) and its id.
std::set<std::pair<uint32_t, int32_t>> g_aiAskedIds;
void RecordAskedId(int32_t id, uint32_t page) { g_aiAskedIds.insert({page, id}); }
void BeginStep() { g_aiAskedIds.clear(); }

// The disc: the language files with the menu font, the front-end tiles, the button glyphs, the
// encyclopaedia's texts and the multiplayer map's picture and characters, written once.
tools::ScratchDisc* g_pxDisc = nullptr;

class PagesShown : public MenusTest {
public:
    using MenusTest::Frames;
    using MenusTest::FramesUntil;
    using MenusTest::Stack;
    using MenusTest::TopPage;
    using MenusTest::Settle;

    static void SetUpTestSuite() {
        g_pxDisc = new tools::ScratchDisc();
        tools::WriteDemoTextFiles(g_pxDisc->Path());
        ASSERT_TRUE(tools::WriteFrontEndTiles(g_pxDisc->Path()));
        ASSERT_TRUE(tools::WriteButtonGlyphs(g_pxDisc->Path()));
        ASSERT_TRUE(tools::FrontEndExtras::Write(g_pxDisc->Path(), tools::FrontEndExtras::Videos::LeftOut));
        ASSERT_TRUE(tools::DemoMultiplayerWriter::Write(g_pxDisc->Path()));
        const tools::TextFileWriter::Font font = tools::TextFileWriter::MakeMenuFont();
        g_xGlyphs.image = tools::TextFileWriter::MakeGlyphTexture(font, font.pages[0]);
        g_xTiles.image = tools::FrontEndTileWriter::MakeTexture();
    }
    static void TearDownTestSuite() {
        delete g_pxDisc;
        g_pxDisc = nullptr;
    }

protected:
    void SetUp() override {
        MenusTest::SetUp();
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(g_pxDisc->Path());
        m_iSavedWidth = Tavik_Viewport::Width;
        m_iSavedHeight = Tavik_Viewport::Height;
        Tavik_Viewport::Width = static_cast<int32_t>(kScreenWidth);
        Tavik_Viewport::Height = static_cast<int32_t>(kScreenHeight);
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
        Tavik_TiledTextureManagement::Initialise();
        // The font as the menus load it when they start, and the letter spacing they set.
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::Initialise();
        m_pfnSavedCorruptCallback = Tavik_Wii_NAND::s_pfnNANDCorruptCallback;
        m_fSavedFontScale = KX_Menus::s_fFontScale;
        m_iSavedFontHandle = KX_Menus::s_auFontHandles[KX_FONT_MAIN];
        KX_Menus::Platform_Initialise();
        m_fSavedSpacing = Tavik_Font_System::s_fPixelSpacing;
        Tavik_Font_System::s_fPixelSpacing = KX_Menus::kMenuPixelSpacing;
        ASSERT_NE(Tavik_Font_System::GetCurrentFont(), nullptr) << "the menu font is on the disc";
        ASSERT_EQ(KX_Menus::s_auFontHandles[KX_FONT_MAIN], 0);
        // The button glyphs as the game's start-up loads them.
        ASSERT_TRUE(Tavik_Texture_Management::LoadTavikFileUsingResetGroup(
            "graphics\\buttons.tvkBE", Tavik_Texture_Management::PERMANENT_RESET_GROUP));
        m_aiSavedGlyphHandles.clear();
        for (uint32_t i = 0; i < KX_SpecialCharSystem::s_uNumSpecialChars; ++i) {
            m_aiSavedGlyphHandles.push_back(KX_SpecialCharSystem::s_axSpecialChars[i].m_iTileHandle);
        }
        KX_SpecialCharSystem::SetupTileHandles();
        TagCaps();
        g_xGlyphs.texture = Tavik_Font_System::GetCurrentFont()->m_pxGlyphPages[0].m_iTextureIndex;
        const InternalTiledTextureInfo* const tab =
            Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("tab_2.tga"));
        ASSERT_NE(tab, nullptr);
        g_xTiles.texture = tab->m_iTextureIndex;

        m_uSavedPauser = KX_Game_Core::s_uPauser;
        m_bSavedLoadSave = KX_ProfileSystem::s_bLoadSaveDisabled;
        m_bSavedCheckpointAtStart = KX_LoadAndSave::s_bCheckPointIsLevelStart;
        KX_WarningMenu::s_bActive = false;
        g_aiAskedIds.clear();
        Tavik_LocalisedText::s_pfnLookupObserver = RecordAskedId;
        s_pxRemote = m_pxRemote;
        s_pxDevice = &m_xDevice;
        m_bSavedNetworkServer = Tavik_Network::s_bServer;
        m_bSavedReady = Tavik_Network::s_bReadyForMessages;
        m_pfnSavedServerHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
        m_eSavedRequestedState = KX_Connection::s_eGameFlowRequestedState;
        m_eSavedConnectionState = KX_Connection::s_eConnectionState;
        m_bSavedIsServer = KX_Settings::s_bIsServer;
    }
    void TearDown() override {
        Tavik_LocalisedText::s_pfnLookupObserver = nullptr;
        menu_test::CloseEverything();
        Frames(2);
        KX_Lobby::Platform_GetLobby()->Shutdown();
        KX_LobbyMenu::s_xFlags = 0;
        KX_MP_Scoring::Shutdown();
        KX_Game_Core::s_bIsInitialised = false;
        Tavik_Network::s_bServer = m_bSavedNetworkServer;
        Tavik_Network::s_bReadyForMessages = m_bSavedReady;
        Tavik_Network::s_pfnProject_ServerMessageHandler = m_pfnSavedServerHandler;
        KX_Connection::s_eGameFlowRequestedState = m_eSavedRequestedState;
        KX_Connection::s_eConnectionState = m_eSavedConnectionState;
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        delete s_pxSecondRemote;
        s_pxSecondRemote = nullptr;
        KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = false;
        KX_GameStats::s_fTimeTaken = 0.0f;
        KX_GameStats::s_uTotalSalvage = 0;
        KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_LoadAndSave::s_bCheckPointIsLevelStart = m_bSavedCheckpointAtStart;
        KX_ProfileSystem::s_bLoadSaveDisabled = m_bSavedLoadSave;
        if (s_pxFlash != nullptr) {
            KX_ProfilePage::ResetStatics();
            KX_ProfileSystem::Reset();
            console::flash::ResetForTests();
            delete s_pxFlash;
            s_pxFlash = nullptr;
        }
        KX_WarningMenu::s_bActive = false;
        KX_Game_Core::s_uPauser = m_uSavedPauser;
        MenusTest::TearDown();
        Tavik_Network::Shutdown();
        for (size_t i = 0; i < m_aiSavedGlyphHandles.size(); ++i) {
            KX_SpecialCharSystem::s_axSpecialChars[i].m_iTileHandle = m_aiSavedGlyphHandles[i];
        }
        Tavik_Font_System::s_fPixelSpacing = m_fSavedSpacing;
        Tavik_Font_System::Shutdown();
        KX_Menus::s_auFontHandles[KX_FONT_MAIN] = m_iSavedFontHandle;
        KX_Menus::s_fFontScale = m_fSavedFontScale;
        Tavik_Wii_NAND::s_pfnNANDCorruptCallback = m_pfnSavedCorruptCallback;
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        Tavik_Viewport::Width = m_iSavedWidth;
        Tavik_Viewport::Height = m_iSavedHeight;
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }


public:
    // The first player's remote, which a row may disconnect.
    static inline Tavik_Wii_Controller* s_pxRemote = nullptr;
    // The menus' input device, whose keys a row may press.
    static inline menu_test::ScriptedDevice* s_pxDevice = nullptr;
    // A second player's remote, for the split-screen lobby.
    static inline Tavik_Wii_Controller* s_pxSecondRemote = nullptr;
    // The console's flash memory of a row that keeps profiles in it.
    static inline tools::ScratchDisc* s_pxFlash = nullptr;

protected:
    int32_t m_iSavedWidth = 0;
    int32_t m_iSavedHeight = 0;
    decltype(Tavik_Wii_NAND::s_pfnNANDCorruptCallback) m_pfnSavedCorruptCallback{};
    int32_t m_iSavedFontHandle = 0;
    float m_fSavedFontScale = 1.0f;
    float m_fSavedSpacing = 0.0f;
    std::vector<int32_t> m_aiSavedGlyphHandles;
    decltype(KX_Game_Core::s_uPauser) m_uSavedPauser{};
    bool m_bSavedLoadSave = true;
    bool m_bSavedCheckpointAtStart = true;
    bool m_bSavedNetworkServer = false;
    bool m_bSavedReady = false;
    decltype(Tavik_Network::s_pfnProject_ServerMessageHandler) m_pfnSavedServerHandler{};
    decltype(KX_Connection::s_eGameFlowRequestedState) m_eSavedRequestedState{};
    decltype(KX_Connection::s_eConnectionState) m_eSavedConnectionState{};
    bool m_bSavedIsServer = false;
};

// ---- Opening the pages ------------------------------------------------------------------------------------

Tavik_MenuLayer* Top() { return Tavik_MenuSystem::GetLayer(0); }

bool Settle(int32_t pageId) { return PagesShown::Settle(pageId); }

// The page the player goes to from the top page, by the go-to-page action the pages send.
bool GoTo(int32_t pageId) {
    BeginStep();
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, static_cast<uint32_t>(pageId));
    return Settle(pageId);
}

// The main menu reached through the start-up sequence, with a profile that has played the first three
// levels, unlocked every cheat and collected some salvage.
bool FrontEnd() {
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    if (!Settle(KX_MENUPAGE_MAIN)) {
        return false;
    }
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return false;
    }
    profile->m_iHighestLevelCompleted = 2;
    profile->m_iNextLevel = 3;
    profile->m_uTotalSalvage = 12000;
    for (bool& cheat : profile->m_abCheatAvailable) {
        cheat = true;
    }
    return true;
}

// The action of a list page's option, as its button sends it.
bool ChooseOption(uint32_t option) {
    auto* const page = dynamic_cast<KX_StdMenu*>(Top());
    if (page == nullptr || option >= page->m_uNumOptions) {
        return false;
    }
    BeginStep();
    return Tavik_MenuSystem::HandleMessage(&page->m_paxOptions[option].m_xAction, page);
}

// The action of a list box's row, as the list box sends it from the top page.
bool ChooseListRow(KX_MenuElement_ListBox* list, int32_t row) {
    KX_List_Item* const item = list != nullptr ? list->GetItem(row) : nullptr;
    if (item == nullptr) {
        return false;
    }
    BeginStep();
    Tavik_MenuSystem::HandleMessage(&item->m_xAction, Top());
    return true;
}
KX_MenuElement_ListBox* SectionList() {
    auto* const tab = dynamic_cast<KX_Menu_Pedia_SectionsTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
    return tab != nullptr ? tab->m_pxListBox : nullptr;
}
KX_MenuElement_ListBox* IndexList() {
    auto* const tab = dynamic_cast<KX_Menu_Pedia_IndexTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_INDEX_TAB));
    return tab != nullptr ? tab->m_pxListBox : nullptr;
}
// The extras page's third option, the encyclopaedia's sections; then the first section and its first entry.
bool OpenSectionsFromTheMainMenu() {
    return GoTo(KX_MENUPAGE_EXTRAS) && ChooseOption(2) && Settle(KX_MENUPAGE_PEDIA_SECTIONS_TAB);
}
bool OpenSections() { return FrontEnd() && OpenSectionsFromTheMainMenu(); }
bool OpenIndex() { return OpenSections() && ChooseListRow(SectionList(), 0) && Settle(KX_MENUPAGE_PEDIA_INDEX_TAB); }
bool OpenEntry() {
    return OpenIndex() && ChooseListRow(IndexList(), 0) && Settle(KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB);
}

// An item action run on the top page, as the button of an option with that item sends it.
bool RunItem(uint32_t item) {
    BeginStep();
    Tavik_MenuAction action{};
    action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    action.m_uParameter = item;
    return Tavik_MenuSystem::HandleMessage(&action, Top());
}

// A flash-memory error page, pushed as the profile store pushes it when the console's memory fails it.
bool FlashError(int32_t pageId) {
    BeginStep();
    KX_ProfileSystem::OpenErrorPage(pageId);
    return Settle(pageId);
}

// The back key's action on the top page.
bool Back() {
    BeginStep();
    return Tavik_MenuSystem::HandleMessage(&KX_Menus::s_xBackAction, Top());
}

// The digipad's tabs in its tab order.
constexpr int32_t kDigipadTabs[] = {KX_MENUPAGE_DIGIMAP, KX_MENUPAGE_MANUFACTURE, KX_MENUPAGE_UPGRADE};

// A page over play (the pause page, a game-over page), in a story game past its first checkpoint.
bool OverPlay(int32_t pageId) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
    KX_Game_Core::s_uPauser = 999;
    // A story player who has unlocked every cheat.
    auto* profile = new KX_PlayerProfile(0, false);
    profile->SetName(u"Ann");
    for (bool& cheat : profile->m_abCheatAvailable) {
        cheat = true;
    }
    KX_Settings::SetPlayerProfile(profile, 0);
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
    // As the game core opens its pages over play: the dark background, then the page.
    KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    BeginStep();
    KX_Menus::LoadPage(pageId);
    return Settle(pageId);
}
bool Paused() { return OverPlay(KX_MENUPAGE_PAUSE); }
// The pause page of a split-screen game this console hosts.
bool MultiplayerPaused() {
    KX_Settings::s_eGameType = 1;
    Tavik_Network::s_pfnProject_ServerMessageHandler = &KX_Server::MessageHandler;
    return OverPlay(KX_MENUPAGE_PAUSE);
}

// The digipad over play, on the tab it opens on, then on the tab asked for.
bool Digipad(uint32_t tab) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
    KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    BeginStep();
    KX_Menus::LoadPage(KX_MENUPAGE_DIGIPAD);
    auto* const digipad = dynamic_cast<KX_TabbedMenu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
    if (digipad == nullptr || !PagesShown::FramesUntil([] {
            const int32_t top = PagesShown::TopPage();
            return top >= KX_MENUPAGE_MANUFACTURE && top <= KX_MENUPAGE_DIGIMAP &&
                   Top()->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        })) {
        return false;
    }
    BeginStep();
    digipad->JumpToTab(tab);
    return Settle(kDigipadTabs[tab]);
}

// The lobby of a split-screen game this console hosts for two players, reached from the player count.
bool Lobby() {
    if (!FrontEnd()) {
        return false;
    }
    KX_Settings::s_bIsServer = true;
    Tavik_Network::s_bServer = true;
    KX_Lobby::Platform_GetLobby()->Shutdown();
    PagesShown::s_pxSecondRemote = new Tavik_Wii_Controller(1);
    PagesShown::s_pxSecondRemote->m_uStatus =
        Tavik_Wii_Controller::STATUS_CONNECTED | Tavik_Wii_Controller::STATUS_NUNCHUK;
    KX_Settings::SetNumberOfLocalPlayers(2);
    KX_Settings::s_eGameType = 1;
    if (!GoTo(KX_MENUPAGE_MULTIPLAYER) || !GoTo(KX_MENUPAGE_MP_SS_PLAYERS)) {
        return false;
    }
    // The lobby opens on its first tab.
    BeginStep();
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, KX_MENUPAGE_LOBBY);
    if (!Settle(KX_MENUPAGE_LOBBY_MAIN_TAB)) {
        return false;
    }
    // The game flow joins this console's players to the game it hosts, each under his profile's name.
    for (uint32_t player = 0; player < KX_Settings::s_uNumberOfLocalPlayers; ++player) {
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(player);
        if (KX_MP_Scoring::Server_AddPlayer(Tavik_Network::GetClientID() + player,
                                            profile != nullptr ? profile->GetName() : u"", nullptr) == nullptr) {
            return false;
        }
    }
    PagesShown::Frames(1);
    return true;
}
bool LobbyTab(uint32_t tab) {
    if (!Lobby()) {
        return false;
    }
    auto* const lobby = dynamic_cast<KX_LobbyMenu*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY));
    if (lobby == nullptr) {
        return false;
    }
    BeginStep();
    lobby->JumpToTab(tab);
    return Settle(KX_MENUPAGE_LOBBY_MAIN_TAB + static_cast<int32_t>(tab));
}

// The player's pointer, moved off the rows of the page on top (right of them, above the buttons at the
// frame's foot): nothing on the page has the focus.
bool PointAway() {
    static menu_test::ScriptedDevice s_xPointer(true);
    s_xPointer.m_xVector = {0.75f, 0.7f};
    Tavik_MenuInputDevice* const devices[] = {&s_xPointer};
    Tavik_MenuSystem::SetInputDevices(devices, 1);
    PagesShown::Frames(2);
    return true;
}

// The pause page's option labelled with the string, chosen.
bool ChoosePauseOption(int32_t label) {
    auto* const page = dynamic_cast<KX_PauseMenu*>(KX_Menus::GetPage(KX_MENUPAGE_PAUSE));
    if (page == nullptr) {
        return false;
    }
    BeginStep();
    for (uint32_t i = 0; i < page->m_uNumOptions; ++i) {
        if (page->m_paxOptions[i].m_iStringId == label) {
            return Tavik_MenuSystem::HandleMessage(&page->m_paxOptions[i].m_xAction, page);
        }
    }
    return false;
}

// The debriefing after a level, as the front end opens it on its return from play.
bool Debriefing(uint32_t level) {
    KX_Settings::s_uLevel = level;
    BeginStep();
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, KX_MENUPAGE_DEBRIEF_BASE);
    return Settle(KX_MENUPAGE_DEBRIEF);
}
// The debriefing of a long level played hard: every row holds a figure, several of them long ones, as the
// game core hands the player's record over when it shuts the level down.
bool FullDebriefing() {
    if (!FrontEnd()) {
        return false;
    }
    KX_GameStats::s_fTimeTaken = 7537.4f;
    KX_GameStats::s_uTotalSalvage = 104300;
    KX_PlayerInfo record(1000, 0);
    record.m_uKills = 312;
    record.m_uHeadshots = 87;
    record.m_uTankShots = 15;
    record.m_uKillMoves = 23;
    record.m_uShotsFired = 4821;
    record.m_uShotsHit = 2977;
    record.m_uDamageTaken = 18440;
    record.m_uDamageDealt = 96215;
    record.m_uSalvageCollected = 23750;
    KX_DebriefMenu::RecordDataFromPlayerInfo(&record);
    return Debriefing(2);
}

// The largest section of the encyclopaedia (its fourth, of fifteen pages, more than the list shows at
// once) for a profile that has finished the campaign and unlocked everything.
bool FullIndex() {
    if (!FrontEnd()) {
        return false;
    }
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    profile->m_iHighestLevelCompleted = 12;
    profile->m_iNextLevel = 12;
    profile->m_uTotalSalvage = 250000;
    return OpenSectionsFromTheMainMenu() && ChooseListRow(SectionList(), 3) && Settle(KX_MENUPAGE_PEDIA_INDEX_TAB);
}

// The lobby's players tab showing a player of the character who carries the underslung weapon of the same
// number, with three-figure counters.
bool LobbyPlayers(int32_t underslung) {
    if (!LobbyTab(1)) {
        return false;
    }
    for (uint32_t index = 0; index < KX_Settings::s_uNumberOfLocalPlayers; ++index) {
        KX_PlayerInfo* const record = KX_MP_Scoring::GetPlayerInfoByIndex(index);
        if (record == nullptr) {
            return false;
        }
        record->SetCharacter(underslung, underslung);
        record->m_uKills = 128;
        record->m_uTeamKills = 104;
        record->m_uSuicides = 111;
        record->m_uDeaths = 188;
        record->m_uGrenadesThrown = 140;
        record->m_uMinesLaid = 148;
        record->m_uWeapon4Kills = 108;
        record->m_uKillMoves = 100;
    }
    return true;
}

// The profile menu of a console whose flash memory holds Ann's and Bob's profiles, Ann's in use.
bool ProfilesOfAnnAndBob() {
    if (!FrontEnd()) {
        return false;
    }
    PagesShown::s_pxFlash = new tools::ScratchDisc();
    console::flash::ResetForTests();
    console::flash::SetFolder(PagesShown::s_pxFlash->Path());
    Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
    KX_ProfileSystem::Reset();
    KX_ProfilePage::ResetStatics();
    KX_ProfileSystem::s_bLoadSaveDisabled = false;
    // Stored through the store itself, as earlier runs of the game would have; then Ann's is loaded.
    KX_ProfileSystem::Platform_GetProfileList(true);
    for (const char16_t* name : {u"Ann", u"Bob"}) {
        auto* profile = new KX_PlayerProfile(0, false);
        profile->SetName(name);
        KX_Settings::SetPlayerProfile(profile, 0);
        if (!KX_ProfileSystem::Platform_SaveProfile(0, false)) {
            return false;
        }
    }
    KX_ProfileSystem::Reset();
    KX_ProfileSystem::Platform_GetProfileList(true);
    KX_ProfilePage::s_bFirstListRequest = false;
    if (!KX_ProfileSystem::Platform_LoadProfile(0, 0)) {
        return false;
    }
    KX_ProfilePage::s_uSelectedProfile = 0;
    KX_ProfilePage::s_bFirstProfileLoaded = true;
    return GoTo(KX_MENUPAGE_PROFILES);
}
// The profile menu's item, then the profile page's list, shown.
bool ProfileList(uint32_t item) {
    return ProfilesOfAnnAndBob() && RunItem(item) && PagesShown::FramesUntil([] {
               return PagesShown::TopPage() == KX_MENUPAGE_PROFILE &&
                      KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_SHOWN;
           }) && Settle(KX_MENUPAGE_PROFILE);
}
// The player asks to delete a profile and chooses Bob's.
bool DeleteBob() {
    return ProfileList(KX_ProfileMenu::ITEM_DELETE) && ChooseOption(1) && Settle(KX_MENUPAGE_CONFIRM);
}

struct PageCase {
    const char* name;
    int32_t page;  // the page on top once opened
    std::function<bool()> open;
    // A text the page must show (part of one of the texts it prints), when not empty.
    std::function<std::u16string()> shows = {};
};

// A text of the language's table.
std::u16string StringOf(int32_t id) {
    const char16_t* const text = Tavik_LocalisedText::GetString(id);
    return text != nullptr ? text : u"";
}


const PageCase kPages[] = {
    {"MainMenu", KX_MENUPAGE_MAIN,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && Back() && Settle(KX_MENUPAGE_MAIN); }},
    {"SinglePlayer", KX_MENUPAGE_SINGLE_PLAYER, [] { return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER); }},
    {"NewGameOverACampaign", KX_MENUPAGE_WARNING,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(0) && Settle(KX_MENUPAGE_WARNING); }},
    {"Difficulty", KX_MENUPAGE_DIFFICULTY,
     [] {
         // A profile without a campaign under way goes straight on to the difficulty.
         if (!FrontEnd()) {
             return false;
         }
         KX_Settings::GetPlayerProfile(0)->m_iHighestLevelCompleted = -1;
         return GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(0) && Settle(KX_MENUPAGE_DIFFICULTY);
     }},
    {"Cheats", KX_MENUPAGE_CHEATS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(2) && Settle(KX_MENUPAGE_CHEATS); }},
    {"LevelSelect", KX_MENUPAGE_SP_LEVEL,
     [] {
         return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(2) && Settle(KX_MENUPAGE_CHEATS) &&
                ChooseOption(0) && Settle(KX_MENUPAGE_SP_LEVEL);
     }},
    {"Multiplayer", KX_MENUPAGE_MULTIPLAYER, [] { return FrontEnd() && GoTo(KX_MENUPAGE_MULTIPLAYER); }},
    {"SplitScreenPlayers", KX_MENUPAGE_MP_SS_PLAYERS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_MULTIPLAYER) && GoTo(KX_MENUPAGE_MP_SS_PLAYERS); }},
    {"Options", KX_MENUPAGE_OPTIONS, [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS); }},
    {"Audio", KX_MENUPAGE_AUDIO,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && ChooseOption(1) && Settle(KX_MENUPAGE_AUDIO); }},
    {"Video", KX_MENUPAGE_VIDEO_SETTINGS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && ChooseOption(2) && Settle(KX_MENUPAGE_VIDEO_SETTINGS); }},
    {"Controls", KX_MENUPAGE_PLAYER_SETTINGS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && ChooseOption(0) && Settle(KX_MENUPAGE_PLAYER_SETTINGS); }},
    {"KeepChangedSettings", KX_MENUPAGE_CONFIRM,
     [] {
         if (!FrontEnd() || !GoTo(KX_MENUPAGE_OPTIONS)) {
             return false;
         }
         // Leaving a page whose settings changed asks first.
         BeginStep();
         KX_StdMenuBase::s_bChanged = true;
         KX_StdMenuBase::Finished(Top(), KX_StdMenuBase::FINISHED_CONFIRM_CHANGES);
         return Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"Profiles", KX_MENUPAGE_PROFILES, [] { return FrontEnd() && GoTo(KX_MENUPAGE_PROFILES); }},
    {"ChooseAProfileToDelete", KX_MENUPAGE_PROFILE,
     [] {
         if (!FrontEnd()) {
             return false;
         }
         KX_ProfilePage::s_eMode = KX_ProfilePage::MODE_CHOOSE_DELETE;
         return GoTo(KX_MENUPAGE_PROFILE);
     }},
    {"Extras", KX_MENUPAGE_EXTRAS, [] { return FrontEnd() && GoTo(KX_MENUPAGE_EXTRAS); }},
    {"Cinematics", KX_MENUPAGE_CINEMATICS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_EXTRAS) && ChooseOption(1) && Settle(KX_MENUPAGE_CINEMATICS); }},
    {"EncyclopaediaSections", KX_MENUPAGE_PEDIA_SECTIONS_TAB, [] { return OpenSections(); }},
    {"EncyclopaediaIndex", KX_MENUPAGE_PEDIA_INDEX_TAB, [] { return OpenIndex(); }},
    {"EncyclopaediaEntry", KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, [] { return OpenEntry(); }},
    {"EncyclopaediaEntryText", KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
     [] {
         if (!OpenEntry()) {
             return false;
         }
         auto* const entry = dynamic_cast<KX_TabbedMenu*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_ENTRY));
         BeginStep();
         return entry != nullptr && entry->NextTab() && Settle(KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB);
     }},
    {"Debriefing", KX_MENUPAGE_DEBRIEF, [] { return FrontEnd() && Debriefing(2); }},
    {"FullDebriefing", KX_MENUPAGE_DEBRIEF, [] { return FullDebriefing(); }},
    {"DamagedProfileFile", KX_MENUPAGE_WII_ERROR_A, [] { return FrontEnd() && FlashError(KX_MENUPAGE_WII_ERROR_A); }},
    {"NoRoomToSave", KX_MENUPAGE_WII_ERROR_B, [] { return FrontEnd() && FlashError(KX_MENUPAGE_WII_ERROR_B); }},
    {"TooManyFiles", KX_MENUPAGE_WII_ERROR_C, [] { return FrontEnd() && FlashError(KX_MENUPAGE_WII_ERROR_C); }},
    {"MissingController", KX_MENUPAGE_MESSAGE_BOX,
     [] {
         if (!FrontEnd()) {
             return false;
         }
         // The remote drops out: the driver's check puts up the console's message.
         BeginStep();
         PagesShown::s_pxRemote->m_uStatus = 0;
         return Settle(KX_MENUPAGE_MESSAGE_BOX);
     }},
    {"Lobby", KX_MENUPAGE_LOBBY_MAIN_TAB, [] { return Lobby(); }},
    {"LobbyPlayers", KX_MENUPAGE_LOBBY_PLAYERS_TAB, [] { return LobbyTab(1); }},
    {"LobbyCharacter", KX_MENUPAGE_LOBBY_CHARACTER_TAB, [] { return LobbyTab(2); }},
    {"LobbyOptions", KX_MENUPAGE_LOBBY_OPTIONS_TAB, [] { return LobbyTab(3); }},
    {"PressStart", KX_MENUPAGE_INITIAL,
     [] {
         // It leaves at the first key, so it is looked at as soon as it is in.
         KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
         return PagesShown::FramesUntil([] {
             return PagesShown::TopPage() == KX_MENUPAGE_INITIAL && Top()->m_ePhase == TAVIK_MENULAYER_ACTIVE;
         });
     }},
    {"Keyboard", KX_MENUPAGE_TEXT_ENTRY,
     [] {
         if (!FrontEnd() || !GoTo(KX_MENUPAGE_PROFILES)) {
             return false;
         }
         // The rename row is a text entry: pressing A on it opens the keyboard.
         auto* const page = dynamic_cast<KX_StdMenu*>(Top());
         for (uint32_t row = 0; page != nullptr && row < page->GetNumVisibleRows(); ++row) {
             KX_StdMenuElement_TextButton* const button = page->GetRowButton(row);
             if (button->GetOption() != nullptr && button->GetOption()->m_uKind == KX_MENUOPTION_TEXT_ENTRY) {
                 BeginStep();
                 PagesShown::s_pxDevice->m_bPrimary = true;
                 button->HandleInput(0);
                 PagesShown::s_pxDevice->m_bPrimary = false;
                 return Settle(KX_MENUPAGE_TEXT_ENTRY);
             }
         }
         return false;
     }},
    {"DebriefingAfterTheLastLevel", KX_MENUPAGE_WARNING,
     [] {
         if (!FrontEnd()) {
             return false;
         }
         // The first time the campaign is finished, the debriefing says so.
         KX_Settings::s_uLevel = 12;
         KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = true;
         BeginStep();
         KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, KX_MENUPAGE_DEBRIEF_BASE);
         return Settle(KX_MENUPAGE_WARNING);
     }},
    {"Pause", KX_MENUPAGE_PAUSE, [] { return Paused(); }},
    {"Scores", KX_MENUPAGE_MP_SCORES,
     [] {
         KX_Settings::s_eGameType = 1;
         return OverPlay(KX_MENUPAGE_MP_SCORES);
     }},
    {"MultiplayerGameOver", KX_MENUPAGE_MP_GAME_OVER,
     [] {
         KX_Settings::s_eGameType = 1;
         return OverPlay(KX_MENUPAGE_MP_GAME_OVER);
     }},
    {"DigipadMap", KX_MENUPAGE_DIGIMAP, [] { return Digipad(0); }},
    {"DigipadManufacture", KX_MENUPAGE_MANUFACTURE, [] { return Digipad(1); }},
    {"DigipadUpgrades", KX_MENUPAGE_UPGRADE, [] { return Digipad(2); }},
    {"Killed", KX_MENUPAGE_CAMPAIGN_DEATH, [] { return OverPlay(KX_MENUPAGE_CAMPAIGN_DEATH); }},
    {"LevelFailed", KX_MENUPAGE_CAMPAIGN_FAILED, [] { return OverPlay(KX_MENUPAGE_CAMPAIGN_FAILED); }},
    {"KilledRestartTheLevel", KX_MENUPAGE_CONFIRM,
     [] {
         return OverPlay(KX_MENUPAGE_CAMPAIGN_DEATH) && RunItem(KX_GameOverScreen::ITEM_RESTART_LEVEL) &&
                Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"QuitTheLevel", KX_MENUPAGE_CONFIRM,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kQuitString) && Settle(KX_MENUPAGE_CONFIRM); }},
    {"RestartTheLevel", KX_MENUPAGE_CONFIRM,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kRestartLevelString) && Settle(KX_MENUPAGE_CONFIRM); }},
    {"RestartFromTheCheckpoint", KX_MENUPAGE_CONFIRM,
     [] {
         return Paused() && ChoosePauseOption(KX_PauseMenu::kRestartCheckpointString) && Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"PauseCheats", KX_MENUPAGE_CHEATS,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kCheatsString) && Settle(KX_MENUPAGE_CHEATS); }},
    {"PauseOptions", KX_MENUPAGE_OPTIONS,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kOptionsString) && Settle(KX_MENUPAGE_OPTIONS); }},
    {"FullEncyclopaediaIndex", KX_MENUPAGE_PEDIA_INDEX_TAB, [] { return FullIndex(); }},
    {"LobbyPlayersGrenadeLauncher", KX_MENUPAGE_LOBBY_PLAYERS_TAB, [] { return LobbyPlayers(0); }},
    {"LobbyPlayersShockGun", KX_MENUPAGE_LOBBY_PLAYERS_TAB, [] { return LobbyPlayers(1); }},
    {"LobbyPlayersFlamer", KX_MENUPAGE_LOBBY_PLAYERS_TAB, [] { return LobbyPlayers(2); }},
    {"LobbyPlayersMineLayer", KX_MENUPAGE_LOBBY_PLAYERS_TAB, [] { return LobbyPlayers(3); }},
    // With the pointer off its rows nothing on the tab has the focus: the tab says how to choose.
    {"LobbyOptionsWithItsFooter", KX_MENUPAGE_LOBBY_OPTIONS_TAB, [] { return LobbyTab(3) && PointAway(); },
     [] { return StringOf(872); }},
    {"MultiplayerPause", KX_MENUPAGE_PAUSE, [] { return MultiplayerPaused(); }},
    {"MultiplayerRestartTheLevel", KX_MENUPAGE_CONFIRM,
     [] {
         return MultiplayerPaused() && ChoosePauseOption(KX_PauseMenu::kRestartLevelString) &&
                Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"MultiplayerEndTheGame", KX_MENUPAGE_CONFIRM,
     [] {
         return MultiplayerPaused() && ChoosePauseOption(KX_PauseMenu::kEndGameString) && Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"MultiplayerQuit", KX_MENUPAGE_CONFIRM,
     [] { return MultiplayerPaused() && ChoosePauseOption(KX_PauseMenu::kQuitString) && Settle(KX_MENUPAGE_CONFIRM); }},
    // Ann's, Bob's and the entry that makes a new one.
    {"LoadAProfile", KX_MENUPAGE_PROFILE, [] { return ProfileList(KX_ProfileMenu::ITEM_LOAD); }},
    // The question names the profile that is about to go.
    {"DeleteAProfile", KX_MENUPAGE_CONFIRM, [] { return DeleteBob(); }, [] { return std::u16string(u"Bob"); }},
};

// ---- What a page shows ------------------------------------------------------------------------------------

// The page whose frame a page's elements lie in: a tab page's is its tabbed page's.
KX_StdMenuBase* FramedPage(KX_StdMenuBase* page) {
    if (auto* tab = dynamic_cast<KX_MenuTab*>(page); tab != nullptr && tab->m_pxParent != nullptr) {
        return tab->m_pxParent;
    }
    return page;
}

// The lines of a text: its cells side by side at one height, each line's box.
std::vector<Box> LinesOfText(const Printed& text) {
    std::vector<Box> lines;
    for (const Box& cell : text.cells) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&cell](const Box& box) { return std::fabs(box.top - cell.top) <= 1.0f; });
        if (line == lines.end()) {
            lines.push_back(cell);
        } else {
            line->Add(cell);
        }
    }
    return lines;
}

// Where the lines of one text touch, or "": the ink of a line ends at least a pixel above the next's.
std::string LinesTouching(const Printed& text) {
    for (size_t i = 0; i < text.ink.size(); ++i) {
        for (size_t j = 0; j < text.ink.size(); ++j) {
            const Box& upper = text.ink[i];
            const Box& lower = text.ink[j];
            const bool nextLine = text.cells[j].top > text.cells[i].top + 1.0f;
            const bool sideBySide = upper.left < lower.right && lower.left < upper.right;
            if (nextLine && sideBySide && !upper.Empty() && !lower.Empty() && lower.top - upper.bottom < 1.0f) {
                return text.Name() + ": its lines touch at " + lower.Describe();
            }
        }
    }
    return "";
}

// Where two texts meet, or "" when they stand clear: their glyphs overlap, or they share a line closer
// than the blanks two texts keep between them.
bool EndsInAColon(const std::u16string& text) {
    const size_t last = text.find_last_not_of(u' ');
    return last != std::u16string::npos && text[last] == u':';
}
std::string Meeting(const Printed& a, const Printed& b, float blank) {
    for (const Box& cellA : a.cells) {
        for (const Box& cellB : b.cells) {
            if (cellA.Overlaps(cellB)) {
                return a.Name() + " and " + b.Name() + " overlap at " + cellA.Describe();
            }
        }
    }
    for (const Box& lineA : LinesOfText(a)) {
        for (const Box& lineB : LinesOfText(b)) {
            const bool sameLine = lineA.top < lineB.bottom - kSlack && lineB.top < lineA.bottom - kSlack;
            const float gap = std::max(lineB.left - lineA.right, lineA.left - lineB.right);
            const Printed& left = lineA.left < lineB.left ? a : b;
            const float smallestGap = blank * (EndsInAColon(left.text) ? kBlanksAfterAColon : kBlanksBetweenTexts);
            if (sameLine && gap < smallestGap - kSlack) {
                std::ostringstream out;
                out << a.Name() << " and " << b.Name() << " stand " << gap << " px apart on one line at "
                    << lineA.Describe();
                return out.str();
            }
        }
    }
    return "";
}

// The problems of one page (and, for a tab page, of its tabbed page), each on a line.
std::string Problems(const char* pageName, KX_StdMenuBase* page, const std::u16string& mustShow) {
    std::ostringstream problems;
    KX_StdMenuBase* const framed = FramedPage(page);
    const KX_MenuElement_Frame* const frame = framed->GetFrame();
    const bool hasFrame = frame != nullptr && frame->IsVisible();
    const float frameLeft = hasFrame ? frame->GetLeft() * kScreenWidth : 0.0f;
    const float frameTop = hasFrame ? frame->GetTop() * kScreenHeight : 0.0f;
    const float frameRight = hasFrame ? frame->GetRight() * kScreenWidth : kScreenWidth;
    const float frameBottom = hasFrame ? frame->GetBottom() * kScreenHeight : kScreenHeight;

    std::vector<KX_StdMenuBase*> layers = {page};
    if (framed != page) {
        layers.push_back(framed);
    }
    // Each element on its own: it draws, on the screen and inside the frame.
    std::vector<Box> buttons;
    std::vector<Quad> elementQuads;
    for (KX_StdMenuBase* layer : layers) {
        int index = 0;
        for (auto* node = layer->m_xElements.GetHead(); node != nullptr; node = node->m_pxNext, ++index) {
            Tavik_MenuElement* const element = node->m_xData;
            std::vector<Quad> quads;
            bool glyphs = false;
            {
                const Drawing drawn;
                element->Render();
                quads = drawn.quads;
                glyphs = drawn.HasGlyphs();
            }
            Box box;
            for (const Quad& quad : quads) {
                box.Add(BoundsOf(quad));
            }
            elementQuads.insert(elementQuads.end(), quads.begin(), quads.end());
            std::string name = "element " + std::to_string(index);
            bool mustDraw = false;
            bool mustShowGlyphs = false;
            if (auto* button = dynamic_cast<KX_StdMenuElement_TextButton*>(element)) {
                const std::string label = TextOf(*button);
                name = "button '" + label + "'";
                mustShowGlyphs = !label.empty();
                if (!box.Empty()) {
                    buttons.push_back(box);
                }
            } else if (dynamic_cast<KX_MenuElement_Frame*>(element) != nullptr) {
                name = "frame";
                mustDraw = static_cast<KX_MenuElement_Frame*>(element)->IsVisible();
            } else if (auto* inner = dynamic_cast<KX_MenuElement_InnerFrame*>(element)) {
                name = "inner frame";
                mustDraw = inner->IsVisible();
            } else if (auto* list = dynamic_cast<KX_MenuElement_ListBox*>(element)) {
                name = "list of " + std::to_string(list->GetNumberOfItems()) + " rows";
                mustShowGlyphs = list->GetNumberOfItems() != 0;
            } else if (auto* text = dynamic_cast<Tavik_MenuElement_Text*>(element)) {
                const std::string shown = TextOf(*text);
                name = "text '" + shown + "'";
                mustShowGlyphs = !shown.empty();
            }
            if (mustShowGlyphs && !glyphs) {
                problems << pageName << ": " << name << " draws no glyph\n";
            }
            if (mustDraw && quads.empty()) {
                problems << pageName << ": " << name << " draws nothing\n";
            }
            if (box.Empty()) {
                continue;
            }
            if (!box.Inside(0.0f, 0.0f, kScreenWidth, kScreenHeight)) {
                problems << pageName << ": " << name << " leaves the screen: " << box.Describe() << "\n";
            }
            // The frame's own side pieces lie outside its rectangle.
            if (hasFrame && element != frame && !box.Inside(frameLeft, frameTop, frameRight, frameBottom)) {
                problems << pageName << ": " << name << " leaves the frame: " << box.Describe() << "\n";
            }
        }
    }

    // The whole page as it is drawn: every text it prints and every line and cap of its art.
    const Drawing whole;
    for (KX_StdMenuBase* layer : layers) {
        layer->Render();
    }
    const float fontScale = KX_Menus::s_fFontScale;
    const float blank = Tavik_Font_System::GetWidthOfString(u" ", fontScale);
    bool shown = mustShow.empty();
    for (size_t i = 0; i < whole.texts.size(); ++i) {
        const Printed& text = whole.texts[i];
        if (text.cells.empty()) {
            continue;
        }
        shown = shown || text.text.find(mustShow) != std::u16string::npos;
        if (text.smallestScale < kSmallestScale * fontScale - 0.001f) {
            problems << pageName << ": " << text.Name() << " is drawn at " << text.smallestScale / fontScale
                     << " of the menu font's size\n";
        }
        for (size_t j = i + 1; j < whole.texts.size(); ++j) {
            if (!whole.texts[j].cells.empty()) {
                const std::string meeting = Meeting(text, whole.texts[j], blank);
                if (!meeting.empty()) {
                    problems << pageName << ": " << meeting << "\n";
                }
            }
        }
        if (const std::string touching = LinesTouching(text); !touching.empty()) {
            problems << pageName << ": " << touching << "\n";
        }
        std::set<std::string> crossed;
        for (const Box& ink : text.ink) {
            for (const Mark& mark : whole.marks) {
                if (ink.Overlaps(mark.box) && crossed.insert(mark.what).second) {
                    problems << pageName << ": " << text.Name() << " crosses " << mark.what << " at "
                             << mark.box.Describe() << "\n";
                }
            }
        }
        // A text may stand on a picture (a label on a map) or beside it, not across its edge.
        Box ink;
        for (const Box& glyph : text.ink) {
            ink.Add(glyph);
        }
        for (const Box& picture : whole.pictures) {
            if (ink.Overlaps(picture) && !ink.Inside(picture.left, picture.top, picture.right, picture.bottom)) {
                problems << pageName << ": " << text.Name() << " runs across the edge of the picture at "
                         << picture.Describe() << "\n";
            }
        }
        // What the page prints itself (footers, prompts, captions), not an element: on the screen, in
        // the frame, and not under a button.
        const bool printedByElement =
            std::any_of(elementQuads.begin(), elementQuads.end(),
                        [&text](const Quad& quad) { return SameQuad(quad, text.quads.front()); });
        if (printedByElement) {
            continue;
        }
        // A footer or prompt (the page's own print in the footers' grey) stands at the menu font's own size
        // on one line: drawn smaller to fit, or wrapped at the smallest size, its one-texel strokes fall
        // between pixels.
        if ((text.quads.front().m_uColour & 0x00FFFFFFu) == KX_StdMenuBase::kFooterRGB) {
            if (std::fabs(text.smallestScale - fontScale) > 0.001f) {
                problems << pageName << ": the footer " << text.Name() << " is drawn at "
                         << text.smallestScale / fontScale << " of the menu font's size\n";
            }
            if (const size_t lines = LinesOfText(text).size(); lines > 1) {
                problems << pageName << ": the footer " << text.Name() << " wraps onto " << lines << " lines\n";
            }
        }
        const Box bounds = text.Bounds();
        if (!bounds.Inside(0.0f, 0.0f, kScreenWidth, kScreenHeight)) {
            problems << pageName << ": " << text.Name() << " leaves the screen: " << bounds.Describe() << "\n";
        }
        if (hasFrame && !bounds.Inside(frameLeft, frameTop, frameRight, frameBottom)) {
            problems << pageName << ": " << text.Name() << " leaves the frame: " << bounds.Describe() << "\n";
        }
        for (const Box& button : buttons) {
            if (bounds.Overlaps(button)) {
                problems << pageName << ": " << text.Name() << " " << bounds.Describe()
                         << " lies under the button at " << button.Describe() << "\n";
            }
        }
    }
    if (!shown) {
        problems << pageName << ": shows no '" << Narrow(mustShow) << "'\n";
    }
    return problems.str();
}

class EveryPage : public PagesShown, public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(EveryPage, ShowsEveryTextWholeAndInTheLanguage) {
    const PageCase& row = kPages[std::get<0>(GetParam())];
    const Language& language = kLanguages[std::get<1>(GetParam())];
    LoadLanguage(language);
    ASSERT_TRUE(row.open()) << row.name << ": the page did not come up; the stack is "
                            << ::testing::PrintToString(Stack());
    auto* const page = dynamic_cast<KX_StdMenuBase*>(Top());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(TopPage(), row.page);

    EXPECT_EQ(Problems(row.name, page, row.shows ? row.shows() : std::u16string()), "");

    std::ostringstream missing;
    Tavik_LocalisedText::s_pfnLookupObserver = nullptr;
    for (const auto& [pageId, id] : g_aiAskedIds) {
        const bool table = pageId == Tavik_LocalisedText::kTablePage;
        const char16_t* const text =
            table ? Tavik_LocalisedText::GetString(id) : Tavik_LocalisedText::GetString(id, pageId);
        if (text == nullptr || text[0] == 0) {
            missing << "(" << row.name << ", " << id;
            if (!table) {
                missing << " of text page " << pageId;
            }
            missing << ", " << language.name << ")\n";
        }
    }
    EXPECT_EQ(missing.str(), "") << "texts the page asks for that the language's file lacks";
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
    return std::string(kPages[std::get<0>(info.param)].name) + "_" + kLanguages[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryPage,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kPages)),
                                            ::testing::Range<size_t>(0, std::size(kLanguages))),
                         RowName);

// The confirm page's second text wraps inside the frame: a long one stays left of the frame's right edge.
TEST_F(PagesShown, TheConfirmPagesSecondTextStaysInsideTheFrame) {
    LoadLanguage(kLanguages[0]);
    ASSERT_TRUE(Paused() && ChoosePauseOption(KX_PauseMenu::kQuitString) && Settle(KX_MENUPAGE_CONFIRM));
    auto* const page = static_cast<KX_ConfirmMenu*>(Top());
    const std::u16string words = u"A question whose second text runs on and on, far past the width of the frame "
                                 u"around it, so that it has to wrap over several lines";
    page->m_pwszSecondText = words.c_str();
    const Drawing drawn;
    page->Render();
    const auto second = std::find_if(drawn.texts.begin(), drawn.texts.end(),
                                     [&words](const Printed& text) { return text.text == words; });
    ASSERT_NE(second, drawn.texts.end());
    const Box box = second->Bounds();
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(LinesOfText(*second).size(), 1u) << "it wraps";
    EXPECT_GE(box.left, page->GetFrame()->GetLeft() * kScreenWidth - kSlack);
    EXPECT_LE(box.right, page->GetFrame()->GetRight() * kScreenWidth + kSlack);
    EXPECT_LE(box.right, 0.78f * kScreenWidth + kSlack) << "the box ends at x 0.78";
    page->m_pwszSecondText = nullptr;
}

}  // namespace KX_MenuPagesShown_test_scope
}  // namespace
