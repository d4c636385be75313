/*
 * Lists the information records of one section and opens the entry page for the chosen one.
 * OnActivate builds a row per record, whose action carries the record's table index; DoItemAction
 * gets that index back, has ChooseEntryTabs assign records to the entry tabs, and then sends a
 * chained close-and-go message. The list box lives only while the tab is active, so the selected
 * and first visible rows are kept in members and put back when the list is rebuilt. m_uHeading
 * must be set before activation.
 */
#include "game/menus/KX_Menu_Pedia_IndexTab.h"

#include <new>

#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_Menu_PediaEntry_Tab.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PediaData.h"
#include "game/menus/KX_TabbedMenu.h"

KX_Menu_Pedia_IndexTab::KX_Menu_Pedia_IndexTab() : KX_MenuTab(KX_MENUPAGE_PEDIA_INDEX_TAB, KX_MENUPAGE_PEDIA_INDEX) {
    m_xGotoEntry.m_uType = KX_MENUACTION_GOTO_PAGE;
    m_xGotoEntry.m_uParameter = KX_MENUPAGE_PEDIA_ENTRY;
    m_xCloseAbove.m_uType = KX_MENUACTION_CLOSE_ABOVE;
    // The two actions form a chain: close what lies above the target, then go to the entry page.
    // The target is filled in by DoItemAction. The link points into this same object, so a copy of
    // the tab would still point at the original's action.
    m_xCloseAbove.m_pxNext = &m_xGotoEntry;
}

KX_Menu_Pedia_IndexTab::~KX_Menu_Pedia_IndexTab() {
    delete m_pxListBox;
    m_pxListBox = nullptr;
}

bool KX_Menu_Pedia_IndexTab::OnActivate() {
    if (m_pxListBox == nullptr) {
        m_pxListBox = new (std::nothrow) KX_MenuElement_ListBox(this);
        if (m_pxListBox == nullptr) {
            return false;
        }
    }
    KX_MenuElement_ListBox& list = *m_pxListBox;
    list.Reset();
    KX_Menu_Pedia_SectionsTab::LayOutList(list);
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return false;
    }
    const uint32_t end = KX_PediaData::GetSectionEnd(m_uHeading);
    // The heading record itself gets no row, and the section's end is exclusive. Records of other
    // kinds are skipped as rows.
    for (uint32_t record = m_uHeading + 1; record < end; ++record) {
        const KX_PediaEntry& entry = KX_PediaData::s_axPediaEntries[record];
        if (entry.m_eKind != KX_PediaData::KIND_INFORMATION) {
            continue;
        }
        KX_List_Item* const row = list.AddItem(true);
        // When the list can take no more rows the rest of the section is left out, and the rows
        // already added stay usable.
        if (row == nullptr) {
            break;
        }
        if (KX_PediaData::IsUnlocked(record, profile)) {
            row->SetColumnText(1, KX_PediaData::GetString(entry.m_iTitle), false);
        } else {
            row->SetColumnText(1, Tavik_LocalisedText::GetString(kLockedTitleString), false);
            row->SetColour(true, kLockedRowColour);
        }
        char16_t marks[kMaxMarkCharacters + 1] = {};
        uint32_t length = 0;
        const uint32_t groupEnd = KX_PediaData::GetGroupEnd(record);
        // Adds a mark for each record of the group, as long as a whole one still fits. If a mark
        // took 2 characters and the limit were 9, it would stop after four marks, and the extra
        // array element leaves room for the terminator.
        for (uint32_t page = record; page < groupEnd && length + KX_PediaData::kMarkLength <= kMaxMarkCharacters;
             ++page) {
            KX_PediaData::WriteMark(KX_PediaData::GetMark(page, profile), marks + length);
            length += KX_PediaData::kMarkLength;
        }
        marks[length] = u'\0';
        row->SetColumnText(2, marks, true);
        Tavik_MenuAction action{};
        action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        // The row carries the table index and not its row number, as skipped records make the two
        // differ. Locked rows get the action too, so their entry can show what unlocks them.
        action.m_uParameter = record;
        row->SetAction(action);
    }
    // Comes after the loop because the saved row numbers refer to rows that must exist again.
    KX_Menu_Pedia_SectionsTab::RestoreRows(list, m_iSelectedRow, m_iFirstVisibleRow);
    SetSelectedItem(m_pxListBox, 0);
    AddBackButton(&m_xBackItemAction, m_pxParent != nullptr ? m_pxParent->GetFrame() : nullptr);
    return KX_MenuTab::OnActivate();
}

