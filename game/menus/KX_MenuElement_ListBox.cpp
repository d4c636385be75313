/*
 * Keeps rows of column texts in a doubly linked list, shows a window of them and lets a pointer or
 * directional input pick one. Two node pointers carry the state: m_pxSelected for the chosen row
 * and m_pxFirstVisible for the top of the window; both must be moved before their node is deleted.
 * Columns have to be set before rows are added, since a new row takes its column count from the
 * list box. HandleInput moves the selection and sends row actions, Update settles the selection
 * and passes state to the frame, and Render draws from m_pxFirstVisible downwards.
 */
#include "game/menus/KX_MenuElement_ListBox.h"

#include <algorithm>
#include <new>

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuElement_ScrollBar.h"
#include "game/menus/KX_Menus.h"

namespace {

// Columns without text point here instead of at null, so GetColumnText gives its callers a string
// even for a column that does not exist.
const char16_t kEmptyText[1] = {0};

// The pointer can select a list box only when it carries an action; this one does nothing.
const Tavik_MenuAction g_xNullAction{};

// Widths that add up to no more than this are taken as they are.
constexpr float kMinimumWidthSum = 0.0001f;
// A list height that is a whole number of rows must show that many rows, whatever float rounding did to
// the quotient.
constexpr float kRowCountTolerance = 0.0001f;
// The scroll bar sits this far right of the list.
constexpr float kScrollBarGap = 0.02f;
constexpr float kScrollBarWidth = 0.018f;
// The plain indicator drawn when the list box has no scroll bar.
constexpr float kIndicatorWidth = 0.02f;
constexpr uint32_t kIndicatorBarAlpha = 102;
constexpr uint32_t kIndicatorThumbAlpha = 170;

float PageAlpha(const Tavik_MenuLayer* layer) { return layer != nullptr ? layer->m_fAlpha : 1.0f; }

// The clamp matters because callers shift the result into the top byte of a colour: a value of 256
// would lose its one set bit there and turn opaque into transparent. A scale of 102 at page alpha
// 0.5 gives 51.
uint32_t AlphaByte(float scale, float alpha) {
    const int32_t value = Tavik_RoundHalfAwayFromZero(scale * alpha);
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
}

// A plain quad on the shared overlay between two corners given as screen fractions.
void DrawQuad(float left, float top, float right, float bottom, uint32_t colour) {
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    // The quad is shared with other users, so texture, texture coordinates, rectangle, colour and
    // blend mode are set again on each call. On a 1920 pixel wide viewport, a left of 0.25 and a
    // right of 0.75 become x 480 and width 960.
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = -1;
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.SetRectXY(left * width, top * height, (right - left) * width, (bottom - top) * height);
    quad.m_uColour = colour;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    quad.Render(true);
}

void DrawLine(float fromX, float fromY, float toX, float toY, uint32_t colour) {
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    Tavik_Render::Render2DLine(Tavik_Vector_2(fromX * width, fromY * height), Tavik_Vector_2(toX * width, toY * height),
                               colour);
}

// A row of that many columns; null when it cannot be had.
KX_List_Item* NewRow(uint32_t columns) {
    // Zero columns is not a failure: the caller then gets a row without column arrays. The caller
    // owns the result.
    KX_List_Item* const row = new (std::nothrow) KX_List_Item();
    if (row != nullptr && !row->SetNumberOfColumns(columns)) {
        delete row;
        return nullptr;
    }
    return row;
}

using ItemNode = KX_MenuElement_ListBox::ItemNode;

// The first selectable row from node on (node included), following link; null when there is none.
ItemNode* FirstSelectable(ItemNode* node, ItemNode* ItemNode::*link) {
    // The link is a pointer to member, so the same loop searches downwards with m_pxNext and
    // upwards with m_pxPrev.
    while (node != nullptr && !node->m_pxItem->m_bSelectable) {
        node = node->*link;
    }
    return node;
}

}  // namespace

// ---- KX_List_Item -----------------------------------------------------------------------------------------

KX_List_Item::~KX_List_Item() { FreeColumns(); }

// The copies are released while m_uNumColumns still holds their number, and it is zeroed last.
// Texts that were not copied belong to the caller and are left alone.
void KX_List_Item::FreeColumns() {
    if (m_ppwszCopies != nullptr) {
        for (uint32_t column = 0; column < m_uNumColumns; ++column) {
            delete[] m_ppwszCopies[column];
        }
    }
    delete[] m_ppwszCopies;
    delete[] m_puCopySizes;
    delete[] m_ppwszTexts;
    m_ppwszCopies = nullptr;
    m_puCopySizes = nullptr;
    m_ppwszTexts = nullptr;
    m_uNumColumns = 0;
}

