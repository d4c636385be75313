#include "game/actors/KX_ClientActor_ArmouredTactical.h"

KX_ClientActor_ArmouredTactical::KX_ClientActor_ArmouredTactical() : KX_ClientActor_ArmouredTactical(kClassification) {}

KX_ClientActor_ArmouredTactical::KX_ClientActor_ArmouredTactical(uint16_t classification)
    : KX_ClientEntity_Actor(classification) {}
