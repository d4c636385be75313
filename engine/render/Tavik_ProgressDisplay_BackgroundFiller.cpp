/*
 * Turns a progress value into a pixel rectangle and tells the caller when it has grown enough to
 * redraw. Update works the rectangle out from the viewport size, the origin and the extents;
 * Render leaves the drawing to the platform half, and Reset empties the rectangle for another run.
 */
#include "engine/render/Tavik_ProgressDisplay_BackgroundFiller.h"

#include <cmath>

#include "engine/render/Tavik_Viewport.h"

Tavik_ProgressDisplay_BackgroundFiller::Tavik_ProgressDisplay_BackgroundFiller() : Tavik_ProgressDisplay(0.0f) {
    Reset();
}

void Tavik_ProgressDisplay_BackgroundFiller::Reset() {
    m_fValue = 0.0f;
    m_afRectangle[2] = 0.0f;
    m_afRectangle[3] = 0.0f;
    Platform_Reset();
}

bool Tavik_ProgressDisplay_BackgroundFiller::Update(float fProgress) {
    m_fValue = fProgress;
    const float fScreenWidth = static_cast<float>(Tavik_Viewport::Width);
    const float fScreenHeight = static_cast<float>(Tavik_Viewport::Height);
    const float fX0 = fScreenWidth * m_xOrigin.x;
    const float fY0 = fScreenHeight * m_xOrigin.y;
    const float fWidth = m_xExtents.x * fScreenWidth * (m_bFillDir ? fProgress : 1.0f);
    const float fHeight = m_xExtents.y * fScreenHeight * (m_bFillDir ? 1.0f : fProgress);
    // Less than a pixel's change is not worth a frame.
    if ((std::fabs(fWidth) - m_afRectangle[2]) + (std::fabs(fHeight) - m_afRectangle[3]) < 1.0f) {
        return false;
    }
    // A negative size puts the far edge before the origin, so the smaller edge becomes the corner:
    // an origin at 480 with a width of -160 gives x 320 and width 160.
    m_afRectangle[0] = std::fmin(fX0, fX0 + fWidth);
    m_afRectangle[1] = std::fmin(fY0, fY0 + fHeight);
    m_afRectangle[2] = std::fabs(fWidth);
    m_afRectangle[3] = std::fabs(fHeight);
    return true;
}

void Tavik_ProgressDisplay_BackgroundFiller::Render() { Platform_Render(); }
