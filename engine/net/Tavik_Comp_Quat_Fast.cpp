/*
 * Packs a rotation into one 32-bit value and rebuilds it. FromQuat drops the component of largest
 * magnitude and stores the next three in cyclic order x, y, z, w; ToQuat unpacks them and derives
 * the dropped one from unit length. Both directions must agree on the scale constants and the
 * cyclic order.
 */
#include "engine/net/Tavik_Comp_Quat_Fast.h"

#include <cmath>

#include "engine/net/Tavik_NetMsg_Field.h"

namespace {

constexpr float HALF_ROOT_TWO = 0.70710677f;
constexpr float TO_STORED = 722.66315f;     // 1022 steps over [-1/sqrt(2), 1/sqrt(2)]
constexpr float FROM_STORED = 0.0013837706f;  // one step

float Component(const Tavik_Quat& xQuat, uint32_t uIndex) {
    switch (uIndex & 3u) {
        case 0: return xQuat.x;
        case 1: return xQuat.y;
        case 2: return xQuat.z;
        default: return xQuat.w;
    }
}

void SetComponent(Tavik_Quat& xQuat, uint32_t uIndex, float fValue) {
    switch (uIndex & 3u) {
        case 0: xQuat.x = fValue; break;
        case 1: xQuat.y = fValue; break;
        case 2: xQuat.z = fValue; break;
        default: xQuat.w = fValue; break;
    }
}

// Shifts the range to start at zero before scaling, so 0.0 is stored as 511 and reads back as
// about 0.
uint32_t StoreComponent(float fValue) {
    const int32_t iStored = Tavik_NetMsg_Field::NearestWhole((fValue + HALF_ROOT_TWO) * TO_STORED);
    // Only a quaternion that is not of unit length can leave the range; keep it in its 10 bits.
    if (iStored < 0) {
        return 0;
    }
    return iStored > 1023 ? 1023u : static_cast<uint32_t>(iStored);
}

}  // namespace

void Tavik_Comp_Quat_Fast::FromQuat(const Tavik_Quat& xQuat) {
    uint32_t uLargest = 0;
    float fLargest = std::fabs(xQuat.x);
    for (uint32_t uIndex = 1; uIndex < 4; ++uIndex) {
        const float fMagnitude = std::fabs(Component(xQuat, uIndex));
        if (fMagnitude > fLargest) {  // ties stay with the earlier component
            fLargest = fMagnitude;
            uLargest = uIndex;
        }
    }
    // ToQuat always takes the non-negative root, so the stored three are negated when the dropped
    // component is negative.
    const float fSign = Component(xQuat, uLargest) < 0.0f ? -1.0f : 1.0f;
    // With y largest (1), uFirst is 2 and the order is z, w, x: index 4 wraps to 0 inside
    // Component.
    const uint32_t uFirst = (uLargest + 1) & 3u;
    const uint32_t uA = StoreComponent(Component(xQuat, uFirst) * fSign);
    const uint32_t uB = StoreComponent(Component(xQuat, uFirst + 1) * fSign);
    const uint32_t uC = StoreComponent(Component(xQuat, uFirst + 2) * fSign);
    m_uValue = (uA << 22) | (uB << 12) | (uC << 2) | uFirst;
}

void Tavik_Comp_Quat_Fast::ToQuat(Tavik_Quat& xQuat) const {
    const uint32_t uFirst = m_uValue & 3u;
    const float fA = static_cast<float>((m_uValue >> 22) & 0x3FFu) * FROM_STORED - HALF_ROOT_TWO;
    const float fB = static_cast<float>((m_uValue >> 12) & 0x3FFu) * FROM_STORED - HALF_ROOT_TWO;
    const float fC = static_cast<float>((m_uValue >> 2) & 0x3FFu) * FROM_STORED - HALF_ROOT_TWO;
    const float fRemainder = 1.0f - (fA * fA + fB * fB + fC * fC);
    // Three stored values near the range's end can have squares summing above 1; zero then
    // replaces the root of a negative number.
    const float fLargest = fRemainder > 1e-15f ? std::sqrt(fRemainder) : 0.0f;
    SetComponent(xQuat, uFirst, fA);
    SetComponent(xQuat, uFirst + 1, fB);
    SetComponent(xQuat, uFirst + 2, fC);
    // uFirst + 3 wraps round to the dropped component's index.
    SetComponent(xQuat, uFirst + 3, fLargest);
}
