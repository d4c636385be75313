/*
 * Builds the descriptors that tell the network layer which bytes of an update record to compare
 * and send. RegisterRecord holds the common path: it makes a descriptor, lets a callback add the
 * fields, and then either closes the registration or destroys the descriptor. The plain record and
 * the longer ones built on it pass their own callback, which adds the eleven shared fields through
 * the pointer form of RegisterFields before any of its own.
 */
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // The one-argument call inside the lambda picks the pointer overload, so this does not call
    // itself.
    return RegisterRecord(id, classification, kFieldCount, kDataSize,
                          [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}

// The callback is a plain function pointer, so a lambda passed here cannot capture anything; it
// has to build what it needs, such as a default record for offsets, in its own body. The caller
// gets no pointer to the descriptor, only whether it was made. fieldCount and dataSize must cover
// all that the callback adds.
bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(uint16_t id, uint16_t classification,
                                                               uint8_t fieldCount, uint8_t dataSize,
                                                               bool (*addFields)(Tavik_NetMsg* descriptor)) {
    Tavik_NetMsg* const descriptor = new (std::nothrow) Tavik_NetMsg(id, classification, fieldCount, dataSize);
    if (descriptor == nullptr) {
        return false;
    }
    // A callback that fails halfway may have added some fields already. Deleting the whole
    // descriptor keeps a partial layout from staying in use.
    if (addFields == nullptr || !addFields(descriptor)) {
        delete descriptor;
        return false;
    }
    // Reached only once every field was accepted. The descriptor is deliberately not deleted after
    // this, as it has to outlive the call.
    descriptor->EndRegistration();
    return true;
}

// Works on a descriptor that the caller made and still owns: on false, fields added before the
// refused one stay in it, and the caller has to discard it.
bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    if (descriptor == nullptr) {
        return false;
    }
    // Orientation goes when it turned past a dot product of 0.99, position when it moved 0.01, health
    // when it changed by more than 1; the animation time only in full updates; the rest on any change.
    const Tavik_Message_PhysicalObject_ClientUpdate record;
    // The offsets come from a default record's field list, so they follow the layout when it
    // changes. They run 0, 16, 28, 32, 36, 40, 44, 48, 52, 60 and 62; the gap at 56 is the parent
    // GUID, which gets no field.
    const uint8_t orientationOffset = OffsetOf(record, record.m_xOrientation);
    const uint8_t positionOffset = OffsetOf(record, record.m_xPosition);
    const uint8_t healthOffset = OffsetOf(record, record.m_fHealth);
    const uint8_t modelHashOffset = OffsetOf(record, record.m_uModelHash);
    const uint8_t animationHashOffset = OffsetOf(record, record.m_uAnimationHash);
    const uint8_t animationFlagsOffset = OffsetOf(record, record.m_iAnimationFlags);
    const uint8_t animationTimeOffset = OffsetOf(record, record.m_fAnimationTime);
    const uint8_t animationEndOffset = OffsetOf(record, record.m_fAnimationEnd);
    const uint8_t flagsOffset = OffsetOf(record, record.m_uPhysicalObjectFlags);
    const uint8_t textureAnimationSpeedOffset = OffsetOf(record, record.m_sTextureAnimationSpeed);
    const uint8_t textureAnimationSequenceOffset = OffsetOf(record, record.m_ucTextureAnimationSequence);
    // Most fields travel at full width, but health is squeezed from 32 bits to 8 over the range 0
    // to 255, so fractions of a point are not kept exactly.
    return descriptor->RegisterField("orientation", TAVIK_NETMSG_FIELD_COMPRESSED_QUAT, orientationOffset, 128, 1,
                                     TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterField("position", TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, positionOffset, 96, 1,
                                     TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterFloatFieldBits("health", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, healthOffset, 32, 8, 0.0f,
                                              255.0f, 1, TAVIK_NETMSG_THRESHOLD_BEYOND, 1.0f) &&
           descriptor->RegisterField("model", TAVIK_NETMSG_FIELD_INT32, modelHashOffset, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("animation", TAVIK_NETMSG_FIELD_INT32, animationHashOffset, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("animation flags", TAVIK_NETMSG_FIELD_UINT32, animationFlagsOffset, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("animation time", TAVIK_NETMSG_FIELD_FLOAT, animationTimeOffset, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_FULL_UPDATES_ONLY, 0.0f) &&
           descriptor->RegisterField("animation end", TAVIK_NETMSG_FIELD_FLOAT, animationEndOffset, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("flags", TAVIK_NETMSG_FIELD_INT32, flagsOffset, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("texture animation speed", TAVIK_NETMSG_FIELD_UINT16,
                                     textureAnimationSpeedOffset, 16, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("texture animation sequence", TAVIK_NETMSG_FIELD_INT8,
                                     textureAnimationSequenceOffset, 8, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

// The null test comes first in the chain, so a missing descriptor gives false and is never
// dereferenced. The caller must pass the offset of a whole 32-bit word inside the record.
bool Tavik_Message_PhysicalObject_ClientUpdate::RegisterWord(Tavik_NetMsg* descriptor, const char* name,
                                                             uint8_t offset) {
    return descriptor != nullptr &&
           descriptor->RegisterField(name, TAVIK_NETMSG_FIELD_INT32, offset, 32, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE,
                                     0.0f);
}
