#include "game/player/KX_ClientActor_Tolvo.h"

KX_ClientActor_Tolvo::KX_ClientActor_Tolvo() : KX_ClientActor_Tolvo(kClassification) {}

KX_ClientActor_Tolvo::KX_ClientActor_Tolvo(uint16_t classification) : KX_ClientActor_GI(classification) {}

KX_ClientActor_Tolvo* KX_ClientActor_Tolvo::Create(const Tavik_Vector_3& position, float yaw, float health,
                                                   uint32_t skin, int32_t textureIndex) {
    return CreateFromFields<KX_ClientActor_Tolvo>(position, yaw, health, skin, textureIndex);
}
