/*
 * Registers the door's 68-byte update through the shared RegisterRecord: the physical object's
 * eleven fields first, then the door state as the twelfth.
 */
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_Door_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // The state needs three bits on the wire and goes whenever it changes.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) {
            const Tavik_Message_Door_ClientUpdate record;
            // This comes out as 64, right behind the physical record. The state fills 32 bits in
            // the record but 3 on the wire, which hold values up to 7, so the highest state, 6,
            // still fits.
            const uint8_t stateOffset = Tavik_Message_PhysicalObject_ClientUpdate::OffsetOf(record, record.m_uState);
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterIntFieldBits("door state", TAVIK_NETMSG_FIELD_UINT_BITS, stateOffset, 32,
                                                    kStateBits, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);
        });
}

