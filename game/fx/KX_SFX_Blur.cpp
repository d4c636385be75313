#include "game/fx/KX_SFX_Blur.h"

void KX_SFX_Blur::DisableAllBlurs() {}
void KX_SFX_Blur::StartExplosionBlur(uint32_t /*uSlot*/, float /*fScale*/) {}
void KX_SFX_Blur::UpdateScopeBlur(uint32_t /*uSlot*/, float /*fAmount*/, bool /*bOn*/) {}
