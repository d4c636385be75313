// The vehicles' update record (message 0x8043): the actor record and the vehicle's roll, which the actor
// record cannot carry (it has only yaw and pitch). 56 bytes; the dropships' records extend it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"

class KX_ServerActor_Vehicle;
class Tavik_NetMsg;

struct KX_Msg_Vehicle_ClientUpdate : Tavik_Payload<KX_Msg_Vehicle_ClientUpdate, 0x8043, 56> {
    static constexpr uint8_t kFieldCount = 15;
    static constexpr uint8_t kOffsetRoll = 52;

    KX_Message_Actor_ClientUpdate m_xActor;
    float m_fRoll = 0.0f;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xActor, m_fRoll);
    }

    // The actor part from the vehicle, and the roll of its orientation.
    void FillVehicle(const KX_ServerActor_Vehicle& vehicle);

    // The descriptor for (id, classification): the fourteen actor fields and the roll.
    static bool RegisterFields(uint16_t id, uint16_t classification);
    // The same fifteen fields into a longer record's descriptor.
    static bool RegisterFields(Tavik_NetMsg* descriptor);
};
