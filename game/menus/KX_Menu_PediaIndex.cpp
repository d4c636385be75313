/*
 * Hosts the single index tab and decides whether that tab's list keeps its place when the page
 * closes. The place survives only if the entry page has become the current layer and the back key
 * was not pressed; otherwise OnDeactivate makes the tab forget its rows.
 */
#include "game/menus/KX_Menu_PediaIndex.h"

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menu_Pedia_Sections.h"
#include "game/menus/KX_Menus.h"

namespace {
const KX_MenuPageID kIndexTabs[] = {KX_MENUPAGE_PEDIA_INDEX_TAB};
}  // namespace

KX_Menu_PediaIndex::KX_Menu_PediaIndex() : KX_TabbedMenu(KX_MENUPAGE_PEDIA_INDEX) { SetupTabs(kIndexTabs, 1); }

KX_Menu_PediaIndex::~KX_Menu_PediaIndex() = default;

bool KX_Menu_PediaIndex::OnActivate() {
    m_bLeaving = false;
    m_xTitle.SetText(Tavik_LocalisedText::GetString(KX_Menu_Pedia_Sections::kTitleString));
    return KX_TabbedMenu::OnActivate();
}

bool KX_Menu_PediaIndex::OnDeactivate() {
    // Only the way into an entry keeps the list's place; back (key or button) leaves the section.
    const bool leaving = m_bLeaving || !Tavik_MenuSystem::IsCurrentLayer(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_ENTRY));
    if (leaving) {
        if (auto* const tab = dynamic_cast<KX_Menu_Pedia_IndexTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_INDEX_TAB))) {
            tab->ForgetRows();
        }
        m_bLeaving = false;
    }
    return KX_TabbedMenu::OnDeactivate();
}

bool KX_Menu_PediaIndex::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    // Noted before the base handles the input, because the base may act on the same press and
    // close the page.
    if (device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        m_bLeaving = true;
    }
    return KX_TabbedMenu::HandleControllerInput(deviceIndex);
}

bool KX_Menu_PediaIndex::Render() {
    const bool result = KX_TabbedMenu::Render();
    KX_Pedia_RenderListFooters(*this);
    return result;
}
