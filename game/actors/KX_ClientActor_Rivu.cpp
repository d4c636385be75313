#include "game/actors/KX_ClientActor_Rivu.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"

KX_ClientActor_Rivu::KX_ClientActor_Rivu() : KX_ClientActor_Rivu(kClassification) {}

KX_ClientActor_Rivu::KX_ClientActor_Rivu(uint16_t classification) : KX_ClientActor_Human(classification) {}

void KX_ClientActor_Rivu::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_RivuInfantryman(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}
