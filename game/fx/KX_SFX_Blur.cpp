#include "game/fx/KX_SFX_Blur.h"

void KX_SFX_Blur::DisableAllBlurs() {}
