/*
 * Converts orientations between matrices, Euler angles and a packed 32-bit form, and wraps and
 * clamps angles. Packing leaves out a quaternion's largest component and stores the other three as
 * 10-bit codes; unpacking rebuilds the fourth from unit length, so the input must be a unit
 * quaternion.
 */
#include "game/machines/KX_EmplacementOrientation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Maths.h"

namespace {

constexpr float kHalfRootTwo = 0.70710678f;
// Scale and step are inverses that spread -0.7071 to 0.7071 over the codes 0 to 1022. The even
// number of steps puts zero on code 511.
constexpr float kCodeScale = 722.663f;
constexpr float kCodeStep = 1.41421356f / 1022.0f;
constexpr uint32_t kCodeMask = 0x3FFu;

uint32_t EncodeComponent(float value) {
    // Halves round away from zero; every code is non-negative, so that is rounding up.
    const float scaled = std::round((value + kHalfRootTwo) * kCodeScale);
    // The clamp keeps the code within 10 bits, so it cannot spill into the next field.
    return static_cast<uint32_t>(std::clamp(scaled, 0.0f, static_cast<float>(kCodeMask)));
}

float DecodeComponent(uint32_t code) { return static_cast<float>(code & kCodeMask) * kCodeStep - kHalfRootTwo; }

}  // namespace

Tavik_Matrix_3x3 KX_EmplacementOrientation::BuildEuler(const Tavik_Euler_3& angles) {
    Tavik_Matrix_3x3 orientation;
    orientation.FromEuler(angles);
    return orientation;
}

Tavik_Euler_3 KX_EmplacementOrientation::SplitEuler(const Tavik_Matrix_3x3& orientation) {
    const float sine = -orientation.m[1][2];
    // At a pitch of a quarter turn, yaw and roll turn about the same axis, so yaw takes the whole
    // turn and roll is 0. The test also keeps asin within its domain.
    if (sine >= 1.0f) {
        return {0.5f * kPi, std::atan2(orientation.m[0][1], orientation.m[2][1]), 0.0f};
    }
    if (sine <= -1.0f) {
        return {-0.5f * kPi, std::atan2(-orientation.m[2][0], orientation.m[0][0]), 0.0f};
    }
    return {std::asin(sine), std::atan2(orientation.m[0][2], orientation.m[2][2]),
            std::atan2(orientation.m[1][0], orientation.m[1][1])};
}

uint32_t KX_EmplacementOrientation::PackQuaternion(const Tavik_Quat& rotation) {
    float components[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    // A level record may hold a NaN orientation, and NaN would pass the codes' clamp into the integer
    // cast. Such a rotation names no direction at all: it goes as the identity, the rest of a record
    // that turns nothing, rather than as codes made up from its other components.
    if (std::isnan(components[0]) || std::isnan(components[1]) || std::isnan(components[2]) ||
        std::isnan(components[3])) {
        components[0] = components[1] = components[2] = 0.0f;
        components[3] = 1.0f;
    }
    uint32_t largest = 0;
    for (uint32_t index = 1; index < 4; ++index) {
        // Strictly larger: ties keep the earlier component.
        if (std::fabs(components[index]) > std::fabs(components[largest])) {
            largest = index;
        }
    }
    // For the identity, w at index 3 is largest, so first wraps to 0 and x, y and z are each
    // stored as 511.
    const uint32_t first = (largest + 1) & 3u;
    // A quaternion and its negative are the same rotation, so flipping the sign lets
    // UnpackQuaternion take the positive root.
    const float sign = components[largest] < 0.0f ? -1.0f : 1.0f;
    uint32_t packed = first;
    packed |= EncodeComponent(sign * components[first]) << 22;
    packed |= EncodeComponent(sign * components[(first + 1) & 3u]) << 12;
    packed |= EncodeComponent(sign * components[(first + 2) & 3u]) << 2;
    return packed;
}

Tavik_Quat KX_EmplacementOrientation::UnpackQuaternion(uint32_t packed) {
    const uint32_t first = packed & 3u;
    float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float a = DecodeComponent(packed >> 22);
    const float b = DecodeComponent(packed >> 12);
    const float c = DecodeComponent(packed >> 2);
    components[first] = a;
    components[(first + 1) & 3u] = b;
    components[(first + 2) & 3u] = c;
    const float rest = 1.0f - a * a - b * b - c * c;
    // Rounded codes can bring the rest slightly below zero, where the root would be NaN.
    components[(first + 3) & 3u] = rest > 1.0e-15f ? std::sqrt(rest) : 0.0f;
    return {components[0], components[1], components[2], components[3]};
}

uint32_t KX_EmplacementOrientation::PackOrientation(const Tavik_Matrix_3x3& orientation) {
    return PackQuaternion(Tavik_Quat::FromRotationMatrix(orientation));
}

Tavik_Matrix_3x3 KX_EmplacementOrientation::UnpackOrientation(uint32_t packed) {
    return UnpackQuaternion(packed).ToMatrix();
}

float KX_EmplacementOrientation::WrapPositive(float angle) {
    // At most one turn is added or taken off: -1 becomes about 5.28, but 15 only comes down to
    // about 8.72.
    if (angle < 0.0f) {
        angle += kTwoPi;
    }
    if (angle > kTwoPi) {
        angle -= kTwoPi;
    }
    return angle;
}

float KX_EmplacementOrientation::WrapSigned(float angle) { return Tavik_Maths::WrapAngle(angle, -kPi); }

float KX_EmplacementOrientation::Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

float KX_EmplacementOrientation::ClampWrapped(float angle, float low, float high) {
    if (low < high) {
        return Clamp(angle, low, high);
    }
    // Here the allowed range runs through the wrap, and the gap between high and low is forbidden.
    // With high 1 and low 5, 2 goes to 1, 4 goes to 5 and 5.5 stays.
    const float middle = high + 0.5f * (low - high);
    if (angle > high && angle < middle) {
        return high;
    }
    if (angle > middle && angle < low) {
        return low;
    }
    return angle;
}
