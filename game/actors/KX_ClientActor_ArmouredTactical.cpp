#include "game/actors/KX_ClientActor_ArmouredTactical.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_TAN.h"

KX_ClientActor_ArmouredTactical::KX_ClientActor_ArmouredTactical() : KX_ClientActor_ArmouredTactical(kClassification) {}

KX_ClientActor_ArmouredTactical::KX_ClientActor_ArmouredTactical(uint16_t classification)
    : KX_ClientEntity_Actor(classification) {}

void KX_ClientActor_ArmouredTactical::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_TAN(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}
