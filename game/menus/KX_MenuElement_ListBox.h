// A scrolling table on a menu page: rows of texts, one per column, an optional title row, a pulsing
// selected row, an optional scroll bar and a menu action per row that is sent when the row is chosen.
// The encyclopaedia index, the extras and level-end pages and the multiplayer player list use it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_MenuElement_InnerFrame;
class KX_MenuElement_ScrollBar;

// One column of a list box: its share of the list width (after SetColumns) and its text format flags.
struct KX_ListBox_Column {
    float m_fWidth = 0.0f;
    uint32_t m_uFormatFlags = 0;
};

// One row of a list box: a text per column (copied or borrowed), an optional own colour, whether the
// selection may rest on it, its index in the list and the action sent when it is chosen.
class KX_List_Item {
public:
    KX_List_Item() = default;
    KX_List_Item(const KX_List_Item&) = delete;
    KX_List_Item& operator=(const KX_List_Item&) = delete;
    virtual ~KX_List_Item();

    // Replaces the per-column arrays; every column shows the empty text. False when memory ran out
    // (the row then has no columns).
    bool SetNumberOfColumns(uint32_t count);
    // A column at or beyond the column count is ignored. With `copy` the text is copied into the row's
    // own buffer for the column; otherwise the caller's text is shown and must outlive the row. A null
    // text shows the empty text.
    void SetColumnText(uint32_t column, const char16_t* text, bool copy);
    // The text a column shows (the empty text out of range).
    const char16_t* GetColumnText(uint32_t column) const;
    void SetAction(const Tavik_MenuAction& action) { m_xAction = action; }
    // Sets (on) or clears the row's own text colour.
    void SetColour(bool on, uint32_t colour) {
        m_bHasColour = on;
        m_uColour = colour;
    }
    void SetSelectable(bool selectable) { m_bSelectable = selectable; }
    bool IsSelectable() const { return m_bSelectable; }
    int32_t GetIndex() const { return m_iIndex; }
    uint32_t GetNumberOfColumns() const { return m_uNumColumns; }

    uint32_t m_uNumColumns = 0;
    uint32_t m_uColour = 0;
    bool m_bHasColour = false;
    bool m_bSelectable = true;
    // Per column: the owned copy (or null) and its size in characters.
    char16_t** m_ppwszCopies = nullptr;
    uint32_t* m_puCopySizes = nullptr;
    // Per column: what is shown (a copy, a caller's text or the empty text).
    const char16_t** m_ppwszTexts = nullptr;
    int32_t m_iIndex = -1;
    Tavik_MenuAction m_xAction{};

private:
    void FreeColumns();
};

class KX_MenuElement_ListBox : public Tavik_MenuElement {
public:
    enum FLAGS : uint32_t {
        FLAG_DRAW_FRAME = 0x1,             // the inner frame around the list
        FLAG_SELECTABLE = 0x2,             // the pointer can select the list box
        FLAG_SCROLL_BAR = 0x4,             // a scroll bar when the rows do not fit
        FLAG_WRAP = 0x8,                   // the selection wraps from the last row to the first and back
        FLAG_REST_ON_UNSELECTABLE = 0x10,  // the selection may rest on a row that is not selectable
        FLAG_OUTLINE_SELECTED = 0x20,      // the focused list box outlines its selected row
    };
    static constexpr float kDefaultSpacing = 0.04f;
    // The list sits this much inside the extent on each axis (half on each side).
    static constexpr float kExtentMargin = 0.02f;
    static constexpr uint32_t kFirstColumnFormat = 0x1C3;  // left-aligned within the cell
    static constexpr uint32_t kOtherColumnFormat = 0x1C5;  // centred within the cell
    // The rows in the pages' buttons' pale green: a row holds 3:1 against its grey background in 16:9 too
    // (the encyclopaedia's rows held 2.75:1 at half strength, the debriefing's first row 2.0:1 over the
    // light streak of its picture).
    static constexpr uint32_t kTextColour = KX_StdMenuBase::kButtonColour;
    static constexpr uint32_t kTitleColour = 0xFFCCCCCCu;
    static constexpr uint32_t kOutlineColour = 0x00BCCC91u;

    // A doubly linked list node holding one row.
    struct ItemNode {
        KX_List_Item* m_pxItem = nullptr;
        ItemNode* m_pxPrev = nullptr;
        ItemNode* m_pxNext = nullptr;
    };

    explicit KX_MenuElement_ListBox(Tavik_MenuLayer* layer);
    // Runs Reset and deletes the scroll bar and the inner frame.
    ~KX_MenuElement_ListBox() override;