// Existing texts are dropped even when the count stays the same.
bool KX_List_Item::SetNumberOfColumns(uint32_t count) {
    FreeColumns();
    if (count == 0) {
        return true;
    }
    m_ppwszCopies = new (std::nothrow) char16_t*[count];
    m_puCopySizes = new (std::nothrow) uint32_t[count];
    m_ppwszTexts = new (std::nothrow) const char16_t*[count];
    // m_uNumColumns is still 0 here, so after a partial failure FreeColumns releases the arrays
    // without walking copy pointers that have not been set yet. Moving the count assignment above
    // this test would break that.
    if (m_ppwszCopies == nullptr || m_puCopySizes == nullptr || m_ppwszTexts == nullptr) {
        FreeColumns();
        return false;
    }
    m_uNumColumns = count;
    for (uint32_t column = 0; column < count; ++column) {
        m_ppwszCopies[column] = nullptr;
        m_puCopySizes[column] = 0;
        m_ppwszTexts[column] = kEmptyText;
    }
    return true;
}

// With copy off, the row keeps the caller's pointer, and that text must stay alive and in place
// for as long as the row shows it. With copy on, the column has its own buffer, which is kept for
// reuse even while a null or uncopied text is showing.
void KX_List_Item::SetColumnText(uint32_t column, const char16_t* text, bool copy) {
    if (column >= m_uNumColumns) {
        return;
    }
    if (text == nullptr) {
        m_ppwszTexts[column] = kEmptyText;
        return;
    }
    if (!copy) {
        m_ppwszTexts[column] = text;
        return;
    }
    uint32_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    const uint32_t needed = length + 1;
    // The buffer only grows. A text of 5 characters takes 6 units with its terminator; a later one
    // of 3 needs 4 and is written into the same buffer, whose recorded size stays 6.
    if (m_ppwszCopies[column] == nullptr || m_puCopySizes[column] < needed) {
        char16_t* const buffer = new (std::nothrow) char16_t[needed];
        if (buffer == nullptr) {
            // Without room for a copy the column shows nothing rather than a text that may go away.
            m_ppwszTexts[column] = kEmptyText;
            return;
        }
        // The old buffer goes only once the new one exists, so a failed allocation leaves the
        // pointer and its recorded size matching.
        delete[] m_ppwszCopies[column];
        m_ppwszCopies[column] = buffer;
        m_puCopySizes[column] = needed;
    }
    for (uint32_t index = 0; index < needed; ++index) {
        m_ppwszCopies[column][index] = text[index];
    }
    m_ppwszTexts[column] = m_ppwszCopies[column];
}

const char16_t* KX_List_Item::GetColumnText(uint32_t column) const {
    return column < m_uNumColumns ? m_ppwszTexts[column] : kEmptyText;
}

// ---- KX_MenuElement_ListBox ----------------------------------------------------------------------------------

float KX_MenuElement_ListBox::s_fSelectionTime = 0.0f;

// The frame gets no layer, so it draws with the alpha that Update hands it. The selection time is
// static and therefore shared: creating or resetting one list box restarts it for the others too.
KX_MenuElement_ListBox::KX_MenuElement_ListBox(Tavik_MenuLayer* layer) : Tavik_MenuElement(layer) {
    m_pxInnerFrame = new (std::nothrow) KX_MenuElement_InnerFrame(nullptr);
    m_iFontId = KX_Menus::s_auFontHandles[KX_FONT_MAIN];
    s_fSelectionTime = 0.0f;
}

KX_MenuElement_ListBox::~KX_MenuElement_ListBox() {
    Reset();
    delete m_pxScrollBar;
    m_pxScrollBar = nullptr;
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
}

Tavik_Vector_2 KX_MenuElement_ListBox::GetExtent() { return m_xListExtent; }

// The frame takes the full extent and the rows a smaller one about the same centre, which leaves
// half of kExtentMargin free on each side. GetExtent therefore returns less than was passed in
// here.
void KX_MenuElement_ListBox::SetExtent(const Tavik_Vector_2& extent) {
    m_xListExtent = Tavik_Vector_2(extent.x - kExtentMargin, extent.y - kExtentMargin);
    if (m_pxInnerFrame != nullptr) {
        m_pxInnerFrame->m_xExtent = extent;
    }
}

void KX_MenuElement_ListBox::SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent) {
    SetExtent(extent);
    SetCentrePos(Tavik_Vector_2(topLeft.x + extent.x * 0.5f, topLeft.y + extent.y * 0.5f));
}

