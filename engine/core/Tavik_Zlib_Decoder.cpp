#include "engine/core/Tavik_Zlib_Decoder.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"

namespace {

// zlib's working memory comes from the engine's heap like everything else.
voidpf ZlibAlloc(voidpf /*opaque*/, uInt items, uInt size) {
    const size_t bytes = static_cast<size_t>(items) * static_cast<size_t>(size);
    if (size != 0 && bytes / size != items) {
        return Z_NULL;
    }
    return Tavik_Malloc(bytes);
}

void ZlibFree(voidpf /*opaque*/, voidpf address) { Tavik_Free(address); }

}  // namespace

Tavik_Zlib_Decoder::~Tavik_Zlib_Decoder() { End(); }

bool Tavik_Zlib_Decoder::Start(const uint8_t* pHeader) {
    if (m_bInitialised) {
        inflateEnd(&m_xStream);
        m_bInitialised = false;
    }
    std::memcpy(m_aucHeader, pHeader, HEADER_SIZE);
    m_uCompressedLeft = Tavik_BigEndian::ReadU32(m_aucHeader + 4);
    m_uStagingPosition = 0;
    m_uStagingCount = 0;
    m_bStreamEnded = false;
    m_bFailed = false;
    std::memset(&m_xStream, 0, sizeof m_xStream);
    m_xStream.zalloc = ZlibAlloc;
    m_xStream.zfree = ZlibFree;
    m_xStream.next_in = m_aucInput;
    m_xStream.avail_in = 0;
    // A zlib-format stream (two-byte header and trailing checksum) whose window is at most 8 KB.
    if (inflateInit2(&m_xStream, WINDOW_BITS) != Z_OK) {
        m_bFailed = true;
        return false;
    }
    m_bInitialised = true;
    return true;
}

bool Tavik_Zlib_Decoder::Begin(int32_t iFileHandle) {
    End();
    m_xSource.SetFile(iFileHandle);
    uint8_t aucHeader[HEADER_SIZE];
    if (!Tavik_FileAccess::Platform_ReadData(iFileHandle, aucHeader, HEADER_SIZE)) {
        m_bFailed = true;
        return false;
    }
    return Start(aucHeader);
}

bool Tavik_Zlib_Decoder::BeginFromMemory(const uint8_t* pData, uint32_t uSize) {
    End();
    m_xSource.SetMemory(pData, uSize, HEADER_SIZE);
    if (pData == nullptr || uSize < HEADER_SIZE) {
        m_bFailed = true;
        return false;
    }
    return Start(pData);
}

bool Tavik_Zlib_Decoder::FetchInput() {
    const uint32_t uPiece = m_uCompressedLeft < INPUT_BUFFER_SIZE ? m_uCompressedLeft : INPUT_BUFFER_SIZE;
    if (uPiece == 0) {
        return false;
    }
    const uint32_t uArrived = m_xSource.ReadUpTo(m_aucInput, uPiece);
    if (uArrived == 0) {
        return false;
    }
    // A source that ends before the announced length still has its last bytes inflated; the stream
    // then fails when zlib wants more than there is.
    m_uCompressedLeft = uArrived == uPiece ? m_uCompressedLeft - uPiece : 0;
    m_xStream.next_in = m_aucInput;
    m_xStream.avail_in = uArrived;
    return true;
}

uint32_t Tavik_Zlib_Decoder::Inflate(uint8_t* pOut, uint32_t uRoom) {
    m_xStream.next_out = pOut;
    m_xStream.avail_out = uRoom;
    while (m_xStream.avail_out > 0 && !m_bStreamEnded && !m_bFailed) {
        if (m_xStream.avail_in == 0 && m_uCompressedLeft > 0 && !FetchInput()) {
            m_bFailed = true;  // a read of the stream's bytes failed
            break;
        }
        const int iResult = inflate(&m_xStream, Z_NO_FLUSH);
        if (iResult == Z_STREAM_END) {
            m_bStreamEnded = true;
        } else if (iResult == Z_BUF_ERROR) {
            // No progress without more input: with none left the stream was cut short.
            if (m_xStream.avail_in == 0 && m_uCompressedLeft == 0) {
                m_bFailed = true;
            }
        } else if (iResult != Z_OK) {
            m_bFailed = true;
        }
    }
    return uRoom - m_xStream.avail_out;
}

uint32_t Tavik_Zlib_Decoder::DecompressMore(uint8_t* pOut, uint32_t uCount) {
    if (uCount == 0 || !m_bInitialised || pOut == nullptr) {
        return 0;
    }
    uint32_t uDelivered = 0;

    // Bytes left over in the staging buffer from the last call go first.
    if (m_uStagingCount > 0) {
        const uint32_t uTake = m_uStagingCount < uCount ? m_uStagingCount : uCount;
        std::memcpy(pOut, m_aucStaging + m_uStagingPosition, uTake);
        m_uStagingPosition += uTake;
        m_uStagingCount -= uTake;
        uDelivered += uTake;
    }

    while (uDelivered < uCount && !m_bStreamEnded && !m_bFailed) {
        const uint32_t uMissing = uCount - uDelivered;
        if (uMissing >= DIRECT_SIZE) {
            uDelivered += Inflate(pOut + uDelivered, uMissing);
        } else {
            // Smaller requests inflate a whole staging buffer and keep the rest for the next calls.
            const uint32_t uProduced = Inflate(m_aucStaging, STAGING_BUFFER_SIZE);
            const uint32_t uTake = uProduced < uMissing ? uProduced : uMissing;
            std::memcpy(pOut + uDelivered, m_aucStaging, uTake);
            uDelivered += uTake;
            m_uStagingPosition = uTake;
            m_uStagingCount = uProduced - uTake;
        }
    }
    return uDelivered;
}

void Tavik_Zlib_Decoder::End() {
    if (m_bInitialised) {
        inflateEnd(&m_xStream);
        m_bInitialised = false;
    }
    // Nothing left over may be handed out once the stream is gone.
    m_uStagingPosition = 0;
    m_uStagingCount = 0;
    m_xSource.Clear();
}
