/*
 * Scrolls the credits table up the screen and then moves the game on. OnActivate loads the
 * credits' text page and puts the scroll offset at the bottom edge; Update lowers the offset, and
 * Render prints the whole table from it and sets m_bFinished once the end has passed the top. The
 * next Update then calls Leave, as a key press does through HandleControllerInput. m_bLeaving lets
 * Leave act once per activation, and s_bCameFromExtrasMenu chooses where it goes.
 */
#include "game/menus/KX_Credits_Menu.h"

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Game_Core.h"
#include "game/menus/KX_Menus.h"

// Printed in this order; the string ids run from 0 to 82, each used once. The length must match
// kNumCredits: a record removed without lowering it would leave a zeroed one at the end, which
// prints string 0 again as a heading.
const KX_CreditRecord g_axCredits[KX_Credits_Menu::kNumCredits] = {
    {0, 0, -1},
    {1, 1, -1},
    {2, 2, 3},
    {2, 4, 5},
    {2, 6, 7},
    {2, 8, 9},
    {2, 10, 11},
    {1, 12, -1},
    {2, 13, 14},
    {2, 15, 16},
    {2, 17, 18},
    {2, 19, 20},
    {2, 21, 22},
    {2, 23, 24},
    {2, 25, 26},
    {2, 27, 28},
    {2, 29, 30},
    {2, 31, 32},
    {2, 33, 34},
    {2, 35, 36},
    {2, 37, 38},
    {2, 39, 40},
    {2, 41, 42},
    {2, 43, 44},
    {2, 45, 46},
    {1, 47, -1},
    {2, 48, 49},
    {2, 50, 51},
    {2, 52, 53},
    {2, 54, 55},
    {2, 56, 57},
    {2, 58, -1},
    {0, 59, -1},
    {2, 60, -1},
    {2, 61, 62},
    {2, 63, 64},
    {2, 65, 66},
    {2, 67, 68},
    {2, 69, 70},
    {2, 71, 72},
    {0, 73, -1},
    {2, 74, 75},
    {2, 76, 77},
    {0, 78, -1},
    {2, 79, 80},
    {2, 81, -1},
    {2, 82, -1},};

namespace {
constexpr int32_t kDebriefPage = KX_MENUPAGE_DEBRIEF_BASE;
constexpr uint32_t kHeadingFormat = 0x2185;
constexpr uint32_t kLineFormat = 0x2183;
constexpr uint32_t kColour = 0xFFCCCCCCu;
constexpr float kEntryIndent = 0.08f;
// The column the credits are printed in, across the screen.
constexpr float kColumnLeft = 0.4f;
constexpr float kColumnRight = 0.9f;

// A string of the credits' text page; a missing one (no page, no string) is an empty text.
const char16_t* CreditString(int32_t id) {
    // Null tells Render to skip the string altogether, while an empty text still goes through
    // printing and, as a first string, still gets its blank line.
    if (id < 0) {
        return nullptr;
    }
    static const uint32_t s_uPage = Tavik_GetHashID(KX_Credits_Menu::kTextPageName);
    const char16_t* const text = Tavik_LocalisedText::GetString(id, s_uPage);
    return text != nullptr ? text : u"";
}
}  // namespace

bool KX_Credits_Menu::s_bCameFromExtrasMenu = false;

// Construction sets the flag, so whoever wants the debriefing after the credits has to clear it
// once the page exists.
KX_Credits_Menu::KX_Credits_Menu() : KX_StdMenuBase(KX_MENUPAGE_CREDITS, nullptr, true) { s_bCameFromExtrasMenu = true; }

KX_Credits_Menu::~KX_Credits_Menu() = default;

bool KX_Credits_Menu::OnActivate() {
    // The text page is loaded under reset group 0 so that ResetPages(0) in OnDeactivate drops it;
    // the group in force before is then put back for later loads.
    const int32_t group = Tavik_LocalisedText::GetCurPageResetGroup();
    Tavik_LocalisedText::SetPageResetGroup(0);
    Tavik_ChunkLoading_System::LoadTavikFile(kTextFile, nullptr);
    Tavik_LocalisedText::SetPageResetGroup(group);
    m_iScrollOffset = Tavik_Viewport::Height;
    m_bFinished = false;
    m_bLeaving = false;
    const bool result = KX_StdMenuBase::OnActivate();
    m_pxBackAction = nullptr;
    m_fElapsedTime = 0.0f;
    return result;
}

