#include "game/actors/KX_ClientActor_RivuSniper.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_RivuSniper.h"

KX_ClientActor_RivuSniper::KX_ClientActor_RivuSniper() : KX_ClientActor_RivuSniper(kClassification) {}

KX_ClientActor_RivuSniper::KX_ClientActor_RivuSniper(uint16_t classification) : KX_ClientActor_Rivu(classification) {}

KX_ClientActor_RivuSniper* KX_ClientActor_RivuSniper::Create(const Tavik_Vector_3& position, float yaw, float health,
                                                             uint32_t skin, int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_RivuSniper>(position, yaw, health, skin, textureIndex);
}

void KX_ClientActor_RivuSniper::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_RivuSniper(1));
    }
}
