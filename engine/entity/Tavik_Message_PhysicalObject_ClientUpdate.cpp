#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return RegisterRecord(id, classification, kFieldCount, kDataSize,
                          [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}

bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(uint16_t id, uint16_t classification,
                                                               uint8_t fieldCount, uint8_t dataSize,
                                                               bool (*addFields)(Tavik_NetMsg* descriptor)) {
    Tavik_NetMsg* const descriptor = new (std::nothrow) Tavik_NetMsg(id, classification, fieldCount, dataSize);
    if (descriptor == nullptr) {
        return false;
    }
    if (addFields == nullptr || !addFields(descriptor)) {
        delete descriptor;
        return false;
    }
    descriptor->EndRegistration();
    return true;
}

bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    if (descriptor == nullptr) {
        return false;
    }
    // Orientation goes when it turned past a dot product of 0.99, position when it moved 0.01, health
    // when it changed by more than 1; the animation time only in full updates; the rest on any change.
    return descriptor->RegisterField("orientation", TAVIK_NETMSG_FIELD_COMPRESSED_QUAT, kOffsetOrientation, 128, 1,
                                     TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterField("position", TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, kOffsetPosition, 96, 1,
                                     TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterFloatFieldBits("health", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, kOffsetHealth, 32, 8, 0.0f,
                                              255.0f, 1, TAVIK_NETMSG_THRESHOLD_BEYOND, 1.0f) &&
           descriptor->RegisterField("model", TAVIK_NETMSG_FIELD_INT32, kOffsetModelHash, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("animation", TAVIK_NETMSG_FIELD_INT32, kOffsetAnimationHash, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("animation flags", TAVIK_NETMSG_FIELD_UINT32, kOffsetAnimationFlags, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("animation time", TAVIK_NETMSG_FIELD_FLOAT, kOffsetAnimationTime, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_FULL_UPDATES_ONLY, 0.0f) &&
           descriptor->RegisterField("animation end", TAVIK_NETMSG_FIELD_FLOAT, kOffsetAnimationEnd, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("flags", TAVIK_NETMSG_FIELD_INT32, kOffsetFlags, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("texture animation speed", TAVIK_NETMSG_FIELD_UINT16,
                                     kOffsetTextureAnimationSpeed, 16, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("texture animation sequence", TAVIK_NETMSG_FIELD_INT8,
                                     kOffsetTextureAnimationSequence, 8, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterWord(Tavik_NetMsg* descriptor, const char* name,
                                                             uint8_t offset) {
    return descriptor != nullptr &&
           descriptor->RegisterField(name, TAVIK_NETMSG_FIELD_INT32, offset, 32, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE,
                                     0.0f);
}
