/*
 * Squeezes the components of a unit vector into sign-and-magnitude groups and expands them again,
 * in a 16-bit and a 24-bit form. Both forms run through the same two helpers and differ only in
 * scale, cap and sign bit, so a packing call and its unpacking call must agree on scale and sign
 * bit. Packing rounds to the nearest step, so a vector read back is in general only close to unit
 * length.
 */
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"

#include <cmath>

#include "engine/net/Tavik_NetMsg_Field.h"

namespace {

// Sign bit at signBit, magnitude min(|c| * scale, cap) to the nearest whole number below it.
uint32_t PackComponent(float fComponent, float fScale, float fCap, uint32_t uSignBit) {
    float fMagnitude = std::fabs(fComponent) * fScale;
    if (!(fMagnitude < fCap)) {  // also catches a NaN
        fMagnitude = std::isnan(fMagnitude) ? 0.0f : fCap;
    }
    // The cap is one below the sign bit, so rounding cannot carry into it: with scale 16, 0.9
    // gives 14.4 and becomes 14, while 1.0 is held at 15.
    const uint32_t uMagnitude = static_cast<uint32_t>(Tavik_NetMsg_Field::NearestWhole(fMagnitude));
    return (fComponent < 0.0f ? uSignBit : 0u) | uMagnitude;
}

float UnpackComponent(uint32_t uGroup, uint32_t uSignBit, float fScale) {
    const float fMagnitude = static_cast<float>(uGroup & (uSignBit - 1u)) / fScale;
    return (uGroup & uSignBit) != 0 ? -fMagnitude : fMagnitude;
}

}  // namespace

// The vector (0, -1, 0) packs y as 0x1F and the whole as 0x03E0.
void Tavik_NetMsg_Data_CompressedNormal::To16Bits(const Tavik_Vector_3& xUnitVector, uint16_t* pusOut) {
    const uint32_t uX = PackComponent(xUnitVector.x, 16.0f, 15.0f, 0x10);
    const uint32_t uY = PackComponent(xUnitVector.y, 16.0f, 15.0f, 0x10);
    const uint32_t uZ = PackComponent(xUnitVector.z, 16.0f, 15.0f, 0x10);
    *pusOut = static_cast<uint16_t>(uX | (uY << 5) | (uZ << 10));
}

void Tavik_NetMsg_Data_CompressedNormal::From16Bits(uint16_t usPacked, Tavik_Vector_3* pxOut) {
    pxOut->x = UnpackComponent(usPacked & 0x1Fu, 0x10, 16.0f);
    pxOut->y = UnpackComponent((usPacked >> 5) & 0x1Fu, 0x10, 16.0f);
    pxOut->z = UnpackComponent((usPacked >> 10) & 0x1Fu, 0x10, 16.0f);
}

void Tavik_NetMsg_Data_CompressedNormal::To24Bits(const Tavik_Vector_3& xUnitVector, uint8_t* pucOut) {
    pucOut[0] = static_cast<uint8_t>(PackComponent(xUnitVector.x, 128.0f, 127.0f, 0x80));
    pucOut[1] = static_cast<uint8_t>(PackComponent(xUnitVector.y, 128.0f, 127.0f, 0x80));
    pucOut[2] = static_cast<uint8_t>(PackComponent(xUnitVector.z, 128.0f, 127.0f, 0x80));
}

void Tavik_NetMsg_Data_CompressedNormal::From24Bits(const uint8_t* pucPacked, Tavik_Vector_3* pxOut) {
    pxOut->x = UnpackComponent(pucPacked[0], 0x80, 128.0f);
    pxOut->y = UnpackComponent(pucPacked[1], 0x80, 128.0f);
    pxOut->z = UnpackComponent(pucPacked[2], 0x80, 128.0f);
}
