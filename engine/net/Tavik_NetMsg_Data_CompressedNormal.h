// Unit vectors squeezed into 16 or 24 bits for game messages (shot directions, surface normals).
// Each component keeps a sign bit and a magnitude: 4 bits (sixteenths) in the 16-bit form, 7 bits
// (128ths) in the 24-bit form. Magnitudes are capped one step below 1, so a full axis reads back as
// 15/16 or 127/128.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"

class Tavik_NetMsg_Data_CompressedNormal {
public:
    // x in bits 4 to 0, y in bits 9 to 5, z in bits 14 to 10 (each: bit 4 the sign, bits 3 to 0 the
    // magnitude); bit 15 is zero.
    static void To16Bits(const Tavik_Vector_3& xUnitVector, uint16_t* pusOut);
    static void From16Bits(uint16_t usPacked, Tavik_Vector_3* pxOut);
    // Three bytes x, y, z, each bit 7 the sign and bits 6 to 0 the magnitude.
    static void To24Bits(const Tavik_Vector_3& xUnitVector, uint8_t* pucOut);
    static void From24Bits(const uint8_t* pucPacked, Tavik_Vector_3* pxOut);
};
