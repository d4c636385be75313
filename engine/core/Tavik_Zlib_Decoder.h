// The decoder of "TavikZlb" resource files: a 12-byte header (a word not used, the zlib stream's length
// in bytes, a word not used) followed by a zlib-format stream with a window of at most 8 KB, inflated
// on demand into the caller's buffer.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_CopySmall.h"
#include "engine/core/Tavik_DecoderSource.h"

#include <zlib.h>

class Tavik_Zlib_Decoder {
public:
    static constexpr uint32_t HEADER_SIZE = 12;
    static constexpr int WINDOW_BITS = 13;

    Tavik_Zlib_Decoder() = default;
    ~Tavik_Zlib_Decoder();
    Tavik_Zlib_Decoder(const Tavik_Zlib_Decoder&) = delete;
    Tavik_Zlib_Decoder& operator=(const Tavik_Zlib_Decoder&) = delete;

    // Reads the header from an open file (through the file layer's console half) and starts zlib.
    // False when the header cannot be read or zlib cannot start; the decoder then delivers nothing.
    bool Begin(int32_t iFileHandle);
    // The same over memory: pData holds the header followed by the stream, uSize bytes in all.
    bool BeginFromMemory(const uint8_t* pData, uint32_t uSize);

    // Delivers up to uCount inflated bytes and returns how many arrived. Fewer than asked means the
    // stream ended (zlib reported its end), was cut short (its announced bytes ran out, or a read
    // failed) or is damaged; after the end, or a failure, nothing more is delivered.
    uint32_t Decompress(void* pDestination, uint32_t uCount) {
        if (TakeLeftOver(pDestination, uCount)) {
            return uCount;
        }
        return DecompressMore(static_cast<uint8_t*>(pDestination), uCount);
    }

    // Chunk readers ask for a few bytes at a time: reads of up to SMALL_READ_SIZE bytes that the last
    // inflate left over are served here, without a call. True when all uCount bytes (at least 1) were
    // delivered; otherwise nothing happened.
    bool TakeLeftOver(void* pDestination, uint32_t uCount) {
        // A count of 0 wraps round and is refused.
        if (uCount - 1u >= SMALL_READ_SIZE || uCount > m_uStagingCount || pDestination == nullptr) {
            return false;
        }
        Tavik_CopySmall(static_cast<uint8_t*>(pDestination), m_aucStaging + m_uStagingPosition, uCount);
        m_uStagingPosition += uCount;
        m_uStagingCount -= uCount;
        return true;
    }

    void End();

    bool IsInitialised() const { return m_bInitialised; }
    bool HasFailed() const { return m_bFailed; }
    bool HasReachedEnd() const { return m_bStreamEnded && m_uStagingCount == 0; }

private:
    // zlib decodes in its fast loop only while it has at least 6 input bytes and 258 bytes of room, so
    // both buffers are large: input comes in whole disc-buffer pieces, small reads come from an output
    // buffer that one inflate call fills, and requests of at least DIRECT_SIZE bytes are inflated
    // straight into the caller's memory.
    static constexpr uint32_t INPUT_BUFFER_SIZE = 0x8000;
    static constexpr uint32_t STAGING_BUFFER_SIZE = 0x8000;
    static constexpr uint32_t DIRECT_SIZE = 0x8000;

    static constexpr uint32_t SMALL_READ_SIZE = TAVIK_COPY_SMALL_MAX;

    bool Start(const uint8_t* pHeader);
    bool FetchInput();
    uint32_t DecompressMore(uint8_t* pOut, uint32_t uCount);
    // Inflates into pOut (up to uRoom bytes); returns the bytes produced, marking end or failure.
    uint32_t Inflate(uint8_t* pOut, uint32_t uRoom);

    Tavik_DecoderSource m_xSource;

    uint8_t m_aucHeader[HEADER_SIZE] = {};
    uint32_t m_uCompressedLeft = 0;  // stream bytes still in the source
    uint32_t m_uStagingPosition = 0;
    uint32_t m_uStagingCount = 0;
    bool m_bInitialised = false;
    bool m_bStreamEnded = false;
    bool m_bFailed = false;
    z_stream m_xStream = {};
    alignas(64) uint8_t m_aucInput[INPUT_BUFFER_SIZE] = {};
    alignas(64) uint8_t m_aucStaging[STAGING_BUFFER_SIZE] = {};
};
