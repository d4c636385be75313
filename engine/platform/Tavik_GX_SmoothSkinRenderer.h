// The console renderer of smooth-skinned meshes: skins a mesh with the current bone pose and draws it
// for the cameras in a mask.
// Not built yet: a shell whose draw is recorded (Tavik_GX_RecordedDraws) in place of drawing; it holds no
// meshes, so every skin answers as one without materials.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_GX_SmoothSkinRenderer {
public:
    static void RenderSmoothSkin(uint32_t hash, uint32_t cameraMask, int32_t textureOverride, float alpha);
    // The first material of the skin's mesh, -1 for none.
    static int32_t GetFirstMaterialIndex(uint32_t hash);
    static bool IsSkinOpaque(uint32_t hash);
};
