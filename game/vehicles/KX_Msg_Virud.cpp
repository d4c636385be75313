/*
 * Describes the troop dropship's update to the network layer: the vehicle record's fields, then
 * the gun target and the position.
 */
#include "game/vehicles/KX_Msg_Virud.h"

#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"

namespace {

bool AddFields(Tavik_NetMsg* descriptor) {
    // The chain stops at the first field that fails, and the later ones are not tried.
    return KX_Msg_Vehicle_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterField("gun target", TAVIK_NETMSG_FIELD_INT32, KX_Msg_Virud_ClientUpdate::kOffsetGunTarget,
                                     32, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("position", TAVIK_NETMSG_FIELD_VECTOR, KX_Msg_Virud_ClientUpdate::kOffsetPosition,
                                     96, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

}  // namespace

bool KX_Msg_Virud_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // kFieldCount must follow AddFields, which registers fifteen vehicle fields and two more.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(id, classification, kFieldCount, kDataSize,
                                                                     &AddFields);
}
