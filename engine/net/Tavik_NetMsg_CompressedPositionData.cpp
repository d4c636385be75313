#include "engine/net/Tavik_NetMsg_CompressedPositionData.h"

#include <cmath>

namespace {

// uIntegerBits integer bits and 4 bits of sixteenths below a sign bit.
uint16_t PackComponent(float fValue, uint32_t uIntegerBits) {
    const uint32_t uWrap = 1u << uIntegerBits;
    float fMagnitude = std::fabs(fValue);
    if (std::isnan(fMagnitude) || std::isinf(fMagnitude)) {
        fMagnitude = 0.0f;
    }
    // The integer part keeps only its low bits; fmod is exact, so this matches truncating and masking
    // for every finite value, however large.
    const float fWrapped = std::fmod(fMagnitude, static_cast<float>(uWrap));
    const uint32_t uInteger = static_cast<uint32_t>(fWrapped);
    const uint32_t uSixteenths = static_cast<uint32_t>((fWrapped - static_cast<float>(uInteger)) * 16.0f) & 0xFu;
    const uint32_t uSign = fValue < 0.0f ? 1u : 0u;
    return static_cast<uint16_t>((uSign << (uIntegerBits + 4)) | ((uInteger & (uWrap - 1u)) << 4) | uSixteenths);
}

float UnpackComponent(uint32_t uPacked, uint32_t uIntegerBits) {
    const uint32_t uInteger = (uPacked >> 4) & ((1u << uIntegerBits) - 1u);
    const float fMagnitude = static_cast<float>(uInteger) + static_cast<float>(uPacked & 0xFu) / 16.0f;
    return ((uPacked >> (uIntegerBits + 4)) & 1u) != 0 ? -fMagnitude : fMagnitude;
}

}  // namespace

void Tavik_NetMsg_CompressedPositionData::FromVector(const Tavik_Vector_3& xPosition) {
    m_usX = PackComponent(xPosition.x, 9);
    m_usY = PackComponent(xPosition.y, 5);
    m_usZ = PackComponent(xPosition.z, 9);
}

void Tavik_NetMsg_CompressedPositionData::ToVector(Tavik_Vector_3& xPosition) const {
    xPosition.Set(UnpackComponent(m_usX, 9), UnpackComponent(m_usY, 5), UnpackComponent(m_usZ, 9));
}

void Tavik_NetMsg_CompressedPositionData::Set(uint32_t uX, uint32_t uY, uint32_t uZ) {
    m_usX = static_cast<uint16_t>(uX & 0x3FFFu);
    m_usY = static_cast<uint16_t>(uY & 0x3FFu);
    m_usZ = static_cast<uint16_t>(uZ & 0x3FFFu);
}
