#include "game/core/KX_PlayerSetupData.h"

void KX_PlayerSetupData::Initialise() {}
void KX_PlayerSetupData::Shutdown() {}
void KX_PlayerSetupData::Reset() {}
