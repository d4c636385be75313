/*
 * Describes the drill probe's update to the network layer through a RegisterRecord callback, which
 * adds the guns' aims and firing flags to the physical object's fields and fails at the first one
 * refused.
 */
#include "game/machines/KX_Msg_DrillProbe.h"

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"

bool KX_Msg_DrillProbe_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) {
            // An aim is 96 bits, three 32-bit floats, which fills the 12 bytes from offset 64 to
            // 76 and again from 76 to 88. With the eleven physical fields, these four give
            // kFieldCount's 15.
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("gun 1 aim", TAVIK_NETMSG_FIELD_VECTOR, kOffsetGun1Aim, 96, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
                   descriptor->RegisterField("gun 2 aim", TAVIK_NETMSG_FIELD_VECTOR, kOffsetGun2Aim, 96, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
                   descriptor->RegisterField("gun 1 firing", TAVIK_NETMSG_FIELD_UINT8, kOffsetGun1Firing, 8, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
                   descriptor->RegisterField("gun 2 firing", TAVIK_NETMSG_FIELD_UINT8, kOffsetGun2Firing, 8, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}
