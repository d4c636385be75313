#include "game/vehicles/KX_Vehicle_Track.h"

void KX_Vehicle_Track::DeleteAll() {}
