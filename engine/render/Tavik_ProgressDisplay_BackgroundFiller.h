// Progress shown as a rectangle that grows across a part of the screen and brightens the picture under it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/render/Tavik_ProgressDisplay.h"

class Tavik_ProgressDisplay_BackgroundFiller : public Tavik_ProgressDisplay {
public:
    Tavik_ProgressDisplay_BackgroundFiller();
    ~Tavik_ProgressDisplay_BackgroundFiller() override = default;

    void Render() override;
    // True when the rectangle changed by a pixel or more, so that a redraw shows it.
    bool Update(float fProgress) override;
    void Reset() override;

    // The top-left corner and the full size, as fractions of the screen; a negative size grows leftwards
    // or upwards.
    void SetOrigin(const Tavik_Vector_2& xOrigin) { m_xOrigin = xOrigin; }
    void SetExtents(const Tavik_Vector_2& xExtents) { m_xExtents = xExtents; }
    // Kept; the console's drawing does not use it.
    void SetFillColour(uint32_t uARGB) { m_uFillColour = uARGB; }
    // True: the rectangle grows in width; false: in height.
    void SetFillDir(bool bFillWidth) { m_bFillDir = bFillWidth; }

    // Console half.
    void Platform_Render();
    void Platform_Reset();

    Tavik_Vector_2 m_xOrigin;
    Tavik_Vector_2 m_xExtents;
    uint32_t m_uFillColour = 0;
    bool m_bFillDir = true;
    // x, y, width, height in pixels, as last computed by Update.
    float m_afRectangle[4] = {};
};
