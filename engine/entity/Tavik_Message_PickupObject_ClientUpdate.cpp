/*
 * Registers a pickup's 68-byte update through the shared RegisterRecord; RegisterWordFields adds
 * the eleven physical-object fields and then the word at 64.
 */
#include "engine/entity/Tavik_Message_PickupObject_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_PickupObject_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) { return RegisterWordFields(descriptor, "pickup value"); });
}