bool KX_Menu_Pedia_IndexTab::OnDeactivate() {
    delete m_pxListBox;
    m_pxListBox = nullptr;
    RemoveExtraButtons();
    return KX_MenuTab::OnDeactivate();
}

// Fills tabs and returns their count, or 0 if the item opens nothing. The array must hold five:
// two fixed tabs and up to three pictures.
uint32_t KX_Menu_Pedia_IndexTab::ChooseEntryTabs(uint32_t record, KX_MenuPageID* tabs) {
    // Row actions come from the table, but an item number can come from anywhere: only an information
    // page opens, and the look-ahead stops at the table's end.
    if (record >= KX_PediaData::kNumEntries ||
        KX_PediaData::s_axPediaEntries[record].m_eKind != KX_PediaData::KIND_INFORMATION) {
        return 0;
    }
    auto show = [](KX_MenuPageID page, uint32_t shown) {
        if (auto* const tab = dynamic_cast<KX_Menu_PediaEntry_Tab*>(KX_Menus::GetPage(page))) {
            tab->m_iRecord = static_cast<int32_t>(shown);
        }
    };
    uint32_t count = 0;
    show(KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, record);
    show(KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB, record);
    tabs[count++] = KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB;
    tabs[count++] = KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB;
    struct Picture {
        int32_t kind;
        KX_MenuPageID page;
    };
    constexpr Picture kPictures[] = {{KX_PediaData::KIND_PORTRAIT, KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB},
                                     {KX_PediaData::KIND_ART, KX_MENUPAGE_PEDIA_ENTRY_ART_TAB},
                                     {KX_PediaData::KIND_COMIC, KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB}};
    // Walks the records after the information page in the fixed order portrait, art, comic, and
    // moves on only after a match. If record 10 is followed by a portrait at 11 and a comic at 12,
    // art fails at 12, comic then matches it, and the count is 4. Records stored in another order
    // would lose a tab.
    uint32_t next = record + 1;
    for (const Picture& picture : kPictures) {
        if (next < KX_PediaData::kNumEntries && KX_PediaData::s_axPediaEntries[next].m_eKind == picture.kind) {
            show(picture.page, next);
            tabs[count++] = picture.page;
            ++next;
        }
    }
    return count;
}

bool KX_Menu_Pedia_IndexTab::DoItemAction(uint32_t item) {
    // The base gets the item first, so a number it handles never reaches the table lookup.
    if (KX_MenuTab::DoItemAction(item)) {
        return true;
    }
    KX_MenuPageID tabs[5] = {};
    const uint32_t count = ChooseEntryTabs(item, tabs);
    if (count == 0) {
        return false;
    }
    if (auto* const entry = dynamic_cast<KX_TabbedMenu*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_ENTRY))) {
        // The tabs are set up before the message is sent, so the entry page has its records and
        // first tab when it opens.
        entry->SetupTabs(tabs, count);
        entry->JumpToTab(0);
    }
    if (Tavik_MenuLayer* const index = KX_Menus::GetPage(KX_MENUPAGE_PEDIA_INDEX)) {
        m_xCloseAbove.m_pxTarget = index;
        Tavik_MenuSystem::HandleMessage(&m_xCloseAbove, index);
    }
    // The message may already have closed this tab and deleted the list box, so the pointer is
    // tested again before the place is read.
    if (m_pxListBox != nullptr) {
        m_iSelectedRow = m_pxListBox->GetSelectedItemIndex();
        m_iFirstVisibleRow = m_pxListBox->GetFirstVisibleItemIndex();
    }
    return false;
}
