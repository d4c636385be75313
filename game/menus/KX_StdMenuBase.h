// The common base of the standard menu pages: it registers the page in the front end's page table and
// owns the page's title, its optional decorative frame and a row of extra buttons (back, tab-strip
// buttons and the like). It prints footer prompts, answers the questions a scroll bar asks, and runs the
// accept / reject / confirm protocol of the pages that edit settings.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "game/menus/KX_MenuPageID.h"

class KX_MenuElement_Frame;
class KX_StdMenuElement_TextButton;
struct KX_MenuOption;

class KX_StdMenuBase : public Tavik_MenuLayer {
public:
    static constexpr uint32_t kTitleColour = 0xFFCCCCCCu;
    // The row under the pointer, lit: a mint all but white, at full strength. It pulses from here down to
    // the rows' own pale green at full strength (KX_Menus::GetCurrentSelectedColour), so at its dimmest it
    // still stands out from the rows, which print that green at three quarters of full strength (a teal
    // darker than the pale green left the lit row the dullest of its list once the rows were raised).
    static constexpr uint32_t kButtonHighlightColour = 0xFFDCFFEEu;
    // The buttons' pale green at three quarters of full strength rather than half: a label's one-texel
    // strokes hold 3:1 against the page's dark inside in 16:9 too, where the squash spreads each over two
    // pixels (the pause page's "Quit" held 2.0:1 at half strength).
    static constexpr uint32_t kButtonColour = 0xC0A5F3D7u;
    static constexpr uint32_t kButtonDisabledColour = 0xFF888888u;
    static constexpr uint32_t kFooterRGB = 0x878993u;
    static constexpr int32_t kBackString = 65;
    static constexpr int32_t kConfirmChangesString = 28;

    // Parameters of Finished.
    enum FINISHED_PARAMETER : uint32_t {
        FINISHED_CONFIRM_CHANGES = 0,  // ask before leaving a page whose settings changed
        FINISHED_ACCEPT = 1,
        FINISHED_REJECT = 2,
    };

    // Registers the page under its id (ids of 90 and above are not registered). A null title shows an
    // empty one; the title text is not copied.
    KX_StdMenuBase(KX_MenuPageID pageId, const char16_t* title, bool hasFrame);
    ~KX_StdMenuBase() override;

    bool Update() override;
    bool OnActivate() override;
    // Deletes the frame (the pointer becomes null, so a second deactivation is harmless).
    bool OnDeactivate() override;
    bool RequestTransitionOut() override;
    bool ShouldUseLowerLayerAlphaFade() override { return true; }

    // The settings protocol; the base does nothing and answers true.
    virtual bool AcceptSettings() { return true; }
    virtual bool RejectSettings() { return true; }
    virtual bool DialogReturn(uint32_t /*dialogId*/, uint32_t /*result*/) { return true; }
    // The help prompt, at the bottom-left corner of the given frame (or the page's own).
    virtual void RenderSelectFooter(KX_MenuElement_Frame* frame);
    // Page-specific flag bits (a list page's layout flags).
    virtual uint32_t GetFlags() { return 0; }
    // What a page scroll bar shows: the offset and size of the visible part (fractions of the list).
    virtual float GetVisibleSectionOffset() { return 0.0f; }
    virtual float GetVisibleSectionProportion() { return 1.0f; }
    virtual Tavik_Vector_2 GetScrollbarPosition();
    virtual Tavik_Vector_2 GetScrollbarExtent();
    virtual void ScrollMenu(bool /*up*/, bool /*immediate*/) {}
    virtual bool HasExtraButtons() { return m_paxExtraButtons != nullptr; }

    // Replaces the extra buttons with `count` fresh ones (not yet set up); false when they cannot be had.
    bool CreateExtraButtons(uint32_t count);
    // Sets up extra button `index` (which must exist): its option, text, action, centre and colours;
    // with addToPage it joins the page's elements and is activated.
    void SetupExtraButton(uint32_t index, const char16_t* text, const Tavik_MenuAction* action,
                          const Tavik_Vector_2& centre, bool addToPage);
    // A back button under the frame (or the screen centre), when the page has no extra buttons yet.
    void AddBackButton(const Tavik_MenuAction* action, KX_MenuElement_Frame* frame);
    void RemoveExtraButtons();
    // Deselects the device's old element and selects the new one (nothing for null or the same one).
    void SetSelectedItem(Tavik_MenuElement* element, int32_t device);
    // The same with the menu sounds switched off for the call: a page that has only just opened places
    // its focus without the selection sound.
    void SetSelectedItemSilently(Tavik_MenuElement* element, int32_t device);

    // The target of the pages' accept / reject / confirm actions (parameter: FINISHED_PARAMETER).
    static bool Finished(Tavik_MenuLayer* layer, uint32_t parameter);

    // Prints a footer prompt in the menu font, faded by alpha, when `show`.
    void RenderFooterText(const char16_t* text, float alpha, const Tavik_Vector_2& position, uint32_t formatFlags,
                          bool show);
    // The same, drawn smaller when it is wider than maxWidth (a fraction of the screen's width), so a long
    // prompt stays inside a narrow frame; never smaller than kSmallestFittedFooterScale of the menu font's
    // size: a prompt still too wide at that size breaks into lines within the width instead.
    void RenderFooterTextWithin(const char16_t* text, float alpha, const Tavik_Vector_2& position,
                                uint32_t formatFlags, float maxWidth);
    static constexpr float kSmallestFittedFooterScale = 0.8f;
    // Half the height of the box a broken prompt's lines are centred in (more than its lines need).
    static constexpr float kWrappedFooterHalfHeight = 0.25f;

    // The standard pages' drawing at the end of the frame, after every layer.
    static bool RenderEnd();
    // Console hook at the end of a list page's render; nothing on this console.
    void Platform_RenderAdditionalFooters() {}

    KX_MenuPageID GetPageID() const { return m_ePageID; }
    KX_MenuElement_Frame* GetFrame() const { return m_pxFrame; }
    KX_StdMenuElement_TextButton* GetExtraButton(uint32_t index) const;
    uint32_t GetNumExtraButtons() const { return m_uNumExtraButtons; }

    // A setting on the current page was changed; cleared whenever a standard page activates.
    static bool s_bChanged;
    // Back action of a page that asks before leaving with changed settings.
    static const Tavik_MenuAction s_xConfirmChangesBackAction;

    KX_MenuPageID m_ePageID;
    Tavik_MenuElement_Text m_xTitle;
    // Exists only while the page is active.
    KX_MenuElement_Frame* m_pxFrame = nullptr;
    Tavik_Bounding_Rectangle m_xPageRect;
    bool m_bHasFrame;
    KX_StdMenuElement_TextButton* m_paxExtraButtons = nullptr;
    KX_MenuOption* m_paxExtraOptions = nullptr;
    uint32_t m_uNumExtraButtons = 0;
    // The widest label of the page, as a fraction of the screen width.
    float m_fTextWidth = 0.0f;
    // Row highlight span (left, right) of a settings list, and the right edge of its value column.
    float m_fHighlightLeft = 0.225f;
    float m_fHighlightRight = 0.62f;
    float m_fValueColumnRight = 0.74f;
};
