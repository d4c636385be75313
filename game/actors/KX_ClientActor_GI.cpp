#include "game/actors/KX_ClientActor_GI.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_GIGrunt.h"

KX_ClientActor_GI::KX_ClientActor_GI() : KX_ClientActor_GI(kClassification) {}

KX_ClientActor_GI::KX_ClientActor_GI(uint16_t classification) : KX_ClientActor_Human(classification) {}

void KX_ClientActor_GI::SetupAttachments() {}

void KX_ClientActor_GI::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_GIGrunt(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}
