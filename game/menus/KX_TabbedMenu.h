// A page with a strip of tabs. Each tab is a page of its own (KX_MenuTab) pushed over the tabbed page;
// switching tabs replaces it. The pointer picks tabs on the strip, the plus and minus buttons step them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_MenuElement_InnerFrame;
class KX_MenuTab;

class KX_TabbedMenu : public KX_StdMenuBase {
public:
    static constexpr int32_t kTabSwitchString = 912;
    // The first controller's plus and minus buttons.
    static constexpr uint32_t kPlusKey = 457;
    static constexpr uint32_t kMinusKey = 458;
    // The tab titles: dark on the lit current tab, light on the dim others. For legibility, darker and
    // lighter than the usual pair of greys (0x555555, 0x878993): over the page's dark frame each stands out
    // from its tile by at least 3:1, the brighter tile under the pointer included.
    static constexpr uint32_t kCurrentTabTitleRGB = 0x333333u;
    static constexpr uint32_t kOtherTabTitleRGB = 0xF6F7FAu;

    explicit KX_TabbedMenu(KX_MenuPageID pageId);
    ~KX_TabbedMenu() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool HandleControllerInput(int32_t device) override;
    bool ShouldUseLowerLayerAlphaFade() override;
    // The tab-switch prompt.
    virtual bool Platform_Render_Extras();
    // Pointer hits on the tab strip, and the plus and minus buttons.
    bool Platform_HandleControllerInput(int32_t device);

    // Copies the ids (each must name a KX_MenuTab page); a null array changes nothing. True.
    bool SetupTabs(const KX_MenuPageID* pageIds, uint32_t count);
    bool NextTab();
    bool PreviousTab();
    // A tab, or for the indices past the tabs the matching extra button's action.
    bool JumpToTab(uint32_t index);
    // The tab page's title; empty when out of range or the page is missing.
    const char16_t* GetTabText(uint32_t index);
    KX_MenuTab* GetTabPage(uint32_t index) const;

    // Filled at activation: close the tab pages above this one, then go back.
    static Tavik_MenuAction s_xClearTabsThenBack;

    KX_MenuPageID* m_paeTabPageIDs = nullptr;
    uint32_t m_uNumTabs = 0;
    // One per tab and per extra button counted at activation; exists only while the page is active.
    // Tabs or extra buttons added later have no entry (width 0: nothing to hit).
    float* m_pafTabWidths = nullptr;
    uint32_t m_uNumTabWidths = 0;
    float GetTabWidth(uint32_t entry) const { return entry < m_uNumTabWidths ? m_pafTabWidths[entry] : 0.0f; }
    void SetTabWidth(uint32_t entry, float width) {
        if (entry < m_uNumTabWidths) {
            m_pafTabWidths[entry] = width;
        }
    }
    Tavik_Vector_2 m_xTabStripOrigin;
    Tavik_Vector_2 m_xExtraButtonStripOrigin;
    float m_fTabHeight = 0.0f;
    KX_MenuTab* m_pxCurrentTabPage = nullptr;
    KX_MenuElement_InnerFrame* m_pxInnerFrame = nullptr;
    int32_t m_iCurrentTab = -1;
    // Also the tab remembered across deactivation.
    int32_t m_iRequestedTab = 0;
    int32_t m_iHoveredTab = -1;
    bool m_bShowTabPrompt = true;
    bool m_bTabSwitching = true;
    bool m_bTabChangeSound = true;
    // Between OnActivate and OnDeactivate: tab changes are applied only then.
    bool m_bPageActive = false;
};
