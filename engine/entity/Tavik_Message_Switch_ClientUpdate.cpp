/*
 * Registers the switch's 72-byte update through the shared RegisterRecord, with the physical
 * object's eleven fields ahead of the switch's own two.
 */
#include "engine/entity/Tavik_Message_Switch_ClientUpdate.h"

#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_Switch_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) {
            const Tavik_Message_Switch_ClientUpdate record;
            const auto at = [&record](const auto& field) {
                return Tavik_Message_PhysicalObject_ClientUpdate::OffsetOf(record, field);
            };
            // The value lands at 64 and the state at 68, which makes 13 fields. A value last sent
            // as 1.0 is not sent again at 1.05 but is at 1.2, while the state has no such
            // tolerance.
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("value", TAVIK_NETMSG_FIELD_FLOAT, at(record.m_fValue), 32, 1,
                                             TAVIK_NETMSG_THRESHOLD_BEYOND, 0.1f) &&
                   descriptor->RegisterField("state", TAVIK_NETMSG_FIELD_INT32, at(record.m_uState), 32, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}