// Widths are relative and are scaled to add up to 1: widths of 1 and 3 become 0.25 and 0.75. The
// old columns are gone before the new ones are allocated, so a false result leaves the list box
// with none. Rows that already exist keep their own column count, and columns they lack print as
// empty.
bool KX_MenuElement_ListBox::SetColumns(uint32_t count, const float* widths) {
    delete[] m_paxColumns;
    m_paxColumns = nullptr;
    m_uNumColumns = 0;
    if (count == 0 || widths == nullptr) {
        return true;
    }
    m_paxColumns = new (std::nothrow) KX_ListBox_Column[count];
    if (m_paxColumns == nullptr) {
        return false;
    }
    m_uNumColumns = count;
    float sum = 0.0f;
    for (uint32_t column = 0; column < count; ++column) {
        m_paxColumns[column].m_fWidth = widths[column];
        m_paxColumns[column].m_uFormatFlags = (column == 0 && count > 1) ? kFirstColumnFormat : kOtherColumnFormat;
        sum += widths[column];
    }
    if (sum > kMinimumWidthSum) {
        for (uint32_t column = 0; column < count; ++column) {
            m_paxColumns[column].m_fWidth /= sum;
        }
    }
    return true;
}

void KX_MenuElement_ListBox::SetColumnTextFormat(uint32_t column, uint32_t formatFlags) {
    if (column < m_uNumColumns) {
        m_paxColumns[column].m_uFormatFlags = formatFlags;
    }
}

bool KX_MenuElement_ListBox::SetItemSpacing(float spacing) {
    // Rows are counted and hit by dividing by the spacing; zero, negative or NaN would wreck both.
    if (!(spacing > 0.0f)) {
        return false;
    }
    m_fItemSpacing = spacing;
    return true;
}

// Flag and action change together: Render looks at the flag to highlight rows, while the pointer
// needs the action to reach the list box.
void KX_MenuElement_ListBox::SetSelectable(bool on) {
    if (on) {
        m_uFlags |= FLAG_SELECTABLE;
        m_pxClickAction = &g_xNullAction;
    } else {
        m_uFlags &= ~FLAG_SELECTABLE;
        m_pxClickAction = nullptr;
    }
}

// The list owns a linked row and deletes it in Clear. While no columns are set, the row is
// returned without being linked, so it is not shown and stays the caller's to delete.
KX_List_Item* KX_MenuElement_ListBox::AddItem(bool append) {
    KX_List_Item* const row = NewRow(m_uNumColumns);
    if (row == nullptr || m_uNumColumns == 0) {
        return row;
    }
    ItemNode* const node = new (std::nothrow) ItemNode();
    if (node == nullptr) {
        delete row;
        return nullptr;
    }
    node->m_pxItem = row;
    if (append) {
        node->m_pxPrev = m_pxLastNode;
        if (m_pxLastNode != nullptr) {
            m_pxLastNode->m_pxNext = node;
        } else {
            m_pxFirstNode = node;
        }
        m_pxLastNode = node;
    } else {
        node->m_pxNext = m_pxFirstNode;
        if (m_pxFirstNode != nullptr) {
            m_pxFirstNode->m_pxPrev = node;
        } else {
            m_pxLastNode = node;
        }
        m_pxFirstNode = node;
    }
    ++m_uNumItems;
    // The first row becomes the selection and turns selecting on, so a list meant only for display
    // must call SetSelectable(false) after its first row, not before it.
    if (m_uNumItems == 1) {
        SetSelectable(true);
        m_pxSelected = node;
    }
    // A row put in front shifts the index of those behind it by one, and the scrolling code
    // compares these stored indices.
    RecalculateItemIndices();
    return row;
}

// Takes the row out without deleting it: ownership goes back to the caller, and index -1 marks it
// as unlisted. Selection and window top prefer the row above, so removing selected row 2 selects
// row 1, while removing row 0 moves on to the row after it.
bool KX_MenuElement_ListBox::RemoveItem(KX_List_Item* row) {
    ItemNode* const node = FindNode(row);
    if (node == nullptr) {
        return false;
    }
    ItemNode* const replacement = node->m_pxPrev != nullptr ? node->m_pxPrev : node->m_pxNext;
    if (m_pxSelected == node) {
        m_pxSelected = replacement;
    }
    if (m_pxFirstVisible == node) {
        m_pxFirstVisible = replacement;
    }
    if (node->m_pxPrev != nullptr) {
        node->m_pxPrev->m_pxNext = node->m_pxNext;
    } else {
        m_pxFirstNode = node->m_pxNext;
    }
    if (node->m_pxNext != nullptr) {
        node->m_pxNext->m_pxPrev = node->m_pxPrev;
    } else {
        m_pxLastNode = node->m_pxPrev;
    }
    delete node;
    --m_uNumItems;
    row->m_iIndex = -1;
    if (m_uNumItems == 0) {
        SetSelectable(false);
        m_pxSelected = nullptr;
        m_pxFirstVisible = nullptr;
    }
    RecalculateItemIndices();
    return true;
}

