// A menu element that draws one tile of the tiled textures, scaled, optionally turned, mirrored or clipped.
#pragma once

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/menu/Tavik_MenuElement.h"

class Tavik_MenuElement_Graphic : public Tavik_MenuElement {
public:
    static constexpr uint32_t FLAG_FLUSH = 1u;          // flush the display after drawing
    static constexpr uint32_t FLAG_MIRROR_X = 2u;       // mirror left-right
    static constexpr uint32_t FLAG_MIRROR_Y = 4u;       // mirror top-bottom
    static constexpr uint32_t FLAG_QUARTER_TURN = 8u;   // turn the picture a quarter

    // The clip rectangle (normalised) is not owned and must outlive the element.
    Tavik_MenuElement_Graphic(Tavik_MenuLayer* pxLayer, const char* pszTileName, const Tavik_Vector_2& xCentre,
                              float fScaleX = 1.0f, float fScaleY = 1.0f, float fRotation = 0.0f,
                              uint32_t uColour = 0xFFFFFFFFu, const Tavik_Bounding_Rectangle* pxClip = nullptr,
                              uint32_t uFlags = 0);
    ~Tavik_MenuElement_Graphic() override;

    Tavik_Vector_2 GetExtent() override { return m_xExtent; }
    bool Render() override;
    bool OnActivate() override;
    void ModifyAlphaValue(float fAlpha) override;

    uint32_t m_uTileHash = 0;
    int32_t m_iTileHandle = -1;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fRotation = 0.0f;
    uint32_t m_uBaseColour = 0xFFFFFFFFu;
    uint32_t m_uCurrentColour = 0xFFFFFFFFu;
    int32_t m_eTranslucencyMode = 1;
    const Tavik_Bounding_Rectangle* m_pxClipRect = nullptr;
    Tavik_Vector_2 m_xExtent;
    uint32_t m_uFlags = 0;
};
