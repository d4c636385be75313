#include "game/actors/KX_ClientActor_RivuZovadazman.h"

KX_ClientActor_RivuZovadazman::KX_ClientActor_RivuZovadazman() : KX_ClientActor_RivuZovadazman(kClassification) {}

KX_ClientActor_RivuZovadazman::KX_ClientActor_RivuZovadazman(uint16_t classification)
    : KX_ClientActor_Rivu(classification) {}

KX_ClientActor_RivuZovadazman* KX_ClientActor_RivuZovadazman::Create(const Tavik_Vector_3& position, float yaw,
                                                                     float health, uint32_t skin,
                                                                     int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_RivuZovadazman>(position, yaw, health, skin, textureIndex);
}
