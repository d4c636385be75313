/*
 * Answers what a surface does when hit or walked on by turning a material id into one row of a
 * constant table. Each getter goes through GetMaterialType, whose result is always below 6, so
 * they index the table without a check of their own.
 */
#include "game/core/KX_Material_System.h"

#include "engine/core/Tavik_Random.h"
#include "engine/render/Tavik_Material_System.h"

// The row index is the material type, so the order matters; row 0 also serves missing materials
// and unknown types.
const KX_MaterialFX g_axMaterialFX[6] = {
    {0x59CEBE74u, 0x6EC81F47u, 1000, 1003, 0},
    {0x925188F6u, 0xE79FB3A3u, 1004, 1007, 1},
    {0x13AB2B5Eu, 0u, 1008, 1011, 0},
    {0x1DD8016Eu, 0u, 0, 0, 0},
    {0x59CEBE74u, 0u, 1000, 1003, 0},
    {0xF30A8CD4u, 0u, 1000, 1003, 0},
};

void KX_Material_System::Initialise() {}
void KX_Material_System::Shutdown() {}

uint32_t KX_Material_System::GetMaterialType(int iID) {
    const Tavik_Material* const pxMaterial = Tavik_Material_System::GetMaterial(iID);
    if (pxMaterial == nullptr) {
        return 0;
    }
    // A surface word of 0x02001234 gives type 2.
    const uint32_t uType = pxMaterial->m_uSurface >> 24;
    return uType < NUM_MATERIAL_TYPES ? uType : 0;
}

uint32_t KX_Material_System::GetImpactEffectFromMaterialID(int iID) {
    return g_axMaterialFX[GetMaterialType(iID)].m_uImpactEffectHash;
}

uint32_t KX_Material_System::GetFootStepEffectFromMaterialID(int iID) {
    return g_axMaterialFX[GetMaterialType(iID)].m_uFootStepEffectHash;
}

bool KX_Material_System::ShouldAddFootPrintDecalForMaterialID(int iID) {
    return g_axMaterialFX[GetMaterialType(iID)].m_ucFootPrint != 0;
}

int32_t KX_Material_System::GetFootStepSoundFromMaterialID(int iID) {
    const KX_MaterialFX& xFX = g_axMaterialFX[GetMaterialType(iID)];
    // Both ends count, hence the 1: 1004 to 1007 gives a span of 4, and the remainder 0 to 3 picks
    // the id. Row 3, with 0 and 0, has a span of 1 and always yields 0.
    const uint32_t uSpan = static_cast<uint32_t>(xFX.m_iLastFootStepSound - xFX.m_iFirstFootStepSound) + 1u;
    const uint32_t uDraw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
    return xFX.m_iFirstFootStepSound + static_cast<int32_t>(uDraw % uSpan);
}
