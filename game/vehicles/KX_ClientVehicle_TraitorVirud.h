// The traitor's Virud (character type 37), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class KX_ClientVehicle_TraitorVirud : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x804E;

    KX_ClientVehicle_TraitorVirud();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientVehicle_TraitorVirud* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                                 int32_t textureIndex);

protected:
    explicit KX_ClientVehicle_TraitorVirud(uint16_t classification);
};
