#include "game/actors/KX_ClientActor_GIGrunt.h"

KX_ClientActor_GIGrunt::KX_ClientActor_GIGrunt() : KX_ClientActor_GIGrunt(kClassification) {}

KX_ClientActor_GIGrunt::KX_ClientActor_GIGrunt(uint16_t classification) : KX_ClientActor_GI(classification) {}
