#include "game/actors/KX_ClientActor_Rat.h"

KX_ClientActor_Rat::KX_ClientActor_Rat() : KX_ClientActor_Rat(kClassification) {}

KX_ClientActor_Rat::KX_ClientActor_Rat(uint16_t classification) : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_Rat* KX_ClientActor_Rat::Create(const uint8_t* data, uint32_t size) {
    return CreateFromData<KX_ClientActor_Rat>(data, size);
}
