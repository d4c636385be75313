#include "engine/entity/Tavik_Message_Switch_ClientUpdate.h"

#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_Switch_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) {
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("value", TAVIK_NETMSG_FIELD_FLOAT, kOffsetValue, 32, 1,
                                             TAVIK_NETMSG_THRESHOLD_BEYOND, 0.1f) &&
                   descriptor->RegisterField("state", TAVIK_NETMSG_FIELD_INT32, kOffsetState, 32, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}
