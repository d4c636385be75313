/*
 * Describes the light's part of its 120-byte record to the network layer, so that changed values
 * can be replicated. The two-argument form has the physical object's RegisterRecord make a
 * descriptor, which then calls back the pointer form to fill it; a longer record can hand its own
 * descriptor to the pointer form. The physical object's fields go in first, and the first refused
 * field ends the chain with false.
 */
#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}

bool Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    if (descriptor == nullptr || !Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor)) {
        return false;
    }
    // Every light value goes whenever it differs from the last one sent.
    const auto anyChange = [descriptor](const char* name, uint8_t type, uint8_t offset, uint32_t bits) {
        return descriptor->RegisterField(name, type, offset, bits, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
    };
    // Each field where the record's own list puts it.
    const Tavik_Message_DestructibleLight_ClientUpdate record;
    // The field must be a reference into this very record, because its offset is worked out from
    // its place there: 64 for the range, 68, 72 and 76 for the colours, 116 for the light flags.
    const auto at = [&record](const auto& field) {
        return Tavik_Message_PhysicalObject_ClientUpdate::OffsetOf(record, field);
    };
    const Tavik_Bounding_Box& box = record.m_xPhotonBox;
    constexpr uint8_t kFloat = TAVIK_NETMSG_FIELD_FLOAT;
    // The advanced byte at 117 gets no field here: the physical object's 11 and these 14 make the
    // 25 of kFieldCount.
    return anyChange("range", kFloat, at(record.m_fRange), 32) && anyChange("red", kFloat, at(record.m_afColour[0]), 32) &&
           anyChange("green", kFloat, at(record.m_afColour[1]), 32) &&
           anyChange("blue", kFloat, at(record.m_afColour[2]), 32) &&
           anyChange("brightness", kFloat, at(record.m_fBrightness), 32) &&
           anyChange("photon box min x", kFloat, at(box.minX), 32) &&
           anyChange("photon box max x", kFloat, at(box.maxX), 32) &&
           anyChange("photon box min y", kFloat, at(box.minY), 32) &&
           anyChange("photon box max y", kFloat, at(box.maxY), 32) &&
           anyChange("photon box min z", kFloat, at(box.minZ), 32) &&
           anyChange("photon box max z", kFloat, at(box.maxZ), 32) &&
           anyChange("corona size", kFloat, at(record.m_fCoronaSize), 32) &&
           anyChange("corona texture", TAVIK_NETMSG_FIELD_INT32, at(record.m_uCoronaTextureHash), 32) &&
           anyChange("light flags", TAVIK_NETMSG_FIELD_INT8, at(record.m_ucLightFlags), 8);
}
