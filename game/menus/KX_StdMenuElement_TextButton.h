// The button of every list row and extra button: a label that highlights and pulses while selected, an
// optional frame around it, and the editor of its option's value (toggle, text entry, stepped or dragged
// number, choice), whose value it prints in the page's value column.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "game/menus/KX_StdMenuBase.h"

struct KX_MenuOption;

class KX_StdMenuElement_TextButton : public Tavik_MenuElement_Text {
public:
    static constexpr uint32_t kHighlightColour = KX_StdMenuBase::kButtonHighlightColour;
    // The page's buttons' pale green, which holds 3:1 in 16:9.
    static constexpr uint32_t kSelectableColour = KX_StdMenuBase::kButtonColour;
    static constexpr uint32_t kDisabledColour = 0xFF888888u;
    // A value is printed opaque (at the page's alpha), not at the row's half alpha: its one-texel strokes
    // must hold 3:1 against the page's panel where the 16:9 squash spreads each over two pixels.
    static constexpr uint32_t kValueRGB = 0xCCCCCCu;
    static constexpr uint32_t kDisabledValueRGB = 0x888888u;
    static constexpr uint32_t kEntryFrameColour = 0xFF878993u;
    // The right end of a slider's track; the pointer's x maps onto 0..maximum up to here.
    static constexpr float kSliderRight = 0.79f;
    // Frame height of a button (before the edge thickness).
    static constexpr float kFrameHeight = 0.06f;
    // Text entry: the frame's right edge, its widest width, and the bounds the typed text is printed in.
    static constexpr float kEntryRight = 0.82f;
    static constexpr float kEntryMaxWidth = 0.46f;
    static constexpr float kEntryPadding = 0.04f;
    // The glyph drawn at the cursor of a text being typed.
    static constexpr char16_t kCaret = 0xE850;
    static constexpr int32_t kToggleOnString = 641;
    static constexpr int32_t kToggleOffString = 642;
    // Title of the on-screen keyboard opened for a text entry.
    static constexpr int32_t kKeyboardTitleString = 1008;
    // Key ids that confirm a typed text.
    static constexpr uint32_t kTextConfirmKey = 13;
    static constexpr uint32_t kTextConfirmKeyAlt = 364;

    // A text element without a layer; resets the shared selection time.
    KX_StdMenuElement_TextButton();
    ~KX_StdMenuElement_TextButton() override;

    // Sets the centre and the selection position at once (even when they are kept apart).
    void SetCentrePos(const Tavik_Vector_2& centre) override;
    // The label (a choice: its value text) in the button's font, as fractions of the screen.
    Tavik_Vector_2 GetExtent() override;
    bool IsPointInside(const Tavik_Vector_2& point) override;
    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnSelect(int32_t device) override;
    bool OnDeselect(int32_t device) override;
    bool OnClick(int32_t device) override;
    void ModifyAlphaValue(float alpha) override;
    // Edits the option's value; true when the input was used.
    bool HandleInput(int32_t device) override;

    // The normal colour; shown unless a device has the text selected.
    void SetColour(uint32_t colour);
    // Sets the owning layer once (ignored when one is set or for null).
    void SetParentMenu(Tavik_MenuLayer* layer);
    // Places the button's right edge at the position, which becomes its selection position.
    void SetRightPos(const Tavik_Vector_2& position);
    // With `highlight`, the frame widens to the page's text width and thickens while selected.
    void CreateFrame(bool highlight);
    void DestroyFrame();
    // The horizontal span of the button's row (with a margin of 0.025 at each side when asked); false
    // (both 0) for a button without option or an extra button kept off the page.
    bool GetUnderLineSize(float& left, float& right, bool margin);

    // The clip rectangle the button draws in (not owned; null draws nothing).
    void SetClipRect(const Tavik_Bounding_Rectangle* clip) { m_pxBoundingRect = clip; }
    const Tavik_Bounding_Rectangle* GetClipRect() const { return m_pxBoundingRect; }
    void SetOption(KX_MenuOption* option) { m_pxOption = option; }
    KX_MenuOption* GetOption() const { return m_pxOption; }
    bool IsHighlighted() const { return m_bHighlighted; }
    bool IsEditing() const { return m_bEditing; }
    bool HasFrame() const { return m_bHasFrame; }
    const Tavik_Vector_2& GetFrameSize() const { return m_xFrameSize; }
    uint32_t GetCursor() const { return m_uCursor; }

    // When the current button was selected (local unscaled time), 0 when none: the highlight pulses from
    // it, and one shared value keeps only one button pulsing.
    static float s_fSelectionTime;
    static Tavik_Vector_2 dbg_xSelectedFrameEdgeThickness;
    static Tavik_Vector_2 dbg_xUnselectedFrameEdgeThickness;
    // Added to a slider's extent to size its track.
    static Tavik_Vector_2 dbg_xSliderExtentTweak;

    KX_MenuOption* m_pxOption = nullptr;
    bool m_bHighlighted = false;
    // A text being typed or a slider being dragged.
    bool m_bEditing = false;
    bool m_bHighlightFrame = true;
    bool m_bHasFrame = false;
    // Insertion point while typing; always below the option's maximum.
    uint32_t m_uCursor = 0;
    // Recomputed every update.
    Tavik_Vector_2 m_xFrameSize;

private:
    // The page the button is on, or null (no layer, or a layer that is no standard page).
    KX_StdMenuBase* GetPage() const;
    float GetPageAlpha() const;
    void RecalculateFrameSize();
    bool HandleNumericInput(int32_t device);
    bool HandleToggleInput(int32_t device);
    bool HandleTextEntryInput(int32_t device);
    // Sends the button's action on its layer.
    void SendAction();
    // Starts typing into the option's buffer (or opens the on-screen keyboard).
    void StartEditing();
    // The label's or the choice's text.
    const char16_t* GetMeasuredText() const;
    // Prints the text being typed with the caret inside its entry frame.
    void RenderTextEntry(float labelScale);
    // The copy of the typed text with the caret, sized from the option's maximum + 2 (caret and end).
    char16_t* m_pwszCaretText = nullptr;
    uint32_t m_uCaretTextCapacity = 0;
};
