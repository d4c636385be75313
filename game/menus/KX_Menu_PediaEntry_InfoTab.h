// The entry viewer's information tab: the record's text in a decorated box, scrolled with the stick
// or the scroll bar when it is longer than the box.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "game/menus/KX_Menu_PediaEntry_Tab.h"

class KX_MenuElement_ScrollBar;

class KX_Menu_PediaEntry_InfoTab : public KX_Menu_PediaEntry_Tab {
public:
    // The text's box and the height of it that shows: it ends above the frame's bottom edge pieces (the
    // frame ends above the tab's footer), and holds eleven whole lines of the menu font at 640 x 480. Its
    // sides stand 10 pixels (at 640 wide) inside the frame's side lines at 0.15 and 0.85, so that the
    // lines' first and last letters do not touch them.
    static constexpr float kTextLeft = 0.165f;
    static constexpr float kTextTop = 0.35f;
    static constexpr float kTextRight = 0.835f;
    static constexpr float kTextBottom = 0.715f;
    static constexpr float kVisibleHeight = kTextBottom - kTextTop;
    // Scroll speed: this share of the box per second of game time.
    static constexpr float kScrollSpeed = 0.5f;
    // "Pedia" strings: the frame's caption and its corner note.
    static constexpr int32_t kCaptionString = 87;
    static constexpr int32_t kNoteString = 88;

    KX_Menu_PediaEntry_InfoTab();
    ~KX_Menu_PediaEntry_InfoTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;
    bool HandleControllerInput(int32_t device) override;
    void ScrollMenu(bool up, bool immediate) override;
    float GetVisibleSectionOffset() override;
    float GetVisibleSectionProportion() override;
    // The scroll bar runs beside the text's box, as high as it.
    Tavik_Vector_2 GetScrollbarPosition() override { return {0.88f, 0.5f * (kTextTop + kTextBottom)}; }
    Tavik_Vector_2 GetScrollbarExtent() override { return {0.018f, kVisibleHeight}; }

    // Whether the record's text shows: unlocked, and a record with a text.
    bool ShowsText() const;
    // The height of the record's text laid out in the box (0 when it shows none).
    float GetTextHeight() const;
    // Moves the offset by `step` down the text and keeps it within the text.
    void MoveOffset(float step);

    float m_fScrollOffset = 0.0f;
    KX_MenuElement_ScrollBar* m_pxScrollBar = nullptr;
};
