/*
 * Draws one whole progress frame: the caller's optional drawing first, then the display over it.
 */
#include "engine/render/Tavik_ProgressDisplay.h"

#include "engine/render/Tavik_Render.h"

void Tavik_ProgressDisplay::DrawFrame(void (*pfnRender)()) {
    Tavik_Render::BeginFrame();
    if (pfnRender != nullptr) {
        pfnRender();
    }
    Render();
    Tavik_Render::EndFrame();
}
