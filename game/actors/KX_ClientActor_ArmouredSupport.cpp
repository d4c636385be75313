#include "game/actors/KX_ClientActor_ArmouredSupport.h"

KX_ClientActor_ArmouredSupport::KX_ClientActor_ArmouredSupport() : KX_ClientActor_ArmouredSupport(kClassification) {}

KX_ClientActor_ArmouredSupport::KX_ClientActor_ArmouredSupport(uint16_t classification)
    : KX_ClientEntity_Actor(classification) {}
