// The console renderer of rigid skinned meshes (hierarchies): draws each bone's mesh with the current
// bone pose for the cameras in a mask.
// Not built yet: a shell whose draw is recorded (Tavik_GX_RecordedDraws) in place of drawing; it holds no
// meshes, so every skin answers as one without materials.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_GX_HierarchyRenderer {
public:
    static void RenderHierarchy(uint32_t hash, uint32_t cameraMask, float alpha);
    // The material of the skin's mesh, -1 for none.
    static int32_t GetMaterialIndex(uint32_t hash);
    static bool IsSkinOpaque(uint32_t hash);
};
