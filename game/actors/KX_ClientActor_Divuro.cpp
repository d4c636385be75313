#include "game/actors/KX_ClientActor_Divuro.h"

KX_ClientActor_Divuro::KX_ClientActor_Divuro() : KX_ClientActor_Divuro(kClassification) {}

KX_ClientActor_Divuro::KX_ClientActor_Divuro(uint16_t classification) : KX_ClientActor_RivuSniper(classification) {}
