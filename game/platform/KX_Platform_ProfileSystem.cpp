// The console half of the profile store. Not built yet: nothing is written.
#include "game/core/KX_ProfileSystem.h"

void KX_ProfileSystem::Platform_SaveProfile(uint32_t /*player*/, bool /*afterGameSave*/) {}
