// A page that lives inside a tabbed page: pushed over it, it hands its input to the tabbed page first
// (tab switching) and its back item leaves through the tabbed page's back action.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_TabbedMenu;

class KX_MenuTab : public KX_StdMenuBase {
public:
    // The item of the back action that tab pages give their back buttons.
    static constexpr uint32_t kBackItem = 0xFFFFFFFFu;

    // The parent is looked up in the page table now (it must exist already; none for ids of 90 and up).
    KX_MenuTab(KX_MenuPageID pageId, KX_MenuPageID parentPageId);
    ~KX_MenuTab() override;

    bool HandleControllerInput(int32_t device) override;
    bool DoItemAction(uint32_t item) override;

    KX_TabbedMenu* m_pxParent = nullptr;
    const char16_t* m_pwszTabTitle = u"";
    // Type 11 with the back item: what tab pages give their back buttons.
    Tavik_MenuAction m_xBackItemAction{};
};