// Deletes the rows along with their nodes, so pointers obtained from AddItem are dead afterwards.
// Columns, title row, spacing and flags stay, and the list can be refilled at once.
void KX_MenuElement_ListBox::Clear() {
    ItemNode* node = m_pxFirstNode;
    while (node != nullptr) {
        ItemNode* const next = node->m_pxNext;
        delete node->m_pxItem;
        delete node;
        node = next;
    }
    m_pxFirstNode = nullptr;
    m_pxLastNode = nullptr;
    m_pxSelected = nullptr;
    m_pxFirstVisible = nullptr;
    m_uNumItems = 0;
}

// Goes further than Clear: columns and title row go as well, so SetColumns has to run again before
// new rows can be linked.
void KX_MenuElement_ListBox::Reset() {
    Clear();
    delete m_pxTitleItem;
    m_pxTitleItem = nullptr;
    delete[] m_paxColumns;
    m_paxColumns = nullptr;
    m_uNumColumns = 0;
    m_fItemSpacing = kDefaultSpacing;
    s_fSelectionTime = 0.0f;
}

// The title row is made once, with the column count of that moment, and belongs to the list box
// until Reset. Its presence takes one row's height away from the list.
KX_List_Item* KX_MenuElement_ListBox::CreateTitleBarItem() {
    if (m_pxTitleItem == nullptr) {
        m_pxTitleItem = NewRow(m_uNumColumns);
    }
    return m_pxTitleItem;
}

KX_MenuElement_ListBox::ItemNode* KX_MenuElement_ListBox::FindNode(const KX_List_Item* row) const {
    if (row == nullptr) {
        return nullptr;
    }
    for (ItemNode* node = m_pxFirstNode; node != nullptr; node = node->m_pxNext) {
        if (node->m_pxItem == row) {
            return node;
        }
    }
    return nullptr;
}

// Walks from the front, so the cost grows with the index. An index past the end runs off the list
// and gives null: with 3 rows, index 2 is the last that finds a node.
KX_MenuElement_ListBox::ItemNode* KX_MenuElement_ListBox::NodeAt(int32_t index) const {
    if (index < 0) {
        return nullptr;
    }
    ItemNode* node = m_pxFirstNode;
    for (int32_t step = 0; node != nullptr && step < index; ++step) {
        node = node->m_pxNext;
    }
    return node;
}

KX_List_Item* KX_MenuElement_ListBox::GetItem(int32_t index) const {
    ItemNode* const node = NodeAt(index);
    return node != nullptr ? node->m_pxItem : nullptr;
}

int32_t KX_MenuElement_ListBox::GetSelectedItemIndex() const {
    return m_pxSelected != nullptr ? m_pxSelected->m_pxItem->m_iIndex : -1;
}

int32_t KX_MenuElement_ListBox::GetFirstVisibleItemIndex() const {
    return m_pxFirstVisible != nullptr ? m_pxFirstVisible->m_pxItem->m_iIndex : -1;
}

void KX_MenuElement_ListBox::SetFirstVisibleItemIndex(int32_t index) {
    ItemNode* const node = NodeAt(index);
    if (node != nullptr) {
        m_pxFirstVisible = node;
    }
}

// Changes the selection silently, without sound, highlight restart or scrolling, so the chosen row
// may lie outside the window. An index that finds no row leaves the selection as it was. An
// unselectable row is accepted here, but the next Update moves off it unless
// FLAG_REST_ON_UNSELECTABLE is set.
void KX_MenuElement_ListBox::SetSelectedItem(int32_t index) {
    ItemNode* const node = NodeAt(index);
    if (node != nullptr) {
        m_pxSelected = node;
    }
}

void KX_MenuElement_ListBox::SetSelectedItem(KX_List_Item* row) {
    ItemNode* const node = FindNode(row);
    if (node != nullptr) {
        m_pxSelected = node;
    }
}

