#include "game/menus/KX_MenuTab.h"

#include "engine/menu/Tavik_MenuSystem.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_TabbedMenu.h"

KX_MenuTab::KX_MenuTab(KX_MenuPageID pageId, KX_MenuPageID parentPageId) : KX_StdMenuBase(pageId, nullptr, false) {
    if (parentPageId >= 0 && parentPageId < KX_MENUPAGE_COUNT) {
        m_pxParent = dynamic_cast<KX_TabbedMenu*>(KX_Menus::GetPage(parentPageId));
    }
    // A tab page leaves through its tabbed page, never on its own.
    m_pxBackAction = nullptr;
    m_xBackItemAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xBackItemAction.m_uParameter = kBackItem;
}

KX_MenuTab::~KX_MenuTab() = default;

bool KX_MenuTab::HandleControllerInput(int32_t device) {
    if (m_pxParent != nullptr) {
        m_pxParent->HandleControllerInput(device);
    }
    return false;
}

bool KX_MenuTab::DoItemAction(uint32_t item) {
    if (item != kBackItem || m_pxParent == nullptr) {
        return false;
    }
    // Sent on the tabbed page: it closes this tab and then leaves itself. Sent on the tab page, the
    // back step would only return to the tabbed page, which would stay up with no tab.
    if (m_pxParent->m_pxBackAction != nullptr) {
        Tavik_MenuSystem::HandleMessage(m_pxParent->m_pxBackAction, m_pxParent);
    }
    return true;
}
