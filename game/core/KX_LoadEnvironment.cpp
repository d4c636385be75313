#include "game/core/KX_LoadEnvironment.h"

const char* KX_LoadEnvironment::DefaultFileToLoad{};

bool KX_LoadEnvironment::Load() { return false; }
