#include "game/actors/KX_ClientActor_RivuSergeant.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_RivuSergeant.h"

KX_ClientActor_RivuSergeant::KX_ClientActor_RivuSergeant() : KX_ClientActor_RivuSergeant(kClassification) {}

KX_ClientActor_RivuSergeant::KX_ClientActor_RivuSergeant(uint16_t classification)
    : KX_ClientActor_Rivu(classification) {}

KX_ClientActor_RivuSergeant* KX_ClientActor_RivuSergeant::Create(const Tavik_Vector_3& position, float yaw,
                                                                 float health, uint32_t skin, int32_t textureIndex) {
    return CreateFromFields<KX_ClientActor_RivuSergeant>(position, yaw, health, skin, textureIndex);
}

void KX_ClientActor_RivuSergeant::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_RivuSergeant(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}
