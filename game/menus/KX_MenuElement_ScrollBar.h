// A vertical scroll bar bound either to a page (a standard page answers where the bar goes and which part
// of its list is visible) or to a list box. It draws a track and a thumb; the pointer pages it, scrolls
// it with the pad and drags the thumb.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement.h"

class KX_MenuElement_ListBox;
class KX_StdMenuBase;

class KX_MenuElement_ScrollBar : public Tavik_MenuElement {
public:
    static constexpr uint32_t kTileEndCap = 0xCD347F0Bu;
    static constexpr uint32_t kTileTrackEnd = 0x91661833u;
    static constexpr uint32_t kTileTrack = 0x91742FB4u;
    static constexpr uint32_t kTileThumb = 0x58731DB0u;
    static constexpr uint32_t kBarColour = 0xFF3C5E6Du;
    static constexpr uint32_t kThumbColour = 0xFFBCCC91u;
    static constexpr uint32_t kThumbDraggedColour = 0xFF8BCCB4u;
    // The bar's ends take this much of its height, 0.03 at each end.
    static constexpr float kEndHeight = 0.03f;
    // A list showing more than this much of itself needs no bar.
    static constexpr float kFullProportion = 0.99f;
    // While dragging, the list follows until the pointer lies within this band of the thumb.
    static constexpr float kDragBandLow = 0.3f;
    static constexpr float kDragBandHigh = 0.7f;

    // With a layer the bar joins it and follows that page; without one it follows the list box.
    KX_MenuElement_ScrollBar(Tavik_MenuLayer* layer, KX_MenuElement_ListBox* listBox);
    ~KX_MenuElement_ScrollBar() override;

    Tavik_Vector_2 GetExtent() override { return m_xExtent; }
    // Asks the page (or list box) again where the bar goes.
    bool Update() override;
    bool Render() override;
    bool HandleInput(int32_t device) override;

    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    bool IsDragging() const { return m_bDragging; }

    Tavik_Vector_2 m_xExtent;
    bool m_bVisible = true;
    bool m_bDragging = false;
    // Null for a page's scroll bar.
    KX_MenuElement_ListBox* m_pxListBox = nullptr;

private:
    // The page the bar follows, or null (a list box's bar, or a layer that is no standard page).
    KX_StdMenuBase* GetPage() const;
    // Offset and proportion of the visible part of the list.
    void GetVisibleSection(float& offset, float& proportion) const;
    // Asks the page, then the list box, where the bar goes.
    void UpdatePlacement();
    // One step of the list up or down, at once or animated.
    void ScrollStep(bool up, bool immediate);
};
