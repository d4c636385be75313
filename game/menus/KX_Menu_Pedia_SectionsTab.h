// The encyclopaedia's list of sections: one row per section heading with a mark saying whether it holds
// pages not yet read. Choosing a section opens its index.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuTab.h"

class KX_MenuElement_ListBox;

class KX_Menu_Pedia_SectionsTab : public KX_MenuTab {
public:
    // "Pedia" strings of the list's title row.
    static constexpr int32_t kFirstColumnTitle = 80;
    static constexpr int32_t kSecondColumnTitle = 81;

    KX_Menu_Pedia_SectionsTab();
    ~KX_Menu_Pedia_SectionsTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t item) override;

    // The rows shown when the list was last left; -1 none.
    void ForgetRows() {
        m_iSelectedRow = -1;
        m_iFirstVisibleRow = -1;
    }

    // The layout the encyclopaedia's lists share: place, columns, colours and the title row.
    static void LayOutList(KX_MenuElement_ListBox& list);
    // Restores remembered rows (each only when 1 or more; the first visible one only below the row
    // count) and remembers them again as the list is left.
    static void RestoreRows(KX_MenuElement_ListBox& list, int32_t selectedRow, int32_t firstVisibleRow);

    KX_MenuElement_ListBox* m_pxListBox = nullptr;
    int32_t m_iSelectedRow = -1;
    int32_t m_iFirstVisibleRow = -1;
    // A section leaves through the section page: close its tab, then go to the index.
    Tavik_MenuAction m_xCloseAbove{};
    Tavik_MenuAction m_xGotoIndex{};
};
