// A list page: a vertical (or paired, two-column) list of options shown as text buttons, scrolled with a
// short animation when there are more options than rows. Settings pages use its settings-list layout,
// whose back action accepts the edits.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenuBase.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

class KX_MenuElement_ScrollBar;

// Layout flags of a list page (KX_StdMenu::GetFlags).
enum KX_STDMENU_FLAG : uint32_t {
    KX_STDMENU_SETTINGS_LIST = 0x1,   // accept on back, left-aligned value list, settings frame
    KX_STDMENU_RIGHT_ALIGNED = 0x2,   // rows right-aligned at the page's right edge
    KX_STDMENU_NO_BACK = 0x4,         // no back action, no back button
    KX_STDMENU_ANCHOR_BOTTOM = 0x8,   // list anchored at its bottom
    KX_STDMENU_NO_HELP_FOOTER = 0x10,
};

class KX_StdMenu : public KX_StdMenuBase {
public:
    enum SCROLL_STATE : int32_t { SCROLL_UP = 0, SCROLL_DOWN = 1, SCROLL_IDLE = 2 };
    // Seconds a one-row scroll animation takes; input is consumed meanwhile.
    static constexpr float kScrollTime = 0.15f;
    // The list height when none is set.
    static constexpr float kDefaultListHeight = 0.31f;
    // The row pitch of a list of the default height that shows seven rows (the audio and video pages):
    // about 20 pixels at 640 x 480, so that rows in the menu font read apart.
    static constexpr float kStandardRowPitch = kDefaultListHeight / 7.0f;
    static constexpr uint32_t kDecorativeTileHash = 0x6B24B425u;

    // The options are the caller's (not copied, not owned).
    KX_StdMenu(KX_MenuPageID pageId, KX_MenuOption* options, uint32_t numOptions, int32_t titleStringId,
               uint32_t flags, uint32_t maxVisible);
    ~KX_StdMenu() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool HandleControllerInput(int32_t device) override;
    uint32_t GetFlags() override { return m_uMenuFlags; }
    float GetVisibleSectionOffset() override;
    float GetVisibleSectionProportion() override;
    void ScrollMenu(bool up, bool immediate) override;
    // The widest label over all options (pages with a frame and without the settings flag).
    virtual void RecalculateTextWidth();
    // Rows shown in two columns (the centred layout with more than three rows).
    bool PairsRows() const;
    // In two columns, labels wider than the page's text width are drawn smaller to fit it.
    void FitPairedLabels();

    void SetOptions(KX_MenuOption* options, uint32_t numOptions);
    // Applied by the next refill.
    void SetTitle(int32_t stringId) { m_iTitleId = stringId; }
    // Refills the visible rows from the options starting at the first visible one.
    void UpdateItemsOnScreen();
    // The target of the scroll actions: direction 0 up, 1 down; false for a null layer or another
    // direction.
    static bool Scroll(Tavik_MenuLayer* layer, uint32_t direction);

    // Gives the page's rows the standard pitch, as many as it shows at most: the list keeps the default
    // list's top edge and grows downwards.
    void GrowToStandardRowPitch();

    uint32_t GetNumVisibleRows() const { return m_uNumOptions < m_uMaxVisible ? m_uNumOptions : m_uMaxVisible; }
    KX_StdMenuElement_TextButton* GetRowButton(uint32_t row) const;
    // The row whose button is the element selected for the device, or -1.
    int32_t GetSelectedRow(int32_t device) const;
    bool IsScrolling() const { return m_eScrollState != SCROLL_IDLE; }

    // The shared accept and reject actions of settings pages.
    static const Tavik_MenuAction s_xAcceptAndReturn;
    static const Tavik_MenuAction s_xRejectAndReturn;

    bool m_bItemsDirty = true;
    uint32_t m_uFirstVisible = 0;
    int32_t m_iTitleId;
    // Left to derived pages.
    int32_t m_iPageData = -1;
    uint32_t m_uPageData = 0;
    int32_t m_eScrollState = SCROLL_IDLE;
    float m_fScrollTime = 0.0f;
    // One button per visible row.
    KX_StdMenuElement_TextButton* m_paxButtons = nullptr;
    // Shows the entry leaving the window during a scroll animation.
    KX_StdMenuElement_TextButton m_xSpareButton;
    uint32_t m_uMenuFlags;
    uint32_t m_uNumOptions = 0;
    uint32_t m_uMaxVisible;
    // 0 means kDefaultListHeight.
    float m_fListHeight = 0.0f;
    // Given to every row button; starts empty.
    Tavik_Bounding_Rectangle m_xClipRect{1e30f, 1e30f, -1e30f, -1e30f};
    Tavik_MenuAction m_xScrollUpAction{};
    Tavik_MenuAction m_xScrollDownAction{};
    KX_MenuOption* m_paxOptions = nullptr;
    // Between OnActivate and OnDeactivate.
    bool m_bActive = false;
    float m_fAnchorY;
    float m_fXOffset;
    // Exists only while the page is active.
    KX_MenuElement_ScrollBar* m_pxScrollBar = nullptr;
};
