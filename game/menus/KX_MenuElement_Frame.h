// The decorative frame of a page: tiles around a rectangle, with ornaments on its sides when it is tall
// enough. It puts itself at the front of its layer's elements so that it is drawn behind everything.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement.h"

class KX_MenuElement_Frame : public Tavik_MenuElement {
public:
    // Tiles of the frame, by name hash.
    static constexpr uint32_t kTileBand = 0x67C6D900u;
    static constexpr uint32_t kTileOuterCorner = 0x67D4F081u;
    static constexpr uint32_t kTileSidePiece = 0x67E30802u;
    static constexpr uint32_t kTileSideFill = 0x681B6606u;
    static constexpr uint32_t kTileSideOrnament = 0x67F11F83u;
    static constexpr uint32_t kTileSideCentre = 0x67FF3704u;
    static constexpr uint32_t kTileInterior = 0x680D4E85u;

    static constexpr float kSideWidth = 0.05f;
    static constexpr float kBandHeight = 0.07f;
    // Frames up to this height have no side ornaments.
    static constexpr float kOrnamentMinHeight = 0.49f;

    explicit KX_MenuElement_Frame(Tavik_MenuLayer* layer);
    ~KX_MenuElement_Frame() override;

    Tavik_Vector_2 GetExtent() override { return m_xExtent; }
    bool Render() override;

    // Stores the extent and centres the frame at topLeft + extent / 2.
    void SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent);
    // A new size about the same centre.
    void SetExtent(const Tavik_Vector_2& extent) { m_xExtent = extent; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    float GetLeft() const { return m_xCentre.x - 0.5f * m_xExtent.x; }
    float GetTop() const { return m_xCentre.y - 0.5f * m_xExtent.y; }
    float GetRight() const { return m_xCentre.x + 0.5f * m_xExtent.x; }
    float GetBottom() const { return m_xCentre.y + 0.5f * m_xExtent.y; }

    Tavik_Vector_2 m_xExtent;
    bool m_bVisible = true;
    // Used instead of the page alpha when the frame has no layer.
    float m_fAlpha = 1.0f;
};
