#include "game/vehicles/KX_ClientVehicle_PatrolBoat.h"

KX_ClientVehicle_PatrolBoat::KX_ClientVehicle_PatrolBoat() : KX_ClientVehicle_PatrolBoat(kClassification) {}

KX_ClientVehicle_PatrolBoat::KX_ClientVehicle_PatrolBoat(uint16_t classification)
    : KX_ClientActor_Vehicle(classification) {}

KX_ClientVehicle_PatrolBoat* KX_ClientVehicle_PatrolBoat::Create(const Tavik_Vector_3& position, float yaw,
                                                                 float health, uint32_t skin, int32_t textureIndex) {
    return CreateFromFields<KX_ClientVehicle_PatrolBoat>(position, yaw, health, skin, textureIndex);
}
