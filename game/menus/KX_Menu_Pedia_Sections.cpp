#include "game/menus/KX_Menu_Pedia_Sections.h"

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_MenuTab.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PediaData.h"

namespace {
const KX_MenuPageID kSectionTabs[] = {KX_MENUPAGE_PEDIA_SECTIONS_TAB};
constexpr KX_MenuPageID kEntryTabPages[5] = {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
                                             KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB, KX_MENUPAGE_PEDIA_ENTRY_ART_TAB,
                                             KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB};

void SetTabTitle(int32_t pageId, const char16_t* title) {
    if (KX_MenuTab* const tab = dynamic_cast<KX_MenuTab*>(KX_Menus::GetPage(pageId))) {
        tab->m_pwszTabTitle = title != nullptr ? title : u"";
    }
}

// The tab titles point into the text page: they go before the page does.
void SetTabTitles(bool loaded) {
    for (uint32_t tab = 0; tab < 5; ++tab) {
        SetTabTitle(kEntryTabPages[tab],
                    loaded ? KX_PediaData::GetString(KX_Menu_Pedia_Sections::kEntryTabStrings[tab]) : u"");
    }
    const char16_t* const listTitle = loaded ? KX_PediaData::GetString(KX_Menu_Pedia_Sections::kListTabString) : u"";
    SetTabTitle(KX_MENUPAGE_PEDIA_INDEX_TAB, listTitle);
    SetTabTitle(KX_MENUPAGE_PEDIA_SECTIONS_TAB, listTitle);
}
}  // namespace

void KX_Pedia_RenderListFooters(KX_StdMenuBase& page) {
    page.RenderFooterText(Tavik_LocalisedText::GetString(KX_Menu_Pedia_Sections::kFooterString), page.m_fAlpha,
                          g_xTabbedMenuFooterPosition, kCentredFooterFormat, true);
    page.RenderSelectFooter(nullptr);
}

KX_Menu_Pedia_Sections::KX_Menu_Pedia_Sections() : KX_TabbedMenu(KX_MENUPAGE_PEDIA_SECTIONS) {
    SetupTabs(kSectionTabs, 1);
}

KX_Menu_Pedia_Sections::~KX_Menu_Pedia_Sections() = default;

bool KX_Menu_Pedia_Sections::OnActivate() {
    if (Tavik_LocalisedText::GetPage(KX_PediaData::GetTextPageID()) == nullptr) {
        // Group 0: the page goes again when the player leaves the encyclopaedia.
        const int32_t group = Tavik_LocalisedText::GetCurPageResetGroup();
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        Tavik_ChunkLoading_System::LoadTavikFile(KX_PediaData::kTextFile, nullptr);
        Tavik_LocalisedText::SetPageResetGroup(group);
    }
    SetTabTitles(true);
    m_bLeaving = false;
    m_xTitle.SetText(Tavik_LocalisedText::GetString(kTitleString));
    return KX_TabbedMenu::OnActivate();
}

bool KX_Menu_Pedia_Sections::OnDeactivate() {
    // The back key says so; a back button or the menus closing round it leave too: only the way into a
    // section's index keeps the text and the list's place.
    const bool leaving = m_bLeaving || !Tavik_MenuSystem::IsCurrentLayer(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_INDEX));
    if (leaving) {
        SetTabTitles(false);
        Tavik_LocalisedText::ResetPages(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        if (auto* const tab = dynamic_cast<KX_Menu_Pedia_SectionsTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_SECTIONS_TAB))) {
            tab->ForgetRows();
        }
        m_bLeaving = false;
    }
    return KX_TabbedMenu::OnDeactivate();
}

bool KX_Menu_Pedia_Sections::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        m_bLeaving = true;
    }
    return KX_TabbedMenu::HandleControllerInput(deviceIndex);
}

bool KX_Menu_Pedia_Sections::Render() {
    const bool result = KX_TabbedMenu::Render();
    KX_Pedia_RenderListFooters(*this);
    return result;
}
