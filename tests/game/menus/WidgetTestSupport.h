// Shared pieces of the standard widget tests: a 640 x 480 screen with the test font, the front end's
// tiles registered by hash on textures of their own, a recorder of the overlay quads drawn, an input
// device whose every answer the test sets, and a page whose list the test controls.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/menus/KX_MenuPageID.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuBase.h"
#include "tests/engine/text/TextTestSupport.h"

namespace widget_test {

constexpr float kWidth = 640.0f;
constexpr float kHeight = 480.0f;
// The caret glyph takes a slot of the test font's sparse page, so a drawn caret can be told apart.
constexpr char16_t kCaret = 0xE850;
constexpr uint32_t kCaretSlot = 6;

// One overlay quad as drawn: its top-left and bottom-right corners in pixels.
struct Drawn {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    uint32_t colour;
    int32_t texture;

    // Screen fractions, for comparing with widget positions.
    float Left() const { return left / kWidth; }
    float Top() const { return top / kHeight; }
    float Right() const { return right / kWidth; }
    float Bottom() const { return bottom / kHeight; }
    bool MirroredTopToBottom() const { return v0 > v1; }
    bool MirroredLeftToRight() const { return u0 > u1; }
};

class QuadLog {
public:
    QuadLog() {
        s_pxActive = this;
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Observe;
    }
    ~QuadLog() {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        s_pxActive = nullptr;
    }
    QuadLog(const QuadLog&) = delete;
    QuadLog& operator=(const QuadLog&) = delete;

    std::vector<Drawn> WithTexture(int32_t texture) const {
        std::vector<Drawn> quads;
        for (const Drawn& quad : m_axQuads) {
            if (quad.texture == texture) {
                quads.push_back(quad);
            }
        }
        return quads;
    }
    // The text drawn with the test font, the caret shown as '|'.
    std::u16string Text() const {
        std::u16string text;
        for (const Drawn& quad : m_axQuads) {
            if (quad.texture == text_test::kDenseTexture) {
                const int32_t column = static_cast<int32_t>(quad.u0 * 16.0f + 0.001f);
                const int32_t row = static_cast<int32_t>(quad.v0 * 16.0f + 0.001f);
                text.push_back(static_cast<char16_t>(u' ' + row * 16 + column));
            } else if (quad.texture == text_test::kSparseTexture &&
                       std::fabs(quad.u0 - static_cast<float>(kCaretSlot) / 32.0f) < 1e-4f) {
                text.push_back(u'|');
            }
        }
        return text;
    }
    void Clear() { m_axQuads.clear(); }

    std::vector<Drawn> m_axQuads;

private:
    static void Observe(const Tavik_Overlay_Quad& quad, bool /*clearFlags*/) {
        s_pxActive->m_axQuads.push_back({quad.m_afX[0], quad.m_afY[0], quad.m_afX[2], quad.m_afY[2], quad.m_afU[0],
                                         quad.m_afV[0], quad.m_afU[2], quad.m_afV[2], quad.m_uColour,
                                         quad.m_iTextureIndex});
    }
    static inline QuadLog* s_pxActive = nullptr;
};

// Registers a tile covering a whole 64 x 64 texture under the hash, drawn from the given texture index.
inline void AddTile(uint32_t hash, int32_t texture) {
    Tavik_TiledTextureInfo info;
    info.m_fRight = 1.0f;
    info.m_fBottom = 1.0f;
    info.m_fWidth = 64.0f;
    info.m_fHeight = 64.0f;
    const int32_t handle = Tavik_TiledTextureManagement::AddTile(hash, info);
    ASSERT_GE(handle, 0);
    Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = texture;
}

// An input device whose answers the test sets. The vector is the pointer position of a pointer device
// and the pushed direction of a directional one, for every press type.
class TestDevice : public Tavik_MenuInputDevice {
public:
    explicit TestDevice(bool pointer = false) : Tavik_MenuInputDevice(pointer) {}

    Tavik_Vector_2 GetCurrentVector(PressType /*type*/) override { return m_xVector; }
    bool IsPrimaryKeyDepressed(PressType type) override {
        switch (type) {
            case PRESS_HELD:
                return m_bPrimaryHeld || m_bPrimaryPressed;
            case PRESS_PRESSED:
            case PRESS_REPEAT:
                return m_bPrimaryPressed;
            default:
                return false;
        }
    }
    bool IsBackKeyDepressed(PressType type) override { return type == PRESS_PRESSED && m_bBack; }
    bool Update() override { return true; }
    int32_t GetScrollDir() override { return m_iScrollDir; }

