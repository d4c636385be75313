#include "game/fx/KX_Special_Skin_Renderer.h"

void KX_Special_Skin_Renderer::UpdateFlicker() {}
