#include "game/core/KX_LoadAndSave.h"

void KX_LoadAndSave::Initialise() {}
void KX_LoadAndSave::Shutdown() {}
void KX_LoadAndSave::SetDebugLevelSelectWasUsed(bool /*used*/) {}
