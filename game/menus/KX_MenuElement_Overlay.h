// A textured or plain rectangle on a page, drawn with the page alpha on the shared overlay quad.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement.h"

class KX_MenuElement_Overlay : public Tavik_MenuElement {
public:
    explicit KX_MenuElement_Overlay(Tavik_MenuLayer* layer);
    ~KX_MenuElement_Overlay() override;

    Tavik_Vector_2 GetExtent() override { return m_xExtent; }
    bool Render() override;

    void SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent);
    void SetVisible(bool visible) { m_bVisible = visible; }
    // A texture index of texture management, -1 for a plain white rectangle.
    void SetTexture(int32_t textureIndex) { m_iTextureIndex = textureIndex; }

    Tavik_Vector_2 m_xExtent;
    bool m_bVisible = true;
    // Used instead of the page alpha when the overlay has no layer.
    float m_fAlpha = 1.0f;
    int32_t m_iTextureIndex = -1;
};
