#include "engine/render/Tavik_Render.h"

#include "engine/core/Tavik_CallTrace.h"
#include "engine/platform/Tavik_GX.h"

Tavik_Overlay_Quad Tavik_Render::Overlay;
int32_t Tavik_Render::s_eRenderStyle = 0;
bool Tavik_Render::s_bEnableScreenClear = true;

void Tavik_Render::Initialise() {}
void Tavik_Render::EarlyShutdown() {}
void Tavik_Render::LateShutdown() {}
void Tavik_Render::Reset() {}

void Tavik_Render::BeginFrame() { Tavik_GX::BeginFrame(); }

// The end of every drawn frame is where the console's reset and power buttons are answered.
void Tavik_Render::EndFrame() { Tavik_GX::EndFrame(); }

void Tavik_Render::Platform_FlushDisplay() {}
