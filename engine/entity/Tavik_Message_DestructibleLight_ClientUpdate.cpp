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
    constexpr uint8_t kFloat = TAVIK_NETMSG_FIELD_FLOAT;
    return anyChange("range", kFloat, kOffsetRange, 32) && anyChange("red", kFloat, kOffsetColour, 32) &&
           anyChange("green", kFloat, kOffsetColour + 4, 32) && anyChange("blue", kFloat, kOffsetColour + 8, 32) &&
           anyChange("brightness", kFloat, kOffsetBrightness, 32) &&
           anyChange("photon box min x", kFloat, kOffsetPhotonBox, 32) &&
           anyChange("photon box max x", kFloat, kOffsetPhotonBox + 4, 32) &&
           anyChange("photon box min y", kFloat, kOffsetPhotonBox + 8, 32) &&
           anyChange("photon box max y", kFloat, kOffsetPhotonBox + 12, 32) &&
           anyChange("photon box min z", kFloat, kOffsetPhotonBox + 16, 32) &&
           anyChange("photon box max z", kFloat, kOffsetPhotonBox + 20, 32) &&
           anyChange("corona size", kFloat, kOffsetCoronaSize, 32) &&
           anyChange("corona texture", TAVIK_NETMSG_FIELD_INT32, kOffsetCoronaTexture, 32) &&
           anyChange("light flags", TAVIK_NETMSG_FIELD_INT8, kOffsetLightFlags, 8);
}
