// The console half of the background-filler progress display.
#include "engine/render/Tavik_ProgressDisplay_BackgroundFiller.h"

#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_Render.h"

void Tavik_ProgressDisplay_BackgroundFiller::Platform_Reset() {}

void Tavik_ProgressDisplay_BackgroundFiller::Platform_Render() {
    Tavik_Render::CurrentStates.SetTextureIndex(0, Tavik_GX::s_iWhiteTextureIndex);
    Tavik_Overlay_Quad& xQuad = Tavik_Render::Overlay;
    xQuad.SetRectXY(m_afRectangle[0], m_afRectangle[1], m_afRectangle[2], m_afRectangle[3]);
    xQuad.m_uColour = 0xFFFFFFFFu;
    xQuad.m_iTextureIndex = -1;
    // Source times destination times two: the filled area shows the picture at double brightness.
    xQuad.m_eBlendMode = TAVIK_TRANSLUCENCY_MULTIPLY_2X;
    xQuad.Render(true);
}
