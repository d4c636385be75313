// Writes unsigned values of 0 to 32 bits one after another into a byte buffer, most significant bit
// first: the first bit written is bit 7 of byte 0. Every packed format of the messaging layer (the
// message header, update packages) is built with it.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_BitPacker {
public:
    // Allocates and clears a buffer of the given size in bytes. When the heap cannot supply it the
    // packer has no room at all (GetCapacity() is 0) and writes nothing.
    explicit Tavik_BitPacker(uint32_t uCapacity);
    ~Tavik_BitPacker();
    Tavik_BitPacker(const Tavik_BitPacker&) = delete;
    Tavik_BitPacker& operator=(const Tavik_BitPacker&) = delete;

    // Clears every byte of the buffer and starts again at bit 0.
    void Reset();

    // Appends the low uBits bits of uValue (uBits 0 to 32; wider requests are taken as 32). Callers
    // size their packers and check the room before packing; bits that would land past the end of
    // the buffer are dropped rather than written, and the packer then counts as overflowed.
    void Pack(uint32_t uValue, uint32_t uBits);

    // The buffer and the number of bytes used: a partly filled last byte counts whole, its unused low
    // bits being zero. The size never exceeds the capacity.
    void GetResult(const uint8_t*& pData, uint32_t& uSize) const;

    // Moves to the start of byte uIndex counted from the start of the buffer (an absolute position).
    // Used right after Reset to reserve leading bytes that SetByte fills in later.
    void SkipBytes(uint32_t uIndex);

    // Overwrites one byte of the buffer; the bit position stays where it is.
    void SetByte(uint32_t uIndex, uint8_t ucByte);

    uint32_t GetBitPosition() const { return m_uBitPosition; }
    uint32_t GetCapacity() const { return m_uCapacity; }
    // True once a Pack reached past the end of the buffer (its bits past the end were dropped).
    bool HasOverflowed() const { return m_uBitPosition > m_uCapacity * 8u; }

private:
    uint32_t m_uBitPosition = 0;
    uint32_t m_uCapacity = 0;
    uint8_t* m_pucBuffer = nullptr;
};
