#include "game/vehicles/KX_ClientVehicle_Virud.h"

Tavik_Hashed_List<KX_ClientVehicle_Virud> KX_ClientVehicle_Virud::s_xList(4);

KX_ClientVehicle_Virud::KX_ClientVehicle_Virud() : KX_ClientVehicle_Virud(kClassification) {}

KX_ClientVehicle_Virud::KX_ClientVehicle_Virud(uint16_t classification) : KX_ClientActor_Vehicle(classification) {
    s_xList.AddToList(this);
}

KX_ClientVehicle_Virud::~KX_ClientVehicle_Virud() { s_xList.Remove(this); }

KX_ClientVehicle_Virud* KX_ClientVehicle_Virud::Create(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == 0) {
        return nullptr;
    }
    return CreateFromData<KX_ClientVehicle_Virud>(data, size);
}
