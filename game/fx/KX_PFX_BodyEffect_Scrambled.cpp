#include "game/fx/KX_PFX_BodyEffect_Scrambled.h"

uint32_t KX_PFX_BodyEffect_Scrambled::Create(const Tavik_Vector_3& position) {
    return CreateEffect<KX_PFX_BodyEffect_Scrambled>(position);
}

void KX_PFX_BodyEffect_Scrambled::CreatePFXSource(const Tavik_Vector_3& position) {
    MakeSource(position, kSourceTemplateHash);
}
