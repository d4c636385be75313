/*
 * Fills the vehicle part of an update from the server's vehicle and registers its layout, either
 * alone or as the start of a longer record.
 */
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"

#include "engine/core/Tavik_Euler_3.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"

void KX_Msg_Vehicle_ClientUpdate::FillVehicle(const KX_ServerActor_Vehicle& vehicle) {
    m_xActor.FillActor(vehicle);
    // The orientation matrix is broken into angles and only z is kept.
    Tavik_Euler_3 angles;
    angles.FromMatrix(vehicle.GetOrientation());
    m_fRoll = angles.z;
}

bool KX_Msg_Vehicle_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    // Roll follows the actor fields at byte 52, so its 32 bits end the record at byte 56.
    return KX_Message_Actor_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterField("roll", TAVIK_NETMSG_FIELD_FLOAT, kOffsetRoll, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

bool KX_Msg_Vehicle_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // The cast picks the overload that takes a descriptor.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        static_cast<bool (*)(Tavik_NetMsg*)>(&KX_Msg_Vehicle_ClientUpdate::RegisterFields));
}