    void Release() {
        m_bPrimaryHeld = false;
        m_bPrimaryPressed = false;
        m_bBack = false;
        m_iScrollDir = SCROLL_NONE;
        m_xVector = {};
    }

    Tavik_Vector_2 m_xVector;
    bool m_bPrimaryHeld = false;
    bool m_bPrimaryPressed = false;
    bool m_bBack = false;
    int32_t m_iScrollDir = SCROLL_NONE;
};

// A standard page (not registered in the page table) whose list of `count` entries shows `visible` from
// `first` on; ScrollMenu moves that window by one, as a list page does, and is logged.
class ListPage : public KX_StdMenuBase {
public:
    ListPage() : KX_StdMenuBase(static_cast<KX_MenuPageID>(KX_MENUPAGE_COUNT), nullptr, false) {
        m_fAlpha = 1.0f;
    }

    uint32_t GetFlags() override { return m_uFlags; }
    float GetVisibleSectionOffset() override {
        return m_uCount == 0 ? 0.0f : static_cast<float>(m_uFirst) / static_cast<float>(m_uCount);
    }
    float GetVisibleSectionProportion() override {
        return m_uCount <= m_uVisible ? 1.0f : static_cast<float>(m_uVisible) / static_cast<float>(m_uCount);
    }
    void ScrollMenu(bool up, bool immediate) override {
        m_asScrolls.push_back(std::string(up ? "up" : "down") + (immediate ? " now" : ""));
        if (up && m_uFirst > 0) {
            --m_uFirst;
        } else if (!up && m_uFirst + m_uVisible < m_uCount) {
            ++m_uFirst;
        }
    }

    uint32_t m_uFlags = 0;
    uint32_t m_uCount = 0;
    uint32_t m_uVisible = 1;
    uint32_t m_uFirst = 0;
    std::vector<std::string> m_asScrolls;
};

// The menu system with one test device and the game's action hook replaced by a log of the game's
// actions; the test font as font 0; an empty tile table; menu sounds off.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Viewport::Width = static_cast<int32_t>(kWidth);
        Tavik_Viewport::Height = static_cast<int32_t>(kHeight);
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::s_fPixelSpacing = 0.0f;
        Tavik_Font_System::s_uCharacterFormat = 0;
        Tavik_Font* font = text_test::MakeTestFont();
        font->m_pxGlyphPages[1].m_pxGlyphs[kCaretSlot].m_uCharacter = kCaret;
        ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(font));
        Tavik_TiledTextureManagement::Shutdown();
        m_xHooks->pfnProject_Initialise = [] { return true; };
        m_xHooks->pfnProject_HandleMessage = &RecordGameAction;
        s_axGameActions.clear();
        Tavik_MenuInputDevice* const devices[] = {&m_xDevice};
        Tavik_MenuSystem::SetInputDevices(devices, 1);
        ASSERT_TRUE(Tavik_MenuSystem::Initialise());
        m_bSavedSounds = KX_Menus::s_bMenuSoundsEnabled;
        KX_Menus::s_bMenuSoundsEnabled = false;
        m_fSavedClock = Tavik_Timers::s_fLocalUnscaledTime;
        Tavik_Timers::s_fLocalUnscaledTime = 10.0f;
    }
    void TearDown() override {
        Tavik_MenuSystem::Shutdown();
        Tavik_MenuSystem::SetInputDevices(nullptr, 0);
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Font_System::Shutdown();
        KX_Menus::s_bMenuSoundsEnabled = m_bSavedSounds;
        Tavik_Timers::s_fLocalUnscaledTime = m_fSavedClock;
    }

    struct GameAction {
        uint32_t type;
        uint32_t parameter;
        Tavik_MenuLayer* caller;
    };
    static bool RecordGameAction(const Tavik_MenuAction& action, Tavik_MenuLayer* caller) {
        if (action.m_uType < TAVIK_MENUACTION_FIRST_PROJECT_TYPE) {
            return false;
        }
        s_axGameActions.push_back({action.m_uType, action.m_uParameter, caller});
        return true;
    }

    Tavik_ProjectHooksOverride<Tavik_MenuSystem::ProjectHooks> m_xHooks{Tavik_MenuSystem::s_xProjectHooks};
    TestDevice m_xDevice;
    bool m_bSavedSounds = true;
    float m_fSavedClock = 0.0f;
    static inline std::vector<GameAction> s_axGameActions;
};

}  // namespace widget_test
