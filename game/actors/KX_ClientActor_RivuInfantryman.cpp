#include "game/actors/KX_ClientActor_RivuInfantryman.h"

KX_ClientActor_RivuInfantryman::KX_ClientActor_RivuInfantryman() : KX_ClientActor_RivuInfantryman(kClassification) {}

KX_ClientActor_RivuInfantryman::KX_ClientActor_RivuInfantryman(uint16_t classification)
    : KX_ClientActor_Rivu(classification) {}

KX_ClientActor_RivuInfantryman* KX_ClientActor_RivuInfantryman::Create(const Tavik_Vector_3& position, float yaw,
                                                                       float health, uint32_t skin,
                                                                       int32_t textureIndex) {
    return CreateFromFields<KX_ClientActor_RivuInfantryman>(position, yaw, health, skin, textureIndex);
}
