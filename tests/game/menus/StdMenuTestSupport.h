// Shared pieces of the standard page tests: the engine's menu system with the game's action hook, one
// scripted directional device, a chosen frame time, and option lists whose rows each run an item action.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_StdMenuBase.h"
#include "tests/engine/menu/MenuTestSupport.h"

namespace stdmenu_test {

// Options whose action is the page's item action with the option's index; the listed rows get no action
// (type 0), so they cannot be selected.
inline std::vector<KX_MenuOption> MakeOptions(uint32_t count, std::vector<uint32_t> disabled = {}) {
    std::vector<KX_MenuOption> options(count);
    for (uint32_t i = 0; i < count; ++i) {
        options[i].m_pwszText = u"row";
        options[i].m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        options[i].m_xAction.m_uParameter = i;
    }
    for (uint32_t i : disabled) {
        options[i].m_xAction = Tavik_MenuAction{};
    }
    return options;
}

// A page that counts the accepts and rejects it is asked for; both succeed.
template <typename Page>
class CountingAnswers : public Page {
public:
    using Page::Page;
    bool AcceptSettings() override {
        ++m_iAccepts;
        return true;
    }
    bool RejectSettings() override {
        ++m_iRejects;
        return true;
    }
    int m_iAccepts = 0;
    int m_iRejects = 0;
};

// A list page whose labels measure a fixed width, so layouts do not depend on a loaded font.
class FixedWidthMenu : public CountingAnswers<KX_StdMenu> {
public:
    FixedWidthMenu(KX_MenuOption* options, uint32_t count, uint32_t flags, uint32_t maxVisible,
                   float textWidth = 0.2f)
        : CountingAnswers(KX_MENUPAGE_LOAD_GAME, options, count, -1, flags, maxVisible), m_fFixedWidth(textWidth) {
        m_fTextWidth = textWidth;
    }
    void RecalculateTextWidth() override { m_fTextWidth = m_fFixedWidth; }
    float m_fFixedWidth;
};

class StdMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_xHooks->pfnProject_Initialise = [] { return true; };
        Tavik_MenuInputDevice* const devices[] = {&m_xDevice};
        Tavik_MenuSystem::SetInputDevices(devices, 1);
        Tavik_MenuLayer::s_fTransitionTime = 1.0f;
        Tavik_Timers::s_fFrameTime = 0.25f;
        KX_StdMenuBase::s_bChanged = false;
        KX_Menus::s_bMenuSoundsEnabled = true;
        ASSERT_TRUE(Tavik_MenuSystem::Initialise());
    }

    void TearDown() override {
        menu_test::CloseEverything();
        Tavik_MenuSystem::Shutdown();
        Tavik_MenuSystem::SetInputDevices(nullptr, 0);
        // List pages shorten every transition; the other menu tests expect the standard second.
        Tavik_MenuLayer::s_fTransitionTime = 1.0f;
        KX_StdMenuBase::s_bChanged = false;
    }

    static void Frame(float frameTime = 0.25f) {
        Tavik_Timers::s_fFrameTime = frameTime;
        Tavik_MenuSystem::Update();
    }

    // Puts the layer on the stack and runs updates until it is fully in.
    static void BringIn(Tavik_MenuLayer* layer) {
        ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(layer));
        for (int i = 0; i < 20 && layer->m_ePhase != TAVIK_MENULAYER_ACTIVE; ++i) {
            Frame();
        }
        ASSERT_EQ(layer->m_ePhase, TAVIK_MENULAYER_ACTIVE);
    }

    Tavik_ProjectHooksOverride<Tavik_MenuSystem::ProjectHooks> m_xHooks{Tavik_MenuSystem::s_xProjectHooks};
    menu_test::ScriptedDevice m_xDevice;
};

}  // namespace stdmenu_test
