#include "game/actors/KX_ClientActor_DodezaTurret.h"

KX_ClientActor_DodezaTurret::KX_ClientActor_DodezaTurret() : KX_ClientActor_DodezaTurret(kClassification) {}

KX_ClientActor_DodezaTurret::KX_ClientActor_DodezaTurret(uint16_t classification)
    : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_DodezaTurret* KX_ClientActor_DodezaTurret::Create(const uint8_t* data, uint32_t size) {
    return CreateFromData<KX_ClientActor_DodezaTurret>(data, size);
}