void KX_MenuElement_ListBox::RecalculateItemIndices() {
    int32_t index = 0;
    for (ItemNode* node = m_pxFirstNode; node != nullptr; node = node->m_pxNext) {
        node->m_pxItem->m_iIndex = index++;
    }
}

int32_t KX_MenuElement_ListBox::GetNumVisibleItems() const {
    // A quotient that rounding left at 4.99999 becomes 5.00009 and counts as 5 rows, while 4.5
    // still counts as 4. With a title row those 5 leave 4 for items.
    const float rows = m_xListExtent.y / m_fItemSpacing + kRowCountTolerance;
    // A list too small for a row (or for the title row and a row) shows none, never a negative count.
    int32_t count = rows > 0.0f ? static_cast<int32_t>(rows) : 0;
    if (m_pxTitleItem != nullptr) {
        --count;
    }
    return count > 0 ? count : 0;
}

// The early return keeps a pointer resting on a row from replaying the sound and restarting the
// highlight each time input is handled.
void KX_MenuElement_ListBox::SelectNode(ItemNode* node) {
    if (node == m_pxSelected) {
        return;
    }
    m_pxSelected = node;
    s_fSelectionTime = Tavik_Timers::s_fLocalUnscaledTime;
    KX_Menus::PlayMenuSound(KX_Menus::kSoundMove, KX_Menus::s_fMenuSoundVolume, 1.0f);
}

// Scrolls just far enough to make the selection the last row shown. With 5 rows visible from row
// 2, selecting row 7 makes row 3 the first, showing 3 to 7. A selection above the window is not
// handled here; ScrollUp does that itself.
void KX_MenuElement_ListBox::ScrollSelectionIntoViewFromBelow() {
    if (m_pxSelected == nullptr) {
        return;
    }
    const int32_t index = m_pxSelected->m_pxItem->m_iIndex;
    const int32_t visible = GetNumVisibleItems();
    const int32_t firstVisible = GetFirstVisibleItemIndex();
    if (visible <= 0) {
        m_pxFirstVisible = m_pxSelected;
        return;
    }
    if (firstVisible < 0 || index >= firstVisible + visible) {
        const int32_t newFirst = index - visible + 1;
        m_pxFirstVisible = NodeAt(newFirst > 0 ? newFirst : 0);
    }
}

bool KX_MenuElement_ListBox::ScrollDown() {
    if (m_pxSelected == nullptr) {
        return false;
    }
    ItemNode* node = FirstSelectable(m_pxSelected->m_pxNext, &ItemNode::m_pxNext);
    if (node != nullptr) {
        SelectNode(node);
        ScrollSelectionIntoViewFromBelow();
        return true;
    }
    // Wrapping needs the selection to be on the very last row and the list to have more than one.
    // The first row is taken even if it cannot be selected; the result then is false, and Update
    // moves on to the next selectable row below.
    if ((m_uFlags & FLAG_WRAP) != 0 && m_pxSelected->m_pxNext == nullptr && m_pxFirstNode != m_pxSelected) {
        SelectNode(m_pxFirstNode);
        m_pxFirstVisible = m_pxFirstNode;
        return m_pxFirstNode->m_pxItem->m_bSelectable;
    }
    return false;
}

bool KX_MenuElement_ListBox::ScrollUp() {
    if (m_pxSelected == nullptr) {
        return false;
    }
    ItemNode* node = FirstSelectable(m_pxSelected->m_pxPrev, &ItemNode::m_pxPrev);
    if (node != nullptr) {
        SelectNode(node);
        // The window moves only when the new row lies above it, and then that row becomes its top.
        if (m_pxFirstVisible == nullptr || node->m_pxItem->m_iIndex < GetFirstVisibleItemIndex()) {
            m_pxFirstVisible = node;
        }
        return true;
    }
    if ((m_uFlags & FLAG_WRAP) != 0 && m_pxSelected->m_pxPrev == nullptr && m_pxLastNode != m_pxSelected) {
        SelectNode(m_pxLastNode);
        ScrollSelectionIntoViewFromBelow();
        return m_pxLastNode->m_pxItem->m_bSelectable;
    }
    return false;
}

void KX_MenuElement_ListBox::ScrollListUp() {
    if (m_pxFirstVisible != nullptr && m_pxFirstVisible->m_pxPrev != nullptr) {
        m_pxFirstVisible = m_pxFirstVisible->m_pxPrev;
    }
}

