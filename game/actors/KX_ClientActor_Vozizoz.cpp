#include "game/actors/KX_ClientActor_Vozizoz.h"

KX_ClientActor_Vozizoz::KX_ClientActor_Vozizoz() : KX_ClientActor_Vozizoz(kClassification) {}

KX_ClientActor_Vozizoz::KX_ClientActor_Vozizoz(uint16_t classification) : KX_ClientActor_Human(classification) {}
