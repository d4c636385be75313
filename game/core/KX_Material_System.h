// The game's side of surface materials: the material type in the top byte of a material's surface word
// chooses the impact effect, the footstep dust, footprints and footstep sounds. A missing material and
// a type of 6 or more count as type 0.
#pragma once

#include "engine/core/Tavik_Base.h"

struct KX_MaterialFX {
    // Name hashes of particle effects; 0 is no footstep effect.
    uint32_t m_uImpactEffectHash;
    uint32_t m_uFootStepEffectHash;
    // The footstep sounds' range of sound ids, both ends included.
    int32_t m_iFirstFootStepSound;
    int32_t m_iLastFootStepSound;
    uint8_t m_ucFootPrint;
};

extern const KX_MaterialFX g_axMaterialFX[6];

class KX_Material_System {
public:
    static constexpr uint32_t NUM_MATERIAL_TYPES = 6;

    static void Initialise();
    static void Shutdown();

    // The material type of an id (0 for no material and unknown types).
    static uint32_t GetMaterialType(int iID);
    static uint32_t GetImpactEffectFromMaterialID(int iID);
    // 0: no dust effect.
    static uint32_t GetFootStepEffectFromMaterialID(int iID);
    static bool ShouldAddFootPrintDecalForMaterialID(int iID);
    // A sound id drawn from the type's range with the shared generator.
    static int32_t GetFootStepSoundFromMaterialID(int iID);
};
