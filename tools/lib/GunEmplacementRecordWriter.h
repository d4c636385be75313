// Writes the level record of a gun emplacement (entity types 0x800B, 0x8019, 0x8026, 0x8031, 0x8035,
// 0x8039) in any version its server half reads:
//
//   the emplacement's part: from version 1 on the version word and the four limits (minimum and maximum
//              yaw, minimum and maximum pitch), from version 3 on also the packed rest orientation;
//              version 0 has no part of its own at all;
//   the take-focus part: its version word (0) and the holder;
//   the usable static object's record, as its own writer makes it.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

struct GunEmplacementRecord {
    uint32_t version = 3;
    float minYaw = -0.785398f;
    float maxYaw = 0.785398f;
    float minPitch = -0.392699f;
    float maxPitch = 0.392699f;
    uint32_t packedRest = 0x7FDFF7FCu;  // the identity
    uint32_t holder = 999;
    std::vector<uint8_t> usableStaticRecord;
};

class GunEmplacementRecordWriter {
public:
    static std::vector<uint8_t> Record(const GunEmplacementRecord& record);
    // The 32-bit packed form of a unit quaternion (x, y, z, w): bits 1-0 name the largest component
    // (1 x, 2 y, 3 z, 0 w), which is dropped; the three after it in x, y, z, w order go in bits 31-22,
    // 21-12 and 11-2 as 10-bit codes, all negated when the dropped one is negative.
    static uint32_t PackQuaternion(float x, float y, float z, float w);
    // A turn of yaw radians about the vertical axis, packed.
    static uint32_t PackYaw(float yaw);
};

}  // namespace tools
