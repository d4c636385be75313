// The patrol boat (character type 15), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class KX_ClientVehicle_PatrolBoat : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8025;

    KX_ClientVehicle_PatrolBoat();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientVehicle_PatrolBoat* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                               int32_t textureIndex);

protected:
    explicit KX_ClientVehicle_PatrolBoat(uint16_t classification);
};
