#include "game/actors/KX_ClientActor_Rivu.h"

KX_ClientActor_Rivu::KX_ClientActor_Rivu() : KX_ClientActor_Rivu(kClassification) {}

KX_ClientActor_Rivu::KX_ClientActor_Rivu(uint16_t classification) : KX_ClientActor_Human(classification) {}
