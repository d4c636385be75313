#include "game/actors/KX_ClientActor_DummyTolvo.h"

KX_ClientActor_DummyTolvo::KX_ClientActor_DummyTolvo() : KX_ClientActor_DummyTolvo(kClassification) {}

KX_ClientActor_DummyTolvo::KX_ClientActor_DummyTolvo(uint16_t classification) : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_DummyTolvo* KX_ClientActor_DummyTolvo::Create(const uint8_t* data, uint32_t size) {
    return CreateFromData<KX_ClientActor_DummyTolvo>(data, size);
}
