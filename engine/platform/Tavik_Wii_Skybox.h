// The console half of the sky box: the six face textures and the turned cube corners, built lazily, and
// the drawing of the cube around every camera at the far end of the depth range (mirrored for the
// water's reflection).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Wii_Skybox {
public:
    static constexpr uint32_t kNumFaces = 6;
    static constexpr uint32_t kNumCorners = 8;
    static constexpr uint32_t kBackFace = 2;
    static constexpr uint32_t kFrontFace = 1;
    static constexpr uint32_t kLeftFace = 3;
    static constexpr uint32_t kRightFace = 4;

    // The face textures (the back and right faces may borrow the front and left ones) and the corners
    // turned about the vertical axis.
    static void DoRenderSetup();
    // The cube for every camera; mirrored flips it upside down.
    static void Render(bool mirrored);

    // The texture name slot a face shows, and whether its v runs the other way.
    static uint32_t GetFaceTextureSlot(uint32_t face);
    static bool IsFaceFlipped(uint32_t face);
    // A face is drawn only with a texture index above 0 whose map is loaded.
    static bool ShouldDrawFace(uint32_t face);

    static int32_t s_aiSkyBoxTextureIndex[kNumFaces];
    static Tavik_Vector_3 s_axVertices[kNumCorners];
    // Faces drawn by the last Render, for every camera together.
    static uint32_t s_uFacesDrawn;
};
