// A rotation about the vertical (y) axis only, in 16 bits: the yaw in 15 bits of a turn and, in
// bit 15, the sign of the quaternion's y component, so that the decoded quaternion has the same sign
// as the one that was sent (q and -q are the same rotation but interpolate differently).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Quat.h"

class Tavik_NetMsg_UprightQuatData {
public:
    static constexpr uint32_t NUM_BITS = 16;

    void FromQuat(const Tavik_Quat& xQuat);
    void ToQuat(Tavik_Quat& xQuat) const;

    uint16_t GetValue() const { return m_usValue; }
    void SetValue(uint16_t usValue) { m_usValue = usValue; }

private:
    uint16_t m_usValue = 0;
};
