/*
 * Appends the emplacement's fields in order and the caller's ready-made bytes last; the packing
 * functions produce the word that packedRest carries.
 */
#include "tools/lib/GunEmplacementRecordWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> GunEmplacementRecordWriter::Record(const GunEmplacementRecord& record) {
    std::vector<uint8_t> data;
    if (record.version != 0) {
        TriggerRecordWriter::U32(data, record.version);
        if (record.version <= 3) {
            TriggerRecordWriter::Float(data, record.minYaw);
            TriggerRecordWriter::Float(data, record.maxYaw);
            TriggerRecordWriter::Float(data, record.minPitch);
            TriggerRecordWriter::Float(data, record.maxPitch);
        }
        if (record.version == 3) {
            TriggerRecordWriter::U32(data, record.packedRest);
        }
    }
    TriggerRecordWriter::U32(data, 0);
    TriggerRecordWriter::U32(data, record.holder);
    data.insert(data.end(), record.usableStaticRecord.begin(), record.usableStaticRecord.end());
    return data;
}

uint32_t GunEmplacementRecordWriter::PackQuaternion(float x, float y, float z, float w) {
    const double components[4] = {x, y, z, w};
    uint32_t largest = 0;
    for (uint32_t index = 1; index < 4; ++index) {
        if (std::fabs(components[index]) > std::fabs(components[largest])) {
            largest = index;
        }
    }
    // Stepping on with wrap-around also gives the code for the dropped component: w, index 3,
    // becomes 0, and x becomes 1.
    const uint32_t first = (largest + 1) & 3u;
    // A quaternion and its negative are the same rotation, so flipping the signs makes the dropped
    // component positive and its sign need not be stored.
    const double sign = components[largest] < 0.0 ? -1.0 : 1.0;
    const auto code = [](double value) {
        // With the largest dropped, the others of a unit quaternion lie within 1/sqrt(2) of zero,
        // which maps to 0 to 1022; zero becomes 511, so the identity packs to 0x7FDFF7FC.
        const double scaled = std::round((value + 1.0 / std::sqrt(2.0)) * 722.663);
        return static_cast<uint32_t>(std::clamp(scaled, 0.0, 1023.0));
    };
    return first | (code(sign * components[first]) << 22) | (code(sign * components[(first + 1) & 3u]) << 12) |
           (code(sign * components[(first + 2) & 3u]) << 2);
}

uint32_t GunEmplacementRecordWriter::PackYaw(float yaw) {
    return PackQuaternion(0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw));
}

}  // namespace tools
