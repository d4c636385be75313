#include "game/vehicles/KX_ClientActor_Vehicle.h"

KX_ClientActor_Vehicle::KX_ClientActor_Vehicle() : KX_ClientActor_Vehicle(kClassification) {}

KX_ClientActor_Vehicle::KX_ClientActor_Vehicle(uint16_t classification) : KX_ClientEntity_Actor(classification) {}
