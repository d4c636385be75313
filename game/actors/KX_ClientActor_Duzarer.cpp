#include "game/actors/KX_ClientActor_Duzarer.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_Duzarer.h"

KX_ClientActor_Duzarer::KX_ClientActor_Duzarer() : KX_ClientActor_Duzarer(kClassification) {}

KX_ClientActor_Duzarer::KX_ClientActor_Duzarer(uint16_t classification) : KX_ClientEntity_Actor(classification) {}

KX_ClientActor_Duzarer* KX_ClientActor_Duzarer::Create(const uint8_t* data, uint32_t size) {
    return CreateFromData<KX_ClientActor_Duzarer>(data, size);
}

void KX_ClientActor_Duzarer::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_Duzarer(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}
