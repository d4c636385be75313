/*
 * Draws a scroll bar and turns pointer input into scroll steps, while the scroll position itself
 * stays with its owner. That owner is the page the bar lies on or, for a bar without a layer, a
 * list box; placement, visible section and steps all go through helpers that pick between the two.
 * The section is read afresh for each draw and after each drag step, so the thumb also follows
 * scrolling that did not start here. HandleInput works with the placement last stored by
 * UpdatePlacement.
 */
#include "game/menus/KX_MenuElement_ScrollBar.h"

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_StdMenuBase.h"

namespace {

constexpr float kEndCapHeight = 0.02f;
// A drag never steps further than this many entries in one frame, whatever the list answers.
constexpr uint32_t kMaxDragSteps = 4096;

}  // namespace

KX_MenuElement_ScrollBar::KX_MenuElement_ScrollBar(Tavik_MenuLayer* layer, KX_MenuElement_ListBox* listBox)
    : Tavik_MenuElement(layer) {
    // A bar on a page follows the page; only a bar without a layer follows a list box.
    if (layer == nullptr) {
        m_pxListBox = listBox;
    }
    UpdatePlacement();
}

KX_MenuElement_ScrollBar::~KX_MenuElement_ScrollBar() = default;

// Null without a layer and also for a layer of another class. In the second case there is no list
// box either, so the placement is left alone and scroll steps do nothing.
KX_StdMenuBase* KX_MenuElement_ScrollBar::GetPage() const { return dynamic_cast<KX_StdMenuBase*>(m_pxLayer); }

void KX_MenuElement_ScrollBar::UpdatePlacement() {
    if (KX_StdMenuBase* const page = GetPage()) {
        SetCentrePos(page->GetScrollbarPosition());
        m_xExtent = page->GetScrollbarExtent();
    } else if (m_pxListBox != nullptr) {
        SetCentrePos(m_pxListBox->GetScrollbarPosition());
        m_xExtent = m_pxListBox->GetScrollbarExtent();
    }
}

// Both values are fractions of the whole content. The defaults mean that everything is visible,
// and they stand when there is no owner to ask.
void KX_MenuElement_ScrollBar::GetVisibleSection(float& offset, float& proportion) const {
    offset = 0.0f;
    proportion = 1.0f;
    if (KX_StdMenuBase* const page = GetPage()) {
        offset = page->GetVisibleSectionOffset();
        proportion = page->GetVisibleSectionProportion();
    } else if (m_pxListBox != nullptr) {
        offset = m_pxListBox->GetVisibleSectionOffset();
        proportion = m_pxListBox->GetVisibleSectionProportion();
    }
}

// Only a page receives the immediate flag; a list box moves its window by one row either way and
// keeps its selection.
void KX_MenuElement_ScrollBar::ScrollStep(bool up, bool immediate) {
    if (KX_StdMenuBase* const page = GetPage()) {
        page->ScrollMenu(up, immediate);
    } else if (m_pxListBox != nullptr) {
        if (up) {
            m_pxListBox->ScrollListUp();
        } else {
            m_pxListBox->ScrollListDown();
        }
    }
}

bool KX_MenuElement_ScrollBar::Update() {
    UpdatePlacement();
    return true;
}

bool KX_MenuElement_ScrollBar::Render() {
    if (!m_bVisible) {
        return true;
    }
    float offset = 0.0f;
    float proportion = 1.0f;
    GetVisibleSection(offset, proportion);
    // Everything fits, so there is nothing to scroll and no bar is drawn.
    if (proportion > kFullProportion) {
        return true;
    }
    const float alpha = m_pxLayer != nullptr ? m_pxLayer->m_fAlpha : 1.0f;
    const float left = m_xCentre.x - 0.5f * m_xExtent.x;
    const float right = m_xCentre.x + 0.5f * m_xExtent.x;
    const float top = m_xCentre.y - 0.5f * m_xExtent.y;
    const float bottom = m_xCentre.y + 0.5f * m_xExtent.y;

    // Each end is a cap and a track piece of fixed height, and only the middle tile stretches with
    // the extent. The bar must therefore be taller than twice kEndHeight.
    KX_MenuTiles::RenderTileByHash(kTileEndCap, kBarColour, alpha, left, top, right, top + kEndCapHeight);
    KX_MenuTiles::RenderTileByHash(kTileEndCap, kBarColour, alpha, left, bottom - kEndCapHeight, right, bottom, true,
                                   false);
    KX_MenuTiles::RenderTileByHash(kTileTrackEnd, kBarColour, alpha, left, top + kEndCapHeight, right,
                                   top + kEndHeight);
    KX_MenuTiles::RenderTileByHash(kTileTrackEnd, kBarColour, alpha, left, bottom - kEndHeight, right,
                                   bottom - kEndCapHeight, true, false);
    KX_MenuTiles::RenderTileByHash(kTileTrack, kBarColour, alpha, left, top + kEndHeight, right, bottom - kEndHeight);

    const float track = m_xExtent.y - 2.0f * kEndHeight;
    // The ends are equally high, so the track shares the bar's centre. An offset of 0.5 with a
    // proportion of 0.25 puts the thumb from the middle of the track to three quarters of the way
    // down.
    const float thumbTop = m_xCentre.y - 0.5f * track + offset * track;
    KX_MenuTiles::RenderTileByHash(kTileThumb, m_bDragging ? kThumbDraggedColour : kThumbColour, alpha, left,
                                   thumbTop, right, thumbTop + proportion * track);
    return true;
}

