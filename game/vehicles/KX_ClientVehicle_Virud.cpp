#include "game/vehicles/KX_ClientVehicle_Virud.h"

KX_ClientVehicle_Virud::KX_ClientVehicle_Virud() : KX_ClientVehicle_Virud(kClassification) {}

KX_ClientVehicle_Virud::KX_ClientVehicle_Virud(uint16_t classification) : KX_ClientActor_Vehicle(classification) {}

KX_ClientVehicle_Virud* KX_ClientVehicle_Virud::Create(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == 0) {
        return nullptr;
    }
    return CreateFromData<KX_ClientVehicle_Virud>(data, size);
}
