#include "game/core/KX_ProfileSystem.h"

bool KX_ProfileSystem::s_bLoadSaveDisabled = true;
