#include "game/menus/KX_Menu_Pedia_SectionsTab.h"

#include <new>

#include "engine/menu/Tavik_MenuSystem.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PediaData.h"
#include "game/menus/KX_TabbedMenu.h"

namespace {
constexpr Tavik_Vector_2 kListPosition{0.15f, 0.2f};
// A little shorter than the inner frame's inside, so the footer under it stays clear of the back button.
constexpr Tavik_Vector_2 kListExtent{0.7f, 0.56f};
constexpr float kRowSpacing = 0.04f;
// Inner frame, selectable, scroll bar, outline of the selected row.
constexpr uint32_t kListFlags = 0x27;
constexpr uint32_t kRowColour = 0x40777777u;
constexpr uint32_t kTitleColumnFormat = 0x143;
constexpr uint32_t kMarkColumnFormat = 0x149;
}  // namespace

KX_Menu_Pedia_SectionsTab::KX_Menu_Pedia_SectionsTab()
    : KX_MenuTab(KX_MENUPAGE_PEDIA_SECTIONS_TAB, KX_MENUPAGE_PEDIA_SECTIONS) {
    m_xGotoIndex.m_uType = KX_MENUACTION_GOTO_PAGE;
    m_xGotoIndex.m_uParameter = KX_MENUPAGE_PEDIA_INDEX;
    m_xCloseAbove.m_uType = KX_MENUACTION_CLOSE_ABOVE;
    m_xCloseAbove.m_pxNext = &m_xGotoIndex;
}

KX_Menu_Pedia_SectionsTab::~KX_Menu_Pedia_SectionsTab() {
    delete m_pxListBox;
    m_pxListBox = nullptr;
}

void KX_Menu_Pedia_SectionsTab::LayOutList(KX_MenuElement_ListBox& list) {
    list.SetPositionAndExtent(kListPosition, kListExtent);
    const float widths[] = {0.5f, 7.0f, 1.8f};
    list.SetColumns(3, widths);
    list.SetItemSpacing(kRowSpacing);
    list.m_uFlags = kListFlags;
    list.SetBackgroundColours(kRowColour, kRowColour);
    list.SetColumnTextFormat(1, kTitleColumnFormat);
    list.SetColumnTextFormat(2, kMarkColumnFormat);
    if (KX_List_Item* const title = list.CreateTitleBarItem()) {
        title->SetColumnText(1, KX_PediaData::GetString(kFirstColumnTitle), false);
        title->SetColumnText(2, KX_PediaData::GetString(kSecondColumnTitle), false);
    }
}

void KX_Menu_Pedia_SectionsTab::RestoreRows(KX_MenuElement_ListBox& list, int32_t selectedRow,
                                            int32_t firstVisibleRow) {
    if (selectedRow >= 1) {
        list.SetSelectedItem(selectedRow);
    }
    if (firstVisibleRow >= 1 && firstVisibleRow < static_cast<int32_t>(list.GetNumberOfItems())) {
        list.SetFirstVisibleItemIndex(firstVisibleRow);
    }
}

bool KX_Menu_Pedia_SectionsTab::OnActivate() {
    if (m_pxListBox == nullptr) {
        m_pxListBox = new (std::nothrow) KX_MenuElement_ListBox(this);
        if (m_pxListBox == nullptr) {
            return false;
        }
    }
    KX_MenuElement_ListBox& list = *m_pxListBox;
    if (list.GetNumberOfItems() == 0) {
        list.Reset();
        LayOutList(list);
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile == nullptr) {
            return false;
        }
        for (uint32_t record = 0; record < KX_PediaData::kNumEntries; ++record) {
            if (KX_PediaData::s_axPediaEntries[record].m_eKind != KX_PediaData::KIND_HEADING) {
                continue;
            }
            KX_List_Item* const row = list.AddItem(true);
            if (row == nullptr) {
                break;
            }
            row->SetColumnText(1, KX_PediaData::GetString(KX_PediaData::s_axPediaEntries[record].m_iTitle), false);
            char16_t mark[KX_PediaData::kMarkLength + 1] = {};
            KX_PediaData::WriteMark(KX_PediaData::GetSectionMark(record, profile), mark);
            row->SetColumnText(2, mark, true);
            Tavik_MenuAction action{};
            action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
            action.m_uParameter = record;
            row->SetAction(action);
        }
    }
    RestoreRows(list, m_iSelectedRow, m_iFirstVisibleRow);
    SetSelectedItem(m_pxListBox, 0);
    AddBackButton(&m_xBackItemAction, m_pxParent != nullptr ? m_pxParent->GetFrame() : nullptr);
    return KX_MenuTab::OnActivate();
}

bool KX_Menu_Pedia_SectionsTab::OnDeactivate() {
    delete m_pxListBox;
    m_pxListBox = nullptr;
    RemoveExtraButtons();
    return KX_MenuTab::OnDeactivate();
}

bool KX_Menu_Pedia_SectionsTab::DoItemAction(uint32_t item) {
    if (KX_MenuTab::DoItemAction(item)) {
        return true;
    }
    if (item >= KX_PediaData::kNumEntries || KX_PediaData::s_axPediaEntries[item].m_eKind != KX_PediaData::KIND_HEADING) {
        return false;
    }
    if (auto* const index = dynamic_cast<KX_Menu_Pedia_IndexTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_INDEX_TAB))) {
        index->ForgetRows();
        index->m_uHeading = item;
    }
    if (Tavik_MenuLayer* const sections = KX_Menus::GetPage(KX_MENUPAGE_PEDIA_SECTIONS)) {
        m_xCloseAbove.m_pxTarget = sections;
        Tavik_MenuSystem::HandleMessage(&m_xCloseAbove, sections);
    }
    if (m_pxListBox != nullptr) {
        m_iSelectedRow = m_pxListBox->GetSelectedItemIndex();
        m_iFirstVisibleRow = m_pxListBox->GetFirstVisibleItemIndex();
    }
    return false;
}
