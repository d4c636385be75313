// A unit quaternion in 32 bits, smallest-three form: the index of the largest component is implied
// and the other three are stored in 10 bits each over [-1/sqrt(2), 1/sqrt(2)]; the largest is
// rebuilt from unit length. The sign is chosen so that the largest component is positive (q and -q
// are the same rotation).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Quat.h"

class Tavik_Comp_Quat_Fast {
public:
    static constexpr uint32_t NUM_BITS = 32;

    void FromQuat(const Tavik_Quat& xQuat);
    void ToQuat(Tavik_Quat& xQuat) const;

    // First stored component in bits 31 to 22, second in 21 to 12, third in 11 to 2, and in bits 1
    // to 0 the index of the first stored component; the largest sits three places after it.
    uint32_t GetValue() const { return m_uValue; }
    void SetValue(uint32_t uValue) { m_uValue = uValue; }

private:
    uint32_t m_uValue = 0;
};
