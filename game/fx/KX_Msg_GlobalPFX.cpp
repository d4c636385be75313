#include "game/fx/KX_Msg_GlobalPFX.h"

#include <cmath>

namespace {

constexpr float kRootHalf = 0.70710678f;  // 1/sqrt(2): the largest a component other than the largest can be
constexpr float kSqrt2 = 1.41421356f;
constexpr float kSteps = 1022.0f;

}  // namespace

uint32_t KX_Msg_GlobalPFX::PackRotation(const Tavik_Quat& rotation) {
    float components[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    // A rotation made from a direction that is not a number (a corrupt cutscene record) turns nothing:
    // it is sent as no rotation rather than converted into undefined steps.
    if (!std::isfinite(components[0]) || !std::isfinite(components[1]) || !std::isfinite(components[2]) ||
        !std::isfinite(components[3])) {
        components[0] = components[1] = components[2] = 0.0f;
        components[3] = 1.0f;
    }
    const float largest = std::fmax(std::fmax(std::fabs(components[0]), std::fabs(components[1])),
                                    std::fmax(std::fabs(components[2]), std::fabs(components[3])));
    uint32_t leftOut = 0;
    while (leftOut < 3 && std::fabs(components[leftOut]) != largest) {
        ++leftOut;
    }
    if (components[leftOut] < 0.0f) {
        for (float& component : components) {
            component = -component;
        }
    }
    const uint32_t first = (leftOut + 1) & 3;
    uint32_t packed = first;
    const uint32_t shifts[3] = {22, 12, 2};
    for (uint32_t value = 0; value < 3; ++value) {
        const float scaled = (components[(first + value) & 3] + kRootHalf) * (kSteps / kSqrt2);
        // A rotation that is not of unit length can put a component outside the range: it takes the
        // nearest end rather than spilling into its neighbour's bits.
        const float clamped = scaled < 0.0f ? 0.0f : (scaled > kSteps ? kSteps : scaled);
        const int32_t step = static_cast<int32_t>(std::round(clamped));
        packed |= static_cast<uint32_t>(step) << shifts[value];
    }
    return packed;
}

Tavik_Quat KX_Msg_GlobalPFX::UnpackRotation(uint32_t packed) {
    const uint32_t first = packed & 3;
    const uint32_t shifts[3] = {22, 12, 2};
    float components[4] = {};
    float sumOfSquares = 0.0f;
    for (uint32_t value = 0; value < 3; ++value) {
        const float component = static_cast<float>((packed >> shifts[value]) & 0x3FF) * (kSqrt2 / kSteps) - kRootHalf;
        components[(first + value) & 3] = component;
        sumOfSquares += component * component;
    }
    const float radicand = 1.0f - sumOfSquares;
    components[(first + 3) & 3] = radicand > 1e-15f ? std::sqrt(radicand) : 0.0f;
    return Tavik_Quat(components[0], components[1], components[2], components[3]);
}
