#include "game/fx/KX_SpecialFX_System.h"

#include "game/fx/KX_SFX_Blur.h"

void KX_SpecialFX_System::RenderAnyBlurs() { KX_SFX_Blur::Platform_Render(); }

void KX_SpecialFX_System::MakeLocalImpactPFX(uint32_t /*effect*/, const Tavik_Vector_3& /*position*/,
                                             const Tavik_Vector_3& /*direction*/, const Tavik_Vector_3& /*normal*/,
                                             int32_t /*decalType*/, int32_t /*decalValue*/) {}

void KX_SpecialFX_System::MakeGlobalPFX(uint32_t /*effect*/, const Tavik_Vector_3& /*position*/,
                                        const Tavik_Quat& /*rotation*/, uint32_t /*guid*/, uint16_t /*flags*/) {}

const Tavik_Quat KX_SpecialFX_System::s_xEffectOriUp;