void KX_MenuElement_ListBox::ScrollListDown() {
    if (m_pxFirstVisible == nullptr) {
        return;
    }
    // The last window top that still fills the list: with 10 rows and 4 visible it is 6, showing
    // rows 6 to 9. When everything fits, this is zero or less and nothing moves. The selection
    // stays where it is, even if it leaves the window.
    const int32_t lastFirst = static_cast<int32_t>(m_uNumItems) - GetNumVisibleItems();
    if (GetFirstVisibleItemIndex() < lastFirst && m_pxFirstVisible->m_pxNext != nullptr) {
        m_pxFirstVisible = m_pxFirstVisible->m_pxNext;
    }
}

float KX_MenuElement_ListBox::GetVisibleSectionOffset() {
    if (m_uNumItems == 0) {
        return 0.0f;
    }
    const int32_t firstVisible = GetFirstVisibleItemIndex();
    // Offset and proportion are fractions of the whole list: with 20 rows, 5 visible and row 10 on
    // top, they are 0.5 and 0.25. An empty list returns 0 earlier, which avoids dividing by zero.
    return static_cast<float>(firstVisible > 0 ? firstVisible : 0) / static_cast<float>(m_uNumItems);
}

float KX_MenuElement_ListBox::GetVisibleSectionProportion() {
    if (m_uNumItems == 0) {
        return 0.0f;
    }
    const uint32_t shown = std::min(static_cast<uint32_t>(GetNumVisibleItems()), m_uNumItems);
    return std::min(1.0f, static_cast<float>(shown) / static_cast<float>(m_uNumItems));
}

Tavik_Vector_2 KX_MenuElement_ListBox::GetScrollbarPosition() {
    return Tavik_Vector_2(m_xCentre.x + m_xListExtent.x * 0.5f + kScrollBarGap, m_xCentre.y);
}

Tavik_Vector_2 KX_MenuElement_ListBox::GetScrollbarExtent() { return Tavik_Vector_2(kScrollBarWidth, m_xListExtent.y); }

bool KX_MenuElement_ListBox::OnSelect(int32_t /*device*/) {
    m_bFocused = true;
    s_fSelectionTime = Tavik_Timers::s_fLocalUnscaledTime;
    return true;
}

// m_pxSelected is kept, so the same row is highlighted again when focus returns; Render hides the
// highlight meanwhile because it also asks for m_bFocused.
bool KX_MenuElement_ListBox::OnDeselect(int32_t /*device*/) {
    m_bFocused = false;
    return true;
}

// The scroll bar is built on the first activation and kept for later ones. If it cannot be
// allocated, activation still succeeds, Render draws the plain indicator instead, and the next
// activation tries again.
bool KX_MenuElement_ListBox::OnActivate() {
    if (m_pxScrollBar == nullptr) {
        m_pxScrollBar = new (std::nothrow) KX_MenuElement_ScrollBar(nullptr, this);
        if (m_pxScrollBar != nullptr) {
            m_pxScrollBar->SetVisible(true);
        }
    }
    return true;
}

bool KX_MenuElement_ListBox::Update() {
    // Adding rows does not set the window top, and Render starts from it, so a freshly filled list
    // shows no rows until Update has run or something else has set the top.
    if (m_pxFirstVisible == nullptr) {
        m_pxFirstVisible = m_pxFirstNode;
    }
    if (m_pxSelected != nullptr && !m_pxSelected->m_pxItem->m_bSelectable &&
        (m_uFlags & FLAG_REST_ON_UNSELECTABLE) == 0) {
        // The nearest selectable row below, else above; a list with none keeps its selection rather than
        // stepping back and forth between rows that cannot hold it.
        ItemNode* node = FirstSelectable(m_pxSelected->m_pxNext, &ItemNode::m_pxNext);
        if (node == nullptr) {
            node = FirstSelectable(m_pxSelected->m_pxPrev, &ItemNode::m_pxPrev);
        }
        if (node != nullptr) {
            m_pxSelected = node;
        }
    }
    if (m_pxInnerFrame != nullptr) {
        m_pxInnerFrame->m_fAlpha = PageAlpha(m_pxLayer);
        m_pxInnerFrame->SetCentrePos(m_xCentre);
        m_pxInnerFrame->SetVisible((m_uFlags & FLAG_DRAW_FRAME) != 0);
    }
    if (m_pxScrollBar != nullptr) {
        m_pxScrollBar->Update();
    }
    return true;
}