bool KX_Credits_Menu::OnDeactivate() {
    Tavik_LocalisedText::ResetPages(0);
    return KX_StdMenuBase::OnDeactivate();
}

bool KX_Credits_Menu::Update() {
    // A fixed step per update, whatever the frame time, while the key delay counts game time. From
    // a height of 480 the offset reaches 0 after 240 updates.
    m_iScrollOffset -= kScrollPixelsPerFrame;
    m_fElapsedTime += Tavik_Timers::s_fGameTime;
    if (m_bFinished) {
        Leave();
    }
    return KX_StdMenuBase::Update();
}

bool KX_Credits_Menu::Render() {
    const float height = static_cast<float>(Tavik_Viewport::Height);
    // Positions below are fractions of the height, so a zero height would divide by zero;
    // m_bFinished keeps its value on this way out.
    if (!(height > 0.0f)) {
        return true;
    }
    // The credits stand on nothing but their shadows over the bright credits world. In 16:9 they are
    // printed pixel for pixel as in 4:3, in the column where the squeeze puts it: squeezed, each one-texel
    // stroke and its shadow would spread over two pixels, the pale letters greyed and their shadows too
    // faint, under 3:1 on the white floor.
    const Tavik_Render::UnsqueezedDrawing unsqueezed;
    const float left = unsqueezed.WasSqueezed() ? Tavik_Render::SqueezedScreenFraction(kColumnLeft) : kColumnLeft;
    const float right = unsqueezed.WasSqueezed() ? Tavik_Render::SqueezedScreenFraction(kColumnRight) : kColumnRight;
    // The indent is a width, so it is only scaled, while the column's edges are screen positions
    // and have to be mapped.
    const float indent = unsqueezed.WasSqueezed() ? kEntryIndent * Tavik_Render::kWidescreenSqueeze : kEntryIndent;
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const float scale = KX_Menus::s_fFontScale;
    // An offset of 120 in a height of 480 starts the text at 0.25; below zero the start is already
    // above the screen.
    float y = static_cast<float>(m_iScrollOffset) / height;
    for (const KX_CreditRecord& record : g_axCredits) {
        // Made afresh for each record, so that the indent given to a second string does not carry
        // over to the next record.
        Tavik_Bounding_Rectangle rect{left, 0.0f, right, 1.0f};
        const bool heading = record.m_eKind == 0;
        const float x = heading ? 0.5f : 0.0f;
        const uint32_t format = heading ? kHeadingFormat : kLineFormat;
        if (const char16_t* const first = CreditString(record.m_iFirstString)) {
            // A blank line's height goes before each first string; a second string follows its
            // first without a gap.
            y += Tavik_Font_System::GetHeightOfText(u" ", &rect, 1.0f, scale, format);
            Tavik_Font_System::PrintLongString(first, &rect, x, y, 1.0f, scale, kColour, format);
            y += Tavik_Font_System::GetHeightOfText(first, &rect, 1.0f, scale, format);
        }
        if (const char16_t* const second = CreditString(record.m_iSecondString)) {
            if (record.m_eKind == 2) {
                rect.m_fLeft += indent;
            }
            Tavik_Font_System::PrintLongString(second, &rect, x, y, 1.0f, scale, kColour, format);
            y += Tavik_Font_System::GetHeightOfText(second, &rect, 1.0f, scale, format);
        }
    }
    // Everything has left the top of the screen.
    m_bFinished = y < 0.0f;
    return true;
}

bool KX_Credits_Menu::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    // The press must come after the delay has passed; one made earlier is dropped, not remembered.
    if (device != nullptr && m_fElapsedTime > kKeyDelay &&
        (device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED) ||
         device->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED))) {
        Leave();
    }
    return false;
}

void KX_Credits_Menu::Leave() {
    if (m_bLeaving) {
        return;
    }
    m_bLeaving = true;
    // From the extras page the menus close and the front end is loaded again through a delayed
    // request; otherwise the debriefing page is opened.
    if (s_bCameFromExtrasMenu) {
        KX_Menus::ClearAll();
        KX_Game_Core::ResetLevelStatus();
        KX_Menus::s_bLoadingCreditsEnvironment = false;
        KX_Menus::SetDelayedRequest(KX_Menus::kRequestUnloadToFrontEnd);
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL, this);
    } else {
        KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, kDebriefPage);
    }
}
