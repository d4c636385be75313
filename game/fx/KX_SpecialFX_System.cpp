#include "game/fx/KX_SpecialFX_System.h"

void KX_SpecialFX_System::RenderAnyBlurs() {}
