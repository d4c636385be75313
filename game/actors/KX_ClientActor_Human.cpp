#include "game/actors/KX_ClientActor_Human.h"

KX_ClientActor_Human::KX_ClientActor_Human() : KX_ClientActor_Human(kClassification) {}

KX_ClientActor_Human::KX_ClientActor_Human(uint16_t classification) : KX_ClientEntity_Actor(classification) {}
