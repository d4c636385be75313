// The replicated layout of the 64-byte update record that every create or update message of an object
// with a body begins with (message 84): orientation, position, health, model, animation, flags and
// texture-animation settings. Door, pickup, light and switch updates append their own fields after it
// and register these eleven first.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_NetMsg;

struct Tavik_Message_PhysicalObject_ClientUpdate {
    static constexpr uint8_t kDataSize = 64;
    static constexpr uint8_t kFieldCount = 11;

    // Byte offsets of the record's fields (the parent GUID at 56 travels in the record but is never
    // replicated; byte 63 is padding).
    static constexpr uint8_t kOffsetOrientation = 0;     // quaternion x, y, z, w
    static constexpr uint8_t kOffsetPosition = 16;       // three floats
    static constexpr uint8_t kOffsetHealth = 28;         // float
    static constexpr uint8_t kOffsetModelHash = 32;      // skin hash, else shape hash
    static constexpr uint8_t kOffsetAnimationHash = 36;
    static constexpr uint8_t kOffsetAnimationFlags = 40;
    static constexpr uint8_t kOffsetAnimationTime = 44;  // float
    static constexpr uint8_t kOffsetAnimationEnd = 48;   // float
    static constexpr uint8_t kOffsetFlags = 52;
    static constexpr uint8_t kOffsetParentGuid = 56;
    static constexpr uint8_t kOffsetTextureAnimationSpeed = 60;     // s16, percent
    static constexpr uint8_t kOffsetTextureAnimationSequence = 62;  // byte

    // Makes the descriptor of the plain record for (id, classification). False when it could not be
    // made (it is then not left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
    // Adds the eleven fields to a descriptor that a longer record made. False when it has no room.
    static bool RegisterFields(Tavik_NetMsg* descriptor);
};
