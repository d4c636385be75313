// The encyclopaedia's index of one section: a row per information page (its title once unlocked) with a
// mark for the page and each of its pictures. Choosing a row opens the entry viewer on the tabs that
// the entry has.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuTab.h"

class KX_MenuElement_ListBox;

class KX_Menu_Pedia_IndexTab : public KX_MenuTab {
public:
    static constexpr int32_t kLockedTitleString = 533;
    static constexpr uint32_t kLockedRowColour = 0xFF888888u;
    // The marks column holds at most this many characters.
    static constexpr uint32_t kMaxMarkCharacters = 32;

    KX_Menu_Pedia_IndexTab();
    ~KX_Menu_Pedia_IndexTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t item) override;

    void ForgetRows() {
        m_iSelectedRow = -1;
        m_iFirstVisibleRow = -1;
    }
    // The entry viewer's tabs for an information page, each tab told its record: picture and
    // information, then the portrait, art and comic pictures that follow it in that order. Returns the
    // number of tabs (0 for a record that is not an information page).
    static uint32_t ChooseEntryTabs(uint32_t record, KX_MenuPageID* tabs);

    KX_MenuElement_ListBox* m_pxListBox = nullptr;
    int32_t m_iSelectedRow = -1;
    int32_t m_iFirstVisibleRow = -1;
    // The section's heading record.
    uint32_t m_uHeading = 0;
    Tavik_MenuAction m_xCloseAbove{};
    Tavik_MenuAction m_xGotoEntry{};
};
