// The attack dropship's update (message 0x8043, 68 bytes): the vehicle record with its actor position
// left at zero, then the dropship's own position, which is the one the client takes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"

struct KX_Msg_AttackVirud_ClientUpdate : Tavik_Payload<KX_Msg_AttackVirud_ClientUpdate, 0x8043, 68> {
    static constexpr uint8_t kFieldCount = 16;
    static constexpr uint8_t kOffsetPosition = 56;

    KX_Msg_Vehicle_ClientUpdate m_xVehicle;
    Tavik_Vector_3 m_xPosition;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xVehicle, m_xPosition);
    }

    // The descriptor for (id, classification): the vehicle's fifteen fields and the position.
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
