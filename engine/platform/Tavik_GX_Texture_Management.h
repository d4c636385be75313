// The GPU side of the texture registry: one texture object per texture index (and optionally an alpha
// map, from the texture's own file or from a partner texture's colour channel), the texture files they
// point into, and the binding of a texture index with its alpha map to one of the four GPU stages.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "console/graphics.h"
#include "engine/render/Tavik_Texture_Management.h"

struct Tavik_GX_AlphaMapping {
    // The alpha image held in the texture's own file, or null.
    console::gfx::TexObj* m_pxAlphaObject = nullptr;
    // A partner texture whose colour channel serves as alpha, -1 for none.
    int32_t m_iPartnerIndex = -1;
    // The partner's channel: 0 blue, 1 green, 2 red.
    uint32_t m_uColourChannel = 0;
};

class Tavik_GX_Texture_Management {
public:
    static constexpr int32_t kNumStages = 4;
    // The alpha map of stage s is loaded on texture map s + 4.
    static constexpr uint8_t kAlphaMapOffset = 4;
    static constexpr uint32_t kNumColourChannels = 3;
    // Of each stored name in the alpha-mapping table the folder prefix is dropped.
    static constexpr uint32_t kAlphaMappingNamePrefix = 9;

    // Binds the texture and its alpha map to a stage; -1 or an index without a GPU object binds nothing.
    static void SetTextureIndex(int32_t iStage, int32_t iIndex);
    static void LoadAlphaMap(int32_t iStage, int32_t iIndex);
    // Reads the alpha-mapping table from an open file; false when the table is cut short.
    static bool InitialiseAlphaMapping(int32_t iFileHandle);
    // The same table as a resource file embeds it; false when it is cut short or its count claims more
    // entries than the bytes can hold (the entries read before stay).
    static bool InitialiseAlphaMapping(const uint8_t* pucBytes, uint32_t uSize);

    static console::gfx::TexObj* s_apxTextureStorage[Tavik_Texture_Management::MAX_TEXTURES];
    static Tavik_GX_AlphaMapping s_axAlphaStorage[Tavik_Texture_Management::MAX_TEXTURES];
    static uint8_t* s_apxTexturePaletteStorage[Tavik_Texture_Management::MAX_TEXTURES];
    // Maps the last bind put on each stage: 0, 1 (colour only) or 2 (colour and alpha map).
    static uint8_t s_aucTextureChannelsLoaded[kNumStages];
    static bool s_abAlphaTextureDifferentRes[kNumStages];
    static const console::gfx::ColourComponent g_aeColourChannels[kNumColourChannels];
};
