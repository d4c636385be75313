// The console's water drawing: a half-size reflection of the mirrored sky and level copied from the
// frame before the world is drawn, and the water surfaces drawn with it, rippled by two scrolling layers
// of a bump map and blended with the water's own texture by the viewing angle.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "console/graphics.h"

class Tavik_Platform_Water_Packet;

class Tavik_GX_Water {
public:
    static constexpr const char* kBumpMapName = "water_bumpmap.tpl";
    static constexpr uint32_t kBumpMapResetGroup = 1;
    // Bump-layer scroll speeds (texture widths per second) and the second layer's scale.
    static constexpr float kBumpScrollU = 0.07f;
    static constexpr float kBumpScrollV = 0.05f;
    static constexpr float kSecondLayerScale = 1.11f;

    // Allocates the reflection image (half the frame's width and height) and its texture object, and
    // registers and loads the bump map.
    static void Initialise();
    static void Shutdown();
    // Once a frame before the level: when the current camera sees water, draws the sky box and the level
    // mirrored and copies the frame at half size into the reflection image, clearing it.
    static void RenderReflectionTexture();

    // The water pass: states, texture maps, the scrolled bump layers and the two indirect stages.
    static void BeginRender();
    // One packet as a triangle list (while the water switch is on).
    static void RenderPacket(const Tavik_Platform_Water_Packet& xPacket);
    // Indirect texturing off again for the passes after it.
    static void EndRender();

    static uint8_t* s_pucSkyReflectionBuffer;
    static uint32_t s_uSkyReflectionBufferSize;
    static uint16_t s_uReflectionWidth;
    static uint16_t s_uReflectionHeight;
    static console::gfx::TexObj s_xSkyReflectionTex;
    static int32_t s_iBumpMapTexture;
    static bool s_bWaterOn;
    // The two bump layers' scroll; it keeps growing across levels.
    static float s_fBumpOffsetU;
    static float s_fBumpOffsetV;
    // Counted for the frame's statistics and the tests.
    static uint32_t s_uReflectionsRendered;
};
