#include "game/actors/KX_ClientActor_Spider.h"

KX_ClientActor_Spider::KX_ClientActor_Spider() : KX_ClientActor_Spider(kClassification) {}

KX_ClientActor_Spider::KX_ClientActor_Spider(uint16_t classification) : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_Spider* KX_ClientActor_Spider::Create(const uint8_t* data, uint32_t size) {
    return CreateFromData<KX_ClientActor_Spider>(data, size);
}
