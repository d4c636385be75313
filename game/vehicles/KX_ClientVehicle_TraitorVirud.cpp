#include "game/vehicles/KX_ClientVehicle_TraitorVirud.h"

KX_ClientVehicle_TraitorVirud::KX_ClientVehicle_TraitorVirud() : KX_ClientVehicle_TraitorVirud(kClassification) {}

KX_ClientVehicle_TraitorVirud::KX_ClientVehicle_TraitorVirud(uint16_t classification)
    : KX_ClientActor_Vehicle(classification) {}

KX_ClientVehicle_TraitorVirud* KX_ClientVehicle_TraitorVirud::Create(const Tavik_Vector_3& position, float yaw,
                                                                     float health, uint32_t skin,
                                                                     int32_t textureIndex) {
    return CreateFromFields<KX_ClientVehicle_TraitorVirud>(position, yaw, health, skin, textureIndex);
}
