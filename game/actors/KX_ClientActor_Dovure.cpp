#include "game/actors/KX_ClientActor_Dovure.h"

KX_ClientActor_Dovure::KX_ClientActor_Dovure() : KX_ClientActor_Dovure(kClassification) {}

KX_ClientActor_Dovure::KX_ClientActor_Dovure(uint16_t classification) : KX_ClientActor_Rivu(classification) {}

KX_ClientActor_Dovure* KX_ClientActor_Dovure::Create(const Tavik_Vector_3& position, float yaw, float health,
                                                     uint32_t skin, int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_Dovure>(position, yaw, health, skin, textureIndex);
}
