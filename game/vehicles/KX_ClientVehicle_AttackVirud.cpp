#include "game/vehicles/KX_ClientVehicle_AttackVirud.h"

KX_ClientVehicle_AttackVirud::KX_ClientVehicle_AttackVirud() : KX_ClientVehicle_AttackVirud(kClassification) {}

KX_ClientVehicle_AttackVirud::KX_ClientVehicle_AttackVirud(uint16_t classification)
    : KX_ClientActor_Vehicle(classification) {}

KX_ClientVehicle_AttackVirud* KX_ClientVehicle_AttackVirud::Create(const Tavik_Vector_3& position, float yaw,
                                                                   float health, uint32_t skin, int32_t textureIndex) {
    return CreateFromFields<KX_ClientVehicle_AttackVirud>(position, yaw, health, skin, textureIndex);
}
