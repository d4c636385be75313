#include "game/actors/KX_ClientActor_Vozizoz.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_VozizozInfantryman.h"

KX_ClientActor_Vozizoz::KX_ClientActor_Vozizoz() : KX_ClientActor_Vozizoz(kClassification) {}

KX_ClientActor_Vozizoz::KX_ClientActor_Vozizoz(uint16_t classification) : KX_ClientActor_Human(classification) {}

void KX_ClientActor_Vozizoz::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_VozizozInfantryman(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}
