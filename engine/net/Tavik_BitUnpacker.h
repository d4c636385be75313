// Reads back what Tavik_BitPacker wrote: unsigned values of 0 to 32 bits, most significant bit first.
// It reads a buffer that it does not own and never looks past the size it was given.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_BitUnpacker {
public:
    Tavik_BitUnpacker(const uint8_t* pBuffer, uint32_t uSize);

    // The next uBits bits (0 to 32; wider requests are taken as 32), the first bit read the most
    // significant. A read that would pass the end returns 0 and leaves no bits to read, so every
    // later read returns 0 as well: a truncated message decodes as zero-valued fields, and
    // HasReadPastEnd() tells the caller that it happened.
    uint32_t Unpack(uint32_t uBits);
    // What Unpack(uBits) would return, without consuming anything.
    uint32_t Peek(uint32_t uBits) const;

    uint32_t GetBitsRemaining() const { return m_uBitsRemaining; }
    // Index of the next bit to read, counted from bit 7 of byte 0.
    uint32_t GetReadPosition() const { return m_uReadPosition; }
    // True once a read asked for more bits than were left.
    bool HasReadPastEnd() const { return m_bReadPastEnd; }

private:
    uint32_t ReadBits(uint32_t uPosition, uint32_t uBits) const;

    uint32_t m_uBitsRemaining;
    uint32_t m_uReadPosition = 0;
    const uint8_t* m_pucBuffer;
    bool m_bReadPastEnd = false;
};
