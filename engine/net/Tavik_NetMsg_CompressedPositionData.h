// A world position in 38 bits: per component a sign bit, the integer part and the fraction in
// sixteenths (truncated). x and z keep 9 integer bits, y 5, so positions travel within +-511.9375
// horizontally and +-31.9375 vertically; larger integer parts wrap (only their low bits are kept).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"

class Tavik_NetMsg_CompressedPositionData {
public:
    static constexpr uint32_t GetNumBitsX() { return 14; }
    static constexpr uint32_t GetNumBitsY() { return 10; }
    static constexpr uint32_t GetNumBitsZ() { return 14; }

    void FromVector(const Tavik_Vector_3& xPosition);
    void ToVector(Tavik_Vector_3& xPosition) const;

    uint32_t GetX() const { return m_usX; }
    uint32_t GetY() const { return m_usY; }
    uint32_t GetZ() const { return m_usZ; }
    void Set(uint32_t uX, uint32_t uY, uint32_t uZ);

private:
    uint16_t m_usX = 0;  // sign, 9-bit integer part, 4-bit sixteenths
    uint16_t m_usY = 0;  // sign, 5-bit integer part, 4-bit sixteenths
    uint16_t m_usZ = 0;  // as x
};
