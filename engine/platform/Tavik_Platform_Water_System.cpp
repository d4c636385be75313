// The console half of the water surfaces: the water pass of the console's water renderer.
#include "engine/fx/Tavik_Water_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Water.h"

void Tavik_Water_System::Platform_BeginRender() { Tavik_GX_Water::BeginRender(); }

void Tavik_Water_System::Platform_ApplyCamera() { Tavik_GX::SetViewingArea(); }

void Tavik_Water_System::Platform_Render(const Tavik_Platform_Water_Packet& xPacket) {
    Tavik_GX_Water::RenderPacket(xPacket);
}

void Tavik_Water_System::Platform_EndRender() { Tavik_GX_Water::EndRender(); }