bool KX_MenuElement_ListBox::HandleInput(int32_t device) {
    Tavik_MenuInputDevice* const input = Tavik_MenuSystem::GetInputDevice(device);
    if (input == nullptr) {
        return false;
    }
    // The scroll bar gets the input first; once it has taken it, the rows do not react to it as
    // well.
    if (m_pxScrollBar != nullptr && m_pxScrollBar->HandleInput(device)) {
        return true;
    }
    if (input->GetIsPointerMode()) {
        const Tavik_Vector_2 pointer = input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_HELD);
        const float left = m_xCentre.x - m_xListExtent.x * 0.5f;
        const float right = m_xCentre.x + m_xListExtent.x * 0.5f;
        const float top = m_xCentre.y - m_xListExtent.y * 0.5f;
        const bool hasTitle = m_pxTitleItem != nullptr;
        const int32_t titleRows = hasTitle ? 1 : 0;
        const int32_t rowsShown = std::min(GetNumVisibleItems(), static_cast<int32_t>(m_uNumItems));
        const float rowsTop = top + m_fItemSpacing * static_cast<float>(titleRows);
        const float rowsBottom = top + m_fItemSpacing * static_cast<float>(rowsShown + titleRows);
        // The title row lies above rowsTop and is left out, as is empty space below the last row.
        // Written as a negated test, it also turns away a pointer position that is not a number.
        if (!(pointer.x > left && pointer.x < right && pointer.y > rowsTop && pointer.y < rowsBottom)) {
            return false;
        }
        const int32_t firstVisible = std::max(GetFirstVisibleItemIndex(), 0);
        // The title row is counted in the division and taken off again. With top 0.2, spacing
        // 0.05, a title and row 3 on top, a pointer at 0.33 is 2.6 spacings down, which truncates
        // to 2, and 3 + 2 - 1 gives row 4.
        const int32_t index = firstVisible + static_cast<int32_t>((pointer.y - top) / m_fItemSpacing) - titleRows;
        ItemNode* const node = NodeAt(index);
        if (node == nullptr || !node->m_pxItem->m_bSelectable) {
            return false;
        }
        // Hovering alone selects the row; its action goes out only on a press. The result is false
        // in both cases.
        SelectNode(node);
        if (input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
            Tavik_MenuSystem::HandleMessage(&node->m_pxItem->m_xAction, m_pxLayer);
        }
        return false;
    }
    // The repeating form of the input lets a held direction keep stepping through the rows. A
    // positive y goes down the list.
    const Tavik_Vector_2 direction = input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
    if (direction.y > 0.0f) {
        return ScrollDown();
    }
    if (direction.y < 0.0f) {
        return ScrollUp();
    }
    if (m_pxSelected != nullptr && input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        KX_Menus::PlayMenuSound(KX_Menus::kSoundClick, KX_Menus::s_fMenuSoundVolume, 1.0f);
        Tavik_MenuSystem::HandleMessage(&m_pxSelected->m_pxItem->m_xAction, m_pxLayer);
    }
    return false;
}

