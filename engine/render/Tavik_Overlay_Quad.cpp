/*
 * Fills the corners and texture coordinates of a screen quad and passes it to the platform
 * drawing, at once or through a batch. The setters only write the quad's own arrays; drawing
 * starts with Render. One static depth counter is shared by all quads: while it is above 0, Render
 * gathers, and the gathered quads are drawn when the outermost EndBatch or a SuspendBatch takes it
 * to 0. Texture coordinates have to be set before SetClippedRectXY, which reads and then
 * overwrites them.
 */
#include "engine/render/Tavik_Overlay_Quad.h"

#include <cmath>

void Tavik_Overlay_Quad::SetRectXY(float x, float y, float width, float height) {
    m_afX[0] = x;
    m_afX[1] = x + width;
    m_afX[2] = x + width;
    m_afX[3] = x;
    m_afY[0] = y;
    m_afY[1] = y;
    m_afY[2] = y + height;
    m_afY[3] = y + height;
    m_bAxisAligned = true;
}

void Tavik_Overlay_Quad::SetRectUV(float u, float v, float width, float height) {
    m_afU[0] = u;
    m_afU[1] = u + width;
    m_afU[2] = u + width;
    m_afU[3] = u;
    m_afV[0] = v;
    m_afV[1] = v;
    m_afV[2] = v + height;
    m_afV[3] = v + height;
}

void Tavik_Overlay_Quad::SetRotatedRectXY(float centreX, float centreY, float width, float height, float angle) {
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    const float offsetsX[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
    const float offsetsY[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    for (int corner = 0; corner < 4; ++corner) {
        // Turns each corner's offset about the centre. For a 4 x 2 rectangle and a quarter turn,
        // the first corner's offset (-2, -1) becomes (1, -2).
        m_afX[corner] = centreX + offsetsX[corner] * cosine - offsetsY[corner] * sine;
        m_afY[corner] = centreY + offsetsX[corner] * sine + offsetsY[corner] * cosine;
    }
    m_bAxisAligned = false;
}

void Tavik_Overlay_Quad::SetClippedRectXY(float x, float y, float width, float height, float left, float top,
                                          float right, float bottom) {
    float clippedX = x;
    float clippedWidth = width;
    if (x < left) {
        clippedX = left;
        clippedWidth = width - (left - x);
    }
    float clippedY = y;
    float clippedHeight = height;
    if (y < top) {
        clippedY = top;
        clippedHeight = height - (top - y);
    }
    // Uses the left edge already moved above. With x 10, width 100 and a clip from 20 to 80, the
    // left cut gives x 20 and width 90, and this one leaves width 60.
    if (clippedX + clippedWidth > right) {
        clippedWidth = right - clippedX;
    }
    if (clippedY + clippedHeight > bottom) {
        clippedHeight = bottom - clippedY;
    }
    // "Not greater than zero" rather than "<= 0" so that a NaN size also collapses.
    if (!(clippedWidth > 0.0f) || !(clippedHeight > 0.0f)) {
        for (int corner = 0; corner < 4; ++corner) {
            m_afX[corner] = 0.0f;
            m_afY[corner] = 0.0f;
            m_afU[corner] = 0.0f;
            m_afV[corner] = 0.0f;
        }
        return;
    }
    // Texture units per pixel of the unclipped rectangle; a zero span keeps a tiny scale so that the
    // texture coordinates stay finite.
    float scaleU = (m_afU[1] - m_afU[0]) / width;
    float scaleV = (m_afV[3] - m_afV[0]) / height;
    if (scaleU == 0.0f) {
        scaleU = 1e-9f;
    }
    if (scaleV == 0.0f) {
        scaleV = 1e-9f;
    }
    // In the same example, U running from 0 to 1 gives a scale of 0.01, so the cut quad starts at
    // U 0.1 and spans 0.6.
    const float leftU = m_afU[0] + scaleU * (clippedX - x);
    const float topV = m_afV[0] + scaleV * (clippedY - y);
    SetRectXY(clippedX, clippedY, clippedWidth, clippedHeight);
    SetRectUV(leftU, topV, scaleU * clippedWidth, scaleV * clippedHeight);
}

Tavik_Overlay_Quad::RenderObserver Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;

void Tavik_Overlay_Quad::Render(bool clearFlags) {
    // The observer runs before the axis-aligned flag is cleared, so it sees the quad as it is
    // drawn.
    if (s_pfnRenderObserver != nullptr) {
        s_pfnRenderObserver(*this, clearFlags);
    }
    if (s_iBatchDepth > 0) {
        Platform_Gather();
    } else {
        Platform_Render();
    }
    if (clearFlags) {
        m_bAxisAligned = false;
    }
}

int32_t Tavik_Overlay_Quad::s_iBatchDepth = 0;

void Tavik_Overlay_Quad::BeginBatch() { ++s_iBatchDepth; }

void Tavik_Overlay_Quad::EndBatch() {
    // An EndBatch with no open batch is ignored, which keeps the depth from going negative.
    if (s_iBatchDepth > 0 && --s_iBatchDepth == 0) {
        Platform_DrawBatch();
    }
}

// The returned depth belongs in ResumeBatch, which restores the nesting so that the outer EndBatch
// calls still match. It is 0 when no batch was open.
int32_t Tavik_Overlay_Quad::SuspendBatch() {
    const int32_t depth = s_iBatchDepth;
    if (depth > 0) {
        Platform_DrawBatch();
        s_iBatchDepth = 0;
    }
    return depth;
}

void Tavik_Overlay_Quad::ResumeBatch(int32_t depth) { s_iBatchDepth = depth; }