    // The list extent (the given extent less the margin).
    Tavik_Vector_2 GetExtent() override;
    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnSelect(int32_t device) override;
    bool OnDeselect(int32_t device) override;
    bool HandleInput(int32_t device) override;

    virtual void SetExtent(const Tavik_Vector_2& extent);
    // A row with one empty text per column, at the end (append) or the front. Without columns the row is
    // returned without being added (the caller owns it). Null when memory ran out.
    virtual KX_List_Item* AddItem(bool append);
    // As Clear, and also drops the title row and the columns and restores the default spacing.
    virtual void Reset();
    virtual float GetVisibleSectionOffset();
    virtual float GetVisibleSectionProportion();
    virtual Tavik_Vector_2 GetScrollbarPosition();
    virtual Tavik_Vector_2 GetScrollbarExtent();

    void SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent);
    // Replaces the columns; widths that add up to more than 0.0001 are divided by their sum. A count of
    // 0 (or a null width array) leaves no columns. False when memory ran out.
    bool SetColumns(uint32_t count, const float* widths);
    void SetColumnTextFormat(uint32_t column, uint32_t formatFlags);
    // A spacing of 0 or less is refused (false): the row maths divides by it.
    bool SetItemSpacing(float spacing);
    void SetBackgroundColours(uint32_t normal, uint32_t selected) {
        m_uBackgroundColour = normal;
        m_uSelectedBackgroundColour = selected;
    }
    void SetSelectable(bool on);
    // Unlinks the row (the caller owns it afterwards); false when it is not in the list.
    bool RemoveItem(KX_List_Item* row);
    // Destroys every row.
    void Clear();
    // Creates the title row once (one text per column) and returns it.
    KX_List_Item* CreateTitleBarItem();
    KX_List_Item* GetTitleBarItem() const { return m_pxTitleItem; }

    KX_List_Item* GetItem(int32_t index) const;
    uint32_t GetNumberOfItems() const { return m_uNumItems; }
    int32_t GetSelectedItemIndex() const;
    KX_List_Item* GetSelectedItem() const { return m_pxSelected != nullptr ? m_pxSelected->m_pxItem : nullptr; }
    int32_t GetFirstVisibleItemIndex() const;
    void SetFirstVisibleItemIndex(int32_t index);
    void SetSelectedItem(int32_t index);
    void SetSelectedItem(KX_List_Item* row);
    void RecalculateItemIndices();
    // Rows that fit in the list height (one fewer with a title row); never below 0.
    int32_t GetNumVisibleItems() const;

    // Move the selection; true when it moved to a selectable row.
    bool ScrollDown();
    bool ScrollUp();
    // Move the window by one row without moving the selection.
    void ScrollListUp();
    void ScrollListDown();

    float GetItemSpacing() const { return m_fItemSpacing; }
    uint32_t GetNumberOfColumns() const { return m_uNumColumns; }
    const KX_ListBox_Column* GetColumn(uint32_t column) const {
        return column < m_uNumColumns ? &m_paxColumns[column] : nullptr;
    }
    KX_MenuElement_ScrollBar* GetScrollBar() const { return m_pxScrollBar; }
    KX_MenuElement_InnerFrame* GetInnerFrame() const { return m_pxInnerFrame; }
    bool IsFocused() const { return m_bFocused; }

    // When the list box was last focused or its selection moved (drives the pulsing colour).
    static float s_fSelectionTime;

    ItemNode* m_pxFirstNode = nullptr;
    ItemNode* m_pxLastNode = nullptr;
    ItemNode* m_pxSelected = nullptr;
    ItemNode* m_pxFirstVisible = nullptr;
    KX_List_Item* m_pxTitleItem = nullptr;
    Tavik_Vector_2 m_xListExtent;
    uint32_t m_uNumColumns = 0;
    KX_ListBox_Column* m_paxColumns = nullptr;
    float m_fItemSpacing = kDefaultSpacing;
    bool m_bFocused = false;
    uint32_t m_uFlags = FLAG_DRAW_FRAME;
    uint32_t m_uBackgroundColour = 0;
    uint32_t m_uSelectedBackgroundColour = 0;
    // Owned; belong to no layer: the list box updates, draws and feeds them itself.
    KX_MenuElement_InnerFrame* m_pxInnerFrame = nullptr;
    KX_MenuElement_ScrollBar* m_pxScrollBar = nullptr;
    int32_t m_iFontId = 0;
    uint32_t m_uNumItems = 0;

private:
    ItemNode* FindNode(const KX_List_Item* row) const;
    ItemNode* NodeAt(int32_t index) const;
    // Selects the node (sound and selection time when it changed).
    void SelectNode(ItemNode* node);
    // Makes the selected row the last visible one when it lies below the window.
    void ScrollSelectionIntoViewFromBelow();
};
