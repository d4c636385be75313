#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"

void KX_ClientEntity_DistanceFogVolume::ApplyFogSettings() {}
