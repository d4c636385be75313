// The game's side of decals: its four templates and their textures.
#include "engine/render/Tavik_Decal_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/core/KX_DecalType.h"

namespace {

constexpr const char* kDecalTexture = "\\specialfx\\decal.tga";
constexpr const char* kAllDecalsTexture = "\\specialfx\\alldecal.bmp";
constexpr const char* kFootprintTexture = "\\specialfx\\footprint.tga";
// Decal textures stay loaded across levels.
constexpr uint32_t kPermanentResetGroup = 1;

// Pictures sit half a texel inside their cell so filtering never reads the neighbouring picture.
Tavik_Decal_Template g_axTemplates[KX_DECALTYPE_COUNT] = {
    {0.00390625f, 0.00390625f, 0.9921875f, 0.9921875f, 0.05f, 0.05f, 0.05f, -1, 0xA},
    {0.50390625f, 0.50390625f, 0.4921875f, 0.4921875f, 0.5f, 0.5f, 0.5f, -1, 0x6},
    {0.00390625f, 0.50390625f, 0.4921875f, 0.4921875f, 0.2f, 0.2f, 0.5f, -1, 0xA},
    {0.00390625f, 0.00390625f, 0.9921875f, 0.9921875f, 0.175f, 0.175f, 0.5f, -1, 0xC},
};

}  // namespace

void Tavik_Decal_System::Project_SetupTemplates() {
    const int32_t decal =
        Tavik_Texture_Management::AddTextureWithResetGroup(kDecalTexture, kPermanentResetGroup, nullptr);
    const int32_t allDecals =
        Tavik_Texture_Management::AddTextureWithResetGroup(kAllDecalsTexture, kPermanentResetGroup, nullptr);
    const int32_t footprint =
        Tavik_Texture_Management::AddTextureWithResetGroup(kFootprintTexture, kPermanentResetGroup, nullptr);
    g_axTemplates[KX_DECALTYPE_BULLET_HOLE].m_iTexture = decal;
    g_axTemplates[KX_DECALTYPE_BLOOD].m_iTexture = allDecals;
    g_axTemplates[KX_DECALTYPE_SCORCH].m_iTexture = allDecals;
    g_axTemplates[KX_DECALTYPE_FOOTPRINT].m_iTexture = footprint;
    Tavik_Texture_Management::LoadTextures();
}

Tavik_Decal_Template* Tavik_Decal_System::Project_GetDecalTemplate(unsigned type) {
    // The type may come from effect data: anything past the table has no template.
    return type < KX_DECALTYPE_COUNT ? &g_axTemplates[type] : nullptr;
}
