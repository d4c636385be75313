// One selectable or decorative thing on a menu layer: a position, an optional click action and explicit
// navigation links. Positions and sizes are fractions of the viewport, (0, 0) top left, y downwards.
// An element adds itself to its layer's list when constructed and leaves it when destroyed; the page
// that creates an element deletes it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"

class Tavik_MenuLayer;

class Tavik_MenuElement {
public:
    enum LINK : uint32_t { LINK_UP = 0, LINK_DOWN = 1, LINK_LEFT = 2, LINK_RIGHT = 3, LINK_COUNT = 4 };

    explicit Tavik_MenuElement(Tavik_MenuLayer* pxLayer);
    Tavik_MenuElement(const Tavik_MenuElement&) = delete;
    Tavik_MenuElement& operator=(const Tavik_MenuElement&) = delete;

    virtual const Tavik_Vector_2* GetCentrePos() { return &m_xCentre; }
    virtual const Tavik_Vector_2* GetPositionForSelection() { return &m_xSelectionPos; }
    // Sets the centre, and the selection position too unless it is kept apart.
    virtual void SetCentrePos(const Tavik_Vector_2& xCentre);
    // Width and height as fractions of the viewport.
    virtual Tavik_Vector_2 GetExtent() { return {}; }
    // Strictly inside the extent centred on the centre.
    virtual bool IsPointInside(const Tavik_Vector_2& xPoint);
    virtual bool Update() { return true; }
    virtual bool Render() { return true; }
    virtual bool OnActivate() { return true; }
    virtual bool OnDeactivate() { return true; }
    virtual bool OnSelect(int32_t /*iDevice*/) { return true; }
    virtual bool OnDeselect(int32_t /*iDevice*/) { return true; }
    // Runs the click action with the element's layer as caller.
    virtual bool OnClick(int32_t iDevice);
    virtual void ModifyAlphaValue(float /*fAlpha*/) {}
    virtual ~Tavik_MenuElement();
    // True consumes the device's input for the frame.
    virtual bool HandleInput(int32_t /*iDevice*/) { return false; }

    // The explicit neighbour for a direction: the dominant axis decides; exact diagonals go up for
    // (1, -1) and (-1, -1), left for (-1, 1) and right for (1, 1). Null for a direction near zero.
    Tavik_MenuElement* GetLink(const Tavik_Vector_2& xDirection) const;
    void SetLink(LINK eLink, Tavik_MenuElement* pxElement) { m_apxLinks[eLink] = pxElement; }
    void SetClickAction(const Tavik_MenuAction* pxAction) { m_pxClickAction = pxAction; }
    const Tavik_MenuAction* GetClickAction() const { return m_pxClickAction; }
    Tavik_MenuLayer* GetLayer() const { return m_pxLayer; }

    Tavik_Vector_2 m_xCentre;
    Tavik_Vector_2 m_xSelectionPos;
    bool m_bSeparateSelectionPos = false;
    const Tavik_MenuAction* m_pxClickAction = nullptr;
    Tavik_MenuLayer* m_pxLayer = nullptr;
    Tavik_MenuElement* m_apxLinks[LINK_COUNT] = {};
    bool m_bNoAutoNavigation = false;
};

// The colour with its alpha byte scaled by the factor (rounded half away from zero, kept in 0..255).
uint32_t Tavik_MultiplyAlphaValue(uint32_t uColour, float fAlpha);
