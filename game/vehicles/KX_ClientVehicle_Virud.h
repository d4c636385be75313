// The Virud, client half, made from the Virud's own create message (0x807D).
// Not built yet: a shell that keeps the data of that message and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class KX_ClientVehicle_Virud : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8024;

    KX_ClientVehicle_Virud();
    // Made from the data of its create message; null without data or memory.
    static KX_ClientVehicle_Virud* Create(const uint8_t* data, uint32_t size);

protected:
    explicit KX_ClientVehicle_Virud(uint16_t classification);
};
