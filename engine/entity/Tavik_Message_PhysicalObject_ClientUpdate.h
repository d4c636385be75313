// The replicated layout of the 64-byte update record that every create or update message of an object
// with a body begins with (message 84): orientation, position, health, model, animation, flags and
// texture-animation settings. Door, pickup, light and switch updates append their own fields after it
// and register these eleven first.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_NetMsg;

struct Tavik_Message_PhysicalObject_ClientUpdate
    : Tavik_FieldRecord<Tavik_Message_PhysicalObject_ClientUpdate, Tavik_ShortRead::KEEP> {
    template <class Archive>
    void Fields(Archive& archive) {
        FieldsBeforeLastByte(archive);
        archive.Pad(1);
    }
    // The fields over bytes 0 to 62: a longer update that keeps a byte of its own in the last one (the
    // record's padding) states these and then its own.
    template <class Archive>
    void FieldsBeforeLastByte(Archive& archive) {
        archive(m_xOrientation, m_xPosition, m_fHealth, m_uModelHash, m_uAnimationHash, m_iAnimationFlags);
        archive(m_fAnimationTime, m_fAnimationEnd, m_uPhysicalObjectFlags, m_uParentGuid);
        archive(m_sTextureAnimationSpeed, m_ucTextureAnimationSequence);
    }

    static constexpr uint8_t kDataSize = 64;
    static constexpr uint8_t kFieldCount = 11;

    // Where a field of the record lies on the wire (the replicated layout states its fields by these
    // offsets), from the record's own field list. The parent GUID travels in the record but is never
    // replicated; the last byte is padding.
    template <class Record, class Field>
    static uint8_t OffsetOf(const Record& record, const Field& field) {
        return static_cast<uint8_t>(Tavik_FieldList::GetOffset(record, field));
    }

    Tavik_Quat m_xOrientation;  // not normalised: the sender's matrix turned into a quaternion
    Tavik_Vector_3 m_xPosition;
    float m_fHealth = 0.0f;
    uint32_t m_uModelHash = 0;
    uint32_t m_uAnimationHash = 0;
    int32_t m_iAnimationFlags = 0;  // 0 whenever the animation hash is 0
    float m_fAnimationTime = 0.0f;
    float m_fAnimationEnd = 1.0f;
    uint32_t m_uPhysicalObjectFlags = 0;
    uint32_t m_uParentGuid = 999;
    int16_t m_sTextureAnimationSpeed = 100;
    uint8_t m_ucTextureAnimationSequence = 0;

    // Makes the descriptor of the plain record for (id, classification). False when it could not be
    // made (it is then not left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
    // Adds the eleven fields to a descriptor that a longer record made. False when it has no room.
    static bool RegisterFields(Tavik_NetMsg* descriptor);
    // Adds a 32-bit field at the offset that is sent on any change. False when the descriptor has no room.
    static bool RegisterWord(Tavik_NetMsg* descriptor, const char* name, uint8_t offset);

    // Makes the descriptor of a record that begins with this one (fieldCount fields over dataSize
    // bytes) for (id, classification) and has addFields fill it. False when it could not be made or
    // filled: it is then not left registered.
    static bool RegisterRecord(uint16_t id, uint16_t classification, uint8_t fieldCount, uint8_t dataSize,
                               bool (*addFields)(Tavik_NetMsg* descriptor));
};

// The updates that add one word behind the physical-object record and send it on any change (a
// pickup's value, a usable object's flags): 68 bytes, the physical object's eleven fields and the word.
template <class Record, Tavik_ShortRead OnShortRead = Tavik_ShortRead::RESET>
struct Tavik_Message_PhysicalObjectWord_ClientUpdate : Tavik_FieldRecord<Record, OnShortRead> {
    static constexpr uint8_t kDataSize = 68;
    static constexpr uint8_t kFieldCount = 12;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;

    // Adds the twelve fields, the word named wordName, to a descriptor. False when it has no room.
    static bool RegisterWordFields(Tavik_NetMsg* descriptor, const char* wordName) {
        // The word lies right behind the physical-object record.
        const uint8_t wordOffset =
            static_cast<uint8_t>(Tavik_FieldList::GetSize(Tavik_Message_PhysicalObject_ClientUpdate{}));
        return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
               Tavik_Message_PhysicalObject_ClientUpdate::RegisterWord(descriptor, wordName, wordOffset);
    }
};
