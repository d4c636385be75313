/*
 * Turns a quaternion's heading into a 15-bit step count plus a sign bit and back; tilt is lost,
 * since decoding rebuilds only y and w.
 */
#include "engine/net/Tavik_NetMsg_UprightQuatData.h"

#include <cmath>

namespace {
constexpr float TWO_PI = 6.28318548f;
constexpr float STEPS_PER_TURN = 32768.0f;
}  // namespace

void Tavik_NetMsg_UprightQuatData::FromQuat(const Tavik_Quat& xQuat) {
    float fYaw = std::atan2(2.0f * (xQuat.x * xQuat.z + xQuat.w * xQuat.y),
                            1.0f - 2.0f * (xQuat.x * xQuat.x + xQuat.y * xQuat.y));
    if (fYaw < 0.0f) {
        fYaw += TWO_PI;
    } else if (fYaw >= TWO_PI) {
        fYaw -= TWO_PI;
    }
    float fSteps = fYaw / TWO_PI * STEPS_PER_TURN;
    if (!(fSteps >= 0.0f)) {  // a NaN from a broken quaternion reads as no turn
        fSteps = 0.0f;
    }
    // The mask wraps a full turn: a tiny negative yaw can round up to TWO_PI, giving 32768 steps,
    // which becomes 0.
    const uint32_t uSteps = static_cast<uint32_t>(fSteps) & 0x7FFFu;
    m_usValue = static_cast<uint16_t>((xQuat.y < 0.0f ? 0x8000u : 0u) | uSteps);
}

void Tavik_NetMsg_UprightQuatData::ToQuat(Tavik_Quat& xQuat) const {
    const float fAngle = static_cast<float>(m_usValue & 0x7FFFu) / STEPS_PER_TURN * TWO_PI;
    xQuat.Set(0.0f, std::sin(fAngle * 0.5f), 0.0f, std::cos(fAngle * 0.5f));
    const bool bWantNegative = (m_usValue & 0x8000u) != 0;
    // The half angle stays below pi, so y starts non-negative and only a set bit 15 causes the
    // flip.
    if ((xQuat.y < 0.0f) != bWantNegative) {
        xQuat.y = -xQuat.y;
        xQuat.w = -xQuat.w;
    }
}
