#include "game/actors/KX_ClientActor_EMP.h"

KX_ClientActor_EMP::KX_ClientActor_EMP() : KX_ClientActor_EMP(kClassification) {}

KX_ClientActor_EMP::KX_ClientActor_EMP(uint16_t classification) : KX_ClientActor_Human(classification) {}
