/*
 * Describes the attack dropship's update to the network layer as the vehicle record's fields
 * followed by the dropship's position.
 */
#include "game/vehicles/KX_Msg_AttackVirud.h"

#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"

namespace {

bool AddAttackVirudFields(Tavik_NetMsg* descriptor) {
    // The position starts at byte 56, where the vehicle record ends, and its 96 bits (12 bytes)
    // complete the 68-byte payload.
    return KX_Msg_Vehicle_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterField("position", TAVIK_NETMSG_FIELD_VECTOR,
                                     KX_Msg_AttackVirud_ClientUpdate::kOffsetPosition, 96, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

}  // namespace

bool KX_Msg_AttackVirud_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(id, classification, kFieldCount, kDataSize,
                                                                     &AddAttackVirudFields);
}
