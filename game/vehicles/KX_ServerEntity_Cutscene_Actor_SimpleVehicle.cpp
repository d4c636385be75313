#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"

int32_t KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource{};

