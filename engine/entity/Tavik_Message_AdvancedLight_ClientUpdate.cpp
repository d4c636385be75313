/*
 * Describes the advanced light's client update to the net message layer as one record: the
 * destructible light's fields come first, then a single flags field of its own.
 */
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_AdvancedLight_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) {
            // Needed only so that the flags member's offset can be taken from a real object.
            const Tavik_Message_AdvancedLight_ClientUpdate record;
            const uint8_t advancedFlagsOffset =
                Tavik_Message_PhysicalObject_ClientUpdate::OffsetOf(record, record.m_ucAdvancedFlags);
            // If the destructible light's fields fail to register, the flags field is not
            // attempted and the callback returns false.
            return Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("advanced flags", TAVIK_NETMSG_FIELD_INT8, advancedFlagsOffset, 8, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}

