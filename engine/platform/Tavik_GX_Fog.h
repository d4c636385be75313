// The console half of the fog: a full-screen pass that copies the frame's depth and blends the fog
// colour over every pixel by a density table indexed by that depth, and the GPU's hardware linear fog
// that the level-geometry renderer sets per module.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "console/graphics.h"
#include "engine/platform/Tavik_GX.h"

class Tavik_GX_Fog {
public:
    // The density table: 256 x 256 entries, entry (row, column) for the 16-bit depth row x 256 + column.
    static constexpr uint32_t kZMappingSide = 256;
    static constexpr uint32_t kZMappingBufferSize = kZMappingSide * kZMappingSide;
    // The renderer's projection: depth 0 is the near plane, 65535 the far one (the cleared depth).
    static constexpr float kNearPlane = 0.1f;
    static constexpr float kFarPlane = 3000.0f;

    // Allocate (Initialise) and free (Shutdown) the depth copy and the density table and set up their
    // texture objects.
    static void Initialise();
    static void Shutdown();
    // Rebuilds the density table from Tavik_Fog's settings (only while fog is on).
    static void UpdateForNewParameters();
    // The full-screen fog pass (only while fog is on).
    static void Render();

    // GPU linear fog from start to end (eye distances).
    static void SetHardwareFogLinear(float fStart, float fEnd, Tavik_GXColor& xColour);
    // GPU fog that reaches fAmount at fDistance. An amount of 0 or less has no such distance: fog is
    // turned off instead of dividing by it.
    static void SetHardwareFogFixed(float fAmount, float fDistance, Tavik_GXColor& xColour);
    static void DisableHardwareFog();

    // The density for one 16-bit depth value as the table holds it (0 when there is no table).
    static uint8_t GetZMappingEntry(uint16_t uDepth);
    // The eye distance of a 16-bit depth value under the renderer's projection.
    static float DepthToDistance(uint16_t uDepth);

    static bool s_bNeedsUpdate;
    static uint16_t* s_pusZBuffer;
    static uint32_t s_uZBufferSize;
    static uint8_t* s_pucZMappingBuffer;
    static console::gfx::TexObj s_xZTexObj;
    static console::gfx::TexObj s_xZMappingTexObj;
};
