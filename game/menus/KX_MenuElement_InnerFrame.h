// A lighter tiled border (corners and edges, no fill) used inside pages: around text buttons, text entry
// and a tabbed page's contents. RenderFrame draws one anywhere without an element.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement.h"

class KX_MenuElement_InnerFrame : public Tavik_MenuElement {
public:
    static constexpr uint32_t kTileCorner = 0xBDA0472Au;
    static constexpr uint32_t kTileHorizontalEdge = 0xBD922FA9u;
    static constexpr uint32_t kTileVerticalEdge = 0xBDBC762Cu;
    static constexpr uint32_t kDefaultColour = 0xFF878993u;
    static constexpr float kCornerWidth = 0.05f;
    static constexpr float kCornerHeight = 0.07f;

    explicit KX_MenuElement_InnerFrame(Tavik_MenuLayer* layer);
    ~KX_MenuElement_InnerFrame() override;

    Tavik_Vector_2 GetExtent() override { return m_xExtent; }
    bool Render() override;

    void SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent);
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }

    // The border of the box of that centre and extent. Small boxes get corners of half their size and
    // lose the edges between them.
    static bool RenderFrame(const Tavik_Vector_2& centre, const Tavik_Vector_2& extent, uint32_t colour, float alpha);

    Tavik_Vector_2 m_xExtent;
    bool m_bVisible = true;
    // Used instead of the page alpha when the frame has no layer.
    float m_fAlpha = 1.0f;
    uint32_t m_uColour = kDefaultColour;
};
