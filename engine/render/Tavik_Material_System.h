// The level's surface materials: which textures a surface shows, how it is drawn and how it behaves for
// collision and line-of-sight tests. Renderers, collision meshes and the game name a material by its id,
// 1000 + slot (slots 0..499); -1 is no material. Files number their materials from 0, and a per-file
// conversion list turns those numbers into ids while the file loads.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Handle_List;
struct Tavik_TextureAnimationController;
struct Tavik_TextureAnimationOutput;

struct Tavik_Material {
    // Layer 0 and layer 1 textures, then the second and third texture of each layer (-1 = none).
    int32_t m_aiTextureIDs[6];
    uint32_t m_uFlags;
    // Top byte: the material type the game maps to impact and footstep effects.
    uint32_t m_uSurface;
    // Name hash of the surface's texture animation; 0 = not animated.
    uint32_t m_uTextureAnimationHash;
    // Packed alpha, red, green, blue from the top byte down.
    uint32_t m_uSpecularColour;
};

class Tavik_Material_System {
public:
    static constexpr int32_t MAX_MATERIALS = 500;
    static constexpr int32_t FIRST_ID = 1000;

    // Material flag bits the renderers read.
    static constexpr uint32_t FLAG_SELF_LIT = 0x00000001u;     // the texture adds light of its own
    static constexpr uint32_t FLAG_TRANSLUCENT = 0x00000002u;  // drawn in the translucent pass
    static constexpr uint32_t FLAG_ADDITIVE = 0x00001000u;     // translucent, blended additively
    // Specular highlight with the light colour taken 2.5 times as bright.
    static constexpr uint32_t FLAG_SPECULAR_BRIGHT = 0x00000080u;
    // Specular highlight (either bit).
    static constexpr uint32_t FLAG_SPECULAR_A = 0x00008000u;
    static constexpr uint32_t FLAG_SPECULAR_B = 0x00010000u;
    // Material flag bits that collision reads.
    static constexpr uint32_t FLAG_COLLISION_2 = 0x00080000u;
    static constexpr uint32_t FLAG_COLLISION_4 = 0x00200000u;
    static constexpr uint32_t FLAG_COLLISION_8 = 0x00400000u;
    // The material bits that version-0 texture-flag chunks carry per texture.
    static constexpr uint32_t TEXTURE_FLAG_MATERIAL_BITS = 0x00005E87u;

    static void Initialise();
    static void Shutdown();
    static void Reset();

    // Takes a free slot and enters its id in the conversion list under the file number (when the number
    // is inside the list); -1 when no slot is free.
    static int32_t CreateMaterial(int32_t iFileIndex);
    // The record of an id, or null for -1, ids outside 1000..1499 and unused slots.
    static Tavik_Material* GetMaterial(int32_t iID);
    // The layer's (0 or 1) texture, -1 when there is no material.
    static int32_t GetTextureID(int32_t iID, int32_t iLayer);
    static void NewConversionList(int32_t iCount);
    // -1 stays -1; a file number inside the list gives its entry; anything else -1.
    static int32_t ConvertIndex(int32_t iFileIndex);
    // The texture-coordinate offsets of the material's texture animation for a controller (the
    // animation's own when null); false when there is no material, it is not animated, or its
    // animation gives no state.
    static bool GetTextureAnimationState(int32_t iID, const Tavik_TextureAnimationController* pxController,
                                         Tavik_TextureAnimationOutput* pxOutput);
    // The flags with the current key of the material's texture animation applied (its own controller).
    // A material that is not animated, or whose animation is gone, gives its plain flags; 0 for null.
    static uint32_t GetAnimatedMaterialFlags(const Tavik_Material* pxMaterial);
    // The polygon flags 0x2, 0x4 and 0x8 that a surface of this material carries for collision
    // (animated flags when the material is animated); 0 for no material.
    static uint16_t GetCollisionPolyFlags(int32_t iID);

    static Tavik_Material* s_pxMaterials;
    static Tavik_Handle_List* s_pxHandleList;
    static int32_t* s_piLoadGroups;
    static int32_t* s_piConversionArray;
    static int32_t s_iConversionArraySize;
};
