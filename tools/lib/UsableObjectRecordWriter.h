// Writes the usable part of a usable object's record (after the version word and the physical
// object's record): the use data, the flags and a message-set count with its sets, which a fixture may
// make disagree with the count to build short or oversized records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct UsablePart {
    std::array<float, 6> box = {-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f};  // min x, max x, min y, ...
    std::array<float, 4> orientation = {0.0f, 0.0f, 0.0f, 1.0f};          // x, y, z, w
    std::array<float, 3> usePosition = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> volumeCentre = {0.0f, 0.0f, 0.0f};
    float useYaw = 0.0f;
    uint32_t useAnim = 0;
    uint32_t switchOffAnim = 0;
    uint32_t refusedAnim = 0;
    uint32_t flags = 0x80000000u;
    std::vector<uint16_t> messageSets = {0xFFFF, 0xFFFF};
    // Overrides the count word (for malformed fixtures); -1: the number of sets written.
    int64_t setCountField = -1;
};

class UsableObjectRecordWriter {
public:
    static void Usable(std::vector<uint8_t>& data, const UsablePart& part);
};

}  // namespace tools
