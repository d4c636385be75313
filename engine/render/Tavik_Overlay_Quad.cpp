#include "engine/render/Tavik_Overlay_Quad.h"

void Tavik_Overlay_Quad::SetRectXY(float x, float y, float width, float height) {
    m_afX[0] = x;
    m_afX[1] = x + width;
    m_afX[2] = x + width;
    m_afX[3] = x;
    m_afY[0] = y;
    m_afY[1] = y;
    m_afY[2] = y + height;
    m_afY[3] = y + height;
    m_bRectChanged = true;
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
    m_bUVChanged = true;
}

Tavik_Overlay_Quad::RenderObserver Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;

void Tavik_Overlay_Quad::Render(bool clearFlags) {
    if (s_pfnRenderObserver != nullptr) {
        s_pfnRenderObserver(*this, clearFlags);
    }
    Platform_Render();
    if (clearFlags) {
        m_bRectChanged = false;
        m_bUVChanged = false;
    }
}
