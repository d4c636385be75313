#include "game/menus/KX_SpecialCharSystem.h"

void KX_SpecialCharSystem::SetupTileHandles() {}