// Returns true when the bar has used the input. A running drag is handled before the bounds test,
// so it goes on when the pointer slips off the side of the bar.
bool KX_MenuElement_ScrollBar::HandleInput(int32_t device) {
    Tavik_MenuInputDevice* const input = Tavik_MenuSystem::GetInputDevice(device);
    if (input == nullptr || !input->GetIsPointerMode() || !m_bVisible) {
        // Ends a drag when the device leaves pointer mode or the bar is hidden, so it does not
        // resume by itself later.
        m_bDragging = false;
        return false;
    }
    float offset = 0.0f;
    float proportion = 1.0f;
    GetVisibleSection(offset, proportion);
    if (proportion > kFullProportion) {
        m_bDragging = false;
        return false;
    }
    const Tavik_Vector_2 pointer = input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_HELD);
    const float top = m_xCentre.y - 0.5f * m_xExtent.y;
    const float track = m_xExtent.y - 2.0f * kEndHeight;
    // The pointer's place along the track, 0 at its top and 1 at its bottom.
    const float place = track > 0.0f ? (pointer.y - top - kEndHeight) / track : 0.0f;

    if (m_bDragging) {
        if (!input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_HELD)) {
            m_bDragging = false;
            return true;
        }
        // The list follows one entry at a time until the pointer lies in the middle band of the thumb.
        bool movedUp = false;
        for (uint32_t step = 0; step < kMaxDragSteps && place < offset + kDragBandLow * proportion; ++step) {
            ScrollStep(true, true);
            // Receives the new proportion but is not used, so the band keeps its width for the
            // whole drag step.
            float newProportion = proportion;
            const float previous = offset;
            GetVisibleSection(offset, newProportion);
            // An unchanged offset means the list is at its end; without this test the loop would
            // run through all its steps.
            if (offset == previous) {
                break;
            }
            movedUp = true;
        }
        // One entry can be larger than the band, so a move up may overshoot it. Going down in the
        // same call would undo that move.
        if (!movedUp) {
            for (uint32_t step = 0; step < kMaxDragSteps && place > offset + kDragBandHigh * proportion; ++step) {
                ScrollStep(false, true);
                float newProportion = proportion;
                const float previous = offset;
                GetVisibleSection(offset, newProportion);
                if (offset == previous) {
                    break;
                }
            }
        }
        return true;
    }

    // Tested before the bounds, so scrolling works wherever the pointer is.
    switch (input->GetScrollDir()) {
        case Tavik_MenuInputDevice::SCROLL_DOWN:
            ScrollStep(false, false);
            return true;
        case Tavik_MenuInputDevice::SCROLL_UP:
            ScrollStep(true, false);
            return true;
        default:
            break;
    }

    const float left = m_xCentre.x - 0.5f * m_xExtent.x;
    const float right = m_xCentre.x + 0.5f * m_xExtent.x;
    const float bottom = m_xCentre.y + 0.5f * m_xExtent.y;
    if (!(pointer.x > left && pointer.x < right && pointer.y > top && pointer.y < bottom)) {
        return false;
    }
    // The top end piece has a place below 0 and so counts as above the thumb; a click there steps
    // up like one on the free track.
    if (place < offset) {
        if (input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_REPEAT)) {
            ScrollStep(true, false);
            return true;
        }
        return false;
    }
    if (place > offset + proportion) {
        if (input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_REPEAT)) {
            ScrollStep(false, false);
            return true;
        }
        return false;
    }
    // On the thumb: holding the key picks it up; the press itself is left to the page.
    if (input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_HELD)) {
        // Nothing moves yet: the drag branch takes over at the next call if the key is still held.
        m_bDragging = true;
    }
    return false;
}