bool KX_MenuElement_ListBox::Render() {
    const float alpha = PageAlpha(m_pxLayer);
    const float screenHeight = static_cast<float>(Tavik_Viewport::Height);
    const float onePixel = screenHeight > 0.0f ? 1.0f / screenHeight : 0.0f;

    if (m_pxInnerFrame != nullptr) {
        m_pxInnerFrame->Render();
    }

    const float left = m_xCentre.x - m_xListExtent.x * 0.5f;
    const float top = m_xCentre.y - m_xListExtent.y * 0.5f;
    const float right = left + m_xListExtent.x;
    const float bottom = top + m_xListExtent.y;
    const float listWidth = m_xListExtent.x;
    const float spacing = m_fItemSpacing;
    const int32_t visible = GetNumVisibleItems();

    // Nothing is drawn while the rows fit. Without a scroll bar object, the thumb follows the same
    // fractions as the scroll bar queries: 20 rows of 0.05 with 5 visible from row 10 give a track
    // 0.25 long and a thumb 0.0625 long, starting 0.125 below the top.
    if ((m_uFlags & FLAG_SCROLL_BAR) != 0 && static_cast<int32_t>(m_uNumItems) > visible) {
        if (m_pxScrollBar != nullptr) {
            m_pxScrollBar->Render();
        } else {
            const float rowsHeight = spacing * static_cast<float>(visible);
            DrawQuad(right - kIndicatorWidth, top, right, top + rowsHeight, AlphaByte(kIndicatorBarAlpha, alpha) << 24);
            const float count = static_cast<float>(m_uNumItems);
            const float thumbTop =
                top + rowsHeight * static_cast<float>(std::max(GetFirstVisibleItemIndex(), 0)) / count;
            const float thumbLength =
                rowsHeight * static_cast<float>(std::min(visible, static_cast<int32_t>(m_uNumItems))) / count;
            DrawQuad(right - kIndicatorWidth, thumbTop, right, thumbTop + thumbLength,
                     AlphaByte(kIndicatorThumbAlpha, alpha) << 24);
        }
    }

    Tavik_Font_System::SetFont(m_iFontId);
    const float fontScale = KX_Menus::s_fFontScale;

    // Prints a row's texts into its cells, from rowTop to cellBottom.
    auto printRow = [&](const KX_List_Item* row, float rowTop, float cellBottom, uint32_t colour) {
        float columnLeft = left;
        for (uint32_t column = 0; column < m_uNumColumns; ++column) {
            const float columnRight = columnLeft + listWidth * m_paxColumns[column].m_fWidth;
            const Tavik_Bounding_Rectangle cell{columnLeft, rowTop, columnRight, cellBottom};
            Tavik_Font_System::PrintLongString(row->GetColumnText(column), &cell, 0.0f, 0.0f, 1.0f, fontScale, colour,
                                               m_paxColumns[column].m_uFormatFlags);
            columnLeft = columnRight;
        }
    };

    float rowTop = top;
    if (m_pxTitleItem != nullptr) {
        const uint32_t colour = m_pxTitleItem->m_bHasColour ? m_pxTitleItem->m_uColour : kTitleColour;
        printRow(m_pxTitleItem, rowTop, std::min(rowTop + spacing, bottom), Tavik_MultiplyAlphaValue(colour, alpha));
        rowTop += spacing;
    }

    const bool selectable = (m_uFlags & FLAG_SELECTABLE) != 0;
    // The lowest top at which a whole row still fits, with the same tolerance as
    // GetNumVisibleItems so that drawing and counting agree. With top 0.2, height 0.5 and spacing
    // 0.1 the limit is 0.60001, so a fifth row at 0.6 is drawn even if adding up the spacings
    // overshoots slightly.
    const float lastRowTop = top + m_xListExtent.y - spacing + kRowCountTolerance * spacing;
    for (ItemNode* node = m_pxFirstVisible; node != nullptr && rowTop <= lastRowTop; node = node->m_pxNext) {
        const KX_List_Item* const row = node->m_pxItem;
        const float cellBottom = std::min(rowTop + spacing, bottom);
        uint32_t textColour = kTextColour;
        uint32_t background = m_uBackgroundColour;
        const bool isSelected = node == m_pxSelected && m_bFocused;
        // In a list that is not selectable, rows keep their plain look even though m_pxSelected
        // may still point at one. In a selectable list, an unselectable row loses its background,
        // which sets it apart from those that can be chosen.
        if (selectable) {
            if (isSelected) {
                textColour = KX_Menus::GetCurrentSelectedColour(s_fSelectionTime);
                background = m_uSelectedBackgroundColour;
            } else if (!row->m_bSelectable) {
                background = 0;
            }
        }
        if (background != 0) {
            float columnLeft = left;
            for (uint32_t column = 0; column < m_uNumColumns; ++column) {
                const float columnRight = columnLeft + listWidth * m_paxColumns[column].m_fWidth;
                // Leaving out one pixel above and below keeps a two pixel gap between the
                // backgrounds of neighbouring rows.
                DrawQuad(columnLeft, rowTop + onePixel, columnRight, cellBottom - onePixel,
                         Tavik_MultiplyAlphaValue(background, alpha));
                columnLeft = columnRight;
            }
        }
        // A row's own colour also wins over the highlight colour, so such a row shows its
        // selection by background or outline alone.
        const uint32_t colour = row->m_bHasColour ? row->m_uColour : textColour;
        printRow(row, rowTop, cellBottom, Tavik_MultiplyAlphaValue(colour, alpha));
        if ((m_uFlags & FLAG_OUTLINE_SELECTED) != 0 && isSelected) {
            // The alpha is merged in with OR, which relies on kOutlineColour having an empty top
            // byte.
            const uint32_t outline = kOutlineColour | (AlphaByte(255.0f, alpha) << 24);
            float rowRight = left;
            for (uint32_t column = 0; column < m_uNumColumns; ++column) {
                // The outline ends where the columns end, which differs from the list's right edge
                // if the widths were too small in sum to be scaled.
                rowRight += listWidth * m_paxColumns[column].m_fWidth;
            }
            DrawLine(left, rowTop, rowRight, rowTop, outline);
            DrawLine(left, cellBottom, rowRight, cellBottom, outline);
            DrawLine(left, rowTop, left, cellBottom, outline);
            DrawLine(rowRight, rowTop, rowRight, cellBottom, outline);
        }
        rowTop += spacing;
    }
    return true;
}
