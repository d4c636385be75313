// Big-endian loads and stores. All file and wire data is big-endian while the host may not be, so
// every reader and writer of such data goes through these byte-by-byte helpers rather than copying
// structures: the result is the same whatever the host's byte order and alignment rules.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <bit>

// Converts between integers or floats and big-endian bytes by shifting, with the most significant
// byte at the lowest address. The 16-bit and 32-bit unsigned helpers do the byte work; the 64-bit,
// signed and floating-point ones are built on them, so the byte order is settled in few places. No
// helper checks a length or moves the pointer: the caller must provide as many bytes as the type
// has and step on by itself.
class Tavik_BigEndian {
public:
    // ---- Loads ----------------------------------------------------------------------------------
    static inline uint8_t ReadU8(const uint8_t* pBytes) { return pBytes[0]; }

    static inline uint16_t ReadU16(const uint8_t* pBytes) {
        // Bytes 12 34 (hex) give 0x1234.
        return static_cast<uint16_t>((static_cast<uint16_t>(pBytes[0]) << 8) | pBytes[1]);
    }

    static inline uint32_t ReadU32(const uint8_t* pBytes) {
        // Each byte is widened to unsigned 32 bits before the shift; as a plain int, a first byte
        // of 0x80 or more would be shifted into the sign bit.
        return (static_cast<uint32_t>(pBytes[0]) << 24) | (static_cast<uint32_t>(pBytes[1]) << 16) |
               (static_cast<uint32_t>(pBytes[2]) << 8) | static_cast<uint32_t>(pBytes[3]);
    }

    static inline uint64_t ReadU64(const uint8_t* pBytes) {
        // The high half comes first, so the low half starts at byte 4.
        return (static_cast<uint64_t>(ReadU32(pBytes)) << 32) | static_cast<uint64_t>(ReadU32(pBytes + 4));
    }

    static inline int8_t ReadS8(const uint8_t* pBytes) { return static_cast<int8_t>(pBytes[0]); }
    // The cast keeps the bits and rereads them as two's complement: FF FE is 0xFFFE, which becomes
    // -2.
    static inline int16_t ReadS16(const uint8_t* pBytes) { return static_cast<int16_t>(ReadU16(pBytes)); }
    static inline int32_t ReadS32(const uint8_t* pBytes) { return static_cast<int32_t>(ReadU32(pBytes)); }
    static inline int64_t ReadS64(const uint8_t* pBytes) { return static_cast<int64_t>(ReadU64(pBytes)); }

    // The bits are reinterpreted, not converted: 3F 80 00 00 becomes 1.0f.
    static inline float ReadFloat(const uint8_t* pBytes) { return std::bit_cast<float>(ReadU32(pBytes)); }
    static inline double ReadDouble(const uint8_t* pBytes) { return std::bit_cast<double>(ReadU64(pBytes)); }

    // ---- Stores ---------------------------------------------------------------------------------
    static inline void WriteU8(uint8_t* pBytes, uint8_t uValue) { pBytes[0] = uValue; }

    static inline void WriteU16(uint8_t* pBytes, uint16_t uValue) {
        pBytes[0] = static_cast<uint8_t>(uValue >> 8);
        // The cast keeps only the low 8 bits, so no mask is needed.
        pBytes[1] = static_cast<uint8_t>(uValue);
    }

    static inline void WriteU32(uint8_t* pBytes, uint32_t uValue) {
        pBytes[0] = static_cast<uint8_t>(uValue >> 24);
        pBytes[1] = static_cast<uint8_t>(uValue >> 16);
        pBytes[2] = static_cast<uint8_t>(uValue >> 8);
        pBytes[3] = static_cast<uint8_t>(uValue);
    }

    static inline void WriteU64(uint8_t* pBytes, uint64_t uValue) {
        // The shift brings the upper 32 bits down; the cast in the next call drops them.
        WriteU32(pBytes, static_cast<uint32_t>(uValue >> 32));
        WriteU32(pBytes + 4, static_cast<uint32_t>(uValue));
    }

    static inline void WriteS8(uint8_t* pBytes, int8_t iValue) { pBytes[0] = static_cast<uint8_t>(iValue); }
    static inline void WriteS16(uint8_t* pBytes, int16_t iValue) { WriteU16(pBytes, static_cast<uint16_t>(iValue)); }
    static inline void WriteS32(uint8_t* pBytes, int32_t iValue) { WriteU32(pBytes, static_cast<uint32_t>(iValue)); }
    static inline void WriteS64(uint8_t* pBytes, int64_t iValue) { WriteU64(pBytes, static_cast<uint64_t>(iValue)); }

    static inline void WriteFloat(uint8_t* pBytes, float fValue) { WriteU32(pBytes, std::bit_cast<uint32_t>(fValue)); }
    static inline void WriteDouble(uint8_t* pBytes, double dValue) { WriteU64(pBytes, std::bit_cast<uint64_t>(dValue)); }
};
