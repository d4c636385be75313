#include "game/actors/KX_ClientActor_Dodeza.h"

KX_ClientActor_Dodeza::KX_ClientActor_Dodeza() : KX_ClientActor_Dodeza(kClassification) {}

KX_ClientActor_Dodeza::KX_ClientActor_Dodeza(uint16_t classification) : KX_ClientActor_GI(classification) {}
