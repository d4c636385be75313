// The console halves of the full-screen effects: the fade's quad, and the motion-blur and depth-of-field
// passes that this console does not draw.
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"

void Tavik_FullScreenSFX_System::Platform_RenderFade(uint32_t uARGB) {
    Tavik_Overlay_Quad& xQuad = Tavik_Render::Overlay;
    xQuad.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
    xQuad.m_uColour = uARGB;
    xQuad.m_iTextureIndex = Tavik_GX::s_iWhiteTextureIndex;
    xQuad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    xQuad.Render(true);
}

void Tavik_FullScreenSFX_System::Platform_InitialiseMotionBlur() {}

void Tavik_DepthOfField_System::Platform_Initialise() {}
void Tavik_DepthOfField_System::Platform_Shutdown() {}
void Tavik_DepthOfField_System::Platform_Render() {}
