#include "engine/core/Tavik_Huffman_Decoder.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"

namespace {

constexpr uint32_t kCodedLengthOffset = 0;
constexpr uint32_t kCountsOffset = 8;
constexpr uint32_t kSymbolsOffset = kCountsOffset + 4 * Tavik_Huffman_Decoder::MAX_CODE_LENGTH;
constexpr uint32_t kLargestWordAlignedLength = 0xFFFFFFFCu;

uint32_t ReverseBits(uint32_t uCode, uint32_t uLength) {
    uint32_t uReversed = 0;
    for (uint32_t i = 0; i < uLength; ++i) {
        uReversed = (uReversed << 1) | ((uCode >> i) & 1u);
    }
    return uReversed;
}

}  // namespace

bool Tavik_Huffman_Decoder::BuildTable(const uint8_t* pHeader) {
    std::memset(m_aucLength, 0, sizeof m_aucLength);
    std::memset(m_aucSymbol, 0, sizeof m_aucSymbol);
    if (pHeader == nullptr) {
        return false;
    }

    // Canonical assignment; the first code takes the list's last symbol and so on backwards. A header
    // the encoder would never write is still read the way the coder's own tables read it: a negative
    // count gives no codes, the assignment stops once the code space is full (later codes would
    // collide with earlier ones), and codes beyond the 256 listed symbols get an entry no stream bits
    // can satisfy, so that a stream reaching one ends there.
    uint32_t uCode = 0;
    uint32_t uCodesAssigned = 0;
    for (uint32_t uLength = 1; uLength <= MAX_CODE_LENGTH; ++uLength) {
        const int32_t iCount = Tavik_BigEndian::ReadS32(pHeader + kCountsOffset + 4 * (uLength - 1));
        for (int32_t i = 0; i < iCount; ++i) {
            if ((uCode >> uLength) != 0) {
                return true;  // the code space is full
            }
            uint8_t ucLength = static_cast<uint8_t>(uLength);
            uint8_t ucSymbol = 0;
            if (uCodesAssigned < SYMBOL_COUNT) {
                ucSymbol = pHeader[kSymbolsOffset + SYMBOL_COUNT - 1 - uCodesAssigned];
            } else {
                ucLength = UNDECODABLE_LENGTH;
            }
            const uint32_t uStep = 1u << uLength;
            for (uint32_t uIndex = ReverseBits(uCode, uLength); uIndex < TABLE_SIZE; uIndex += uStep) {
                m_aucLength[uIndex] = ucLength;
                m_aucSymbol[uIndex] = ucSymbol;
            }
            ++uCode;
            ++uCodesAssigned;
        }
        uCode <<= 1;
    }
    return true;
}

bool Tavik_Huffman_Decoder::Start(const uint8_t* pHeader) {
    m_bActive = false;
    m_bFailed = false;
    m_uCodedFetched = 0;
    m_uInputCount = 0;
    m_uInputPosition = 0;
    m_uBitWindow = 0;
    m_uBitCount = 0;
    if (!BuildTable(pHeader)) {
        m_bFailed = true;
        return false;
    }
    // The coded stream is fetched a whole word at a time, so a length between words reaches the end of
    // the word it falls in.
    const uint32_t uCodedLength = Tavik_BigEndian::ReadU32(pHeader + kCodedLengthOffset);
    m_uCodedLength = uCodedLength > kLargestWordAlignedLength ? kLargestWordAlignedLength
                                                              : (uCodedLength + 3u) & ~3u;
    m_bActive = true;
    return true;
}

bool Tavik_Huffman_Decoder::Begin(int32_t iFileHandle) {
    uint8_t aucHeader[HEADER_SIZE];
    m_xSource.SetFile(iFileHandle);
    if (!Tavik_FileAccess::Platform_ReadData(iFileHandle, aucHeader, HEADER_SIZE)) {
        m_bActive = false;
        m_bFailed = true;
        return false;
    }
    return Start(aucHeader);
}

bool Tavik_Huffman_Decoder::BeginFromMemory(const uint8_t* pData, uint32_t uSize) {
    m_xSource.SetMemory(pData, uSize, HEADER_SIZE);
    if (pData == nullptr || uSize < HEADER_SIZE) {
        m_bActive = false;
        m_bFailed = true;
        return false;
    }
    return Start(pData);
}

bool Tavik_Huffman_Decoder::RefillInput() {
    const uint32_t uLeft = m_uCodedLength - m_uCodedFetched;
    const uint32_t uPiece = uLeft < INPUT_BUFFER_SIZE ? uLeft : INPUT_BUFFER_SIZE;
    if (uPiece == 0) {
        return false;
    }
    if (!m_xSource.Read(m_aucInput, uPiece)) {
        return false;
    }
    m_uCodedFetched += uPiece;
    m_uInputCount = uPiece;
    m_uInputPosition = 0;
    return true;
}

// Tops the window up with whole words while room for one is left. False only when a word that the
// header announced could not be read.
bool Tavik_Huffman_Decoder::RefillBits() {
    while (m_uBitCount <= 32) {
        if (m_uInputPosition >= m_uInputCount) {
            if (m_uCodedFetched >= m_uCodedLength) {
                return true;  // the coded stream is used up; the window holds what is left
            }
            if (!RefillInput()) {
                return false;
            }
        }
        const uint32_t uWord = Tavik_BigEndian::ReadU32(m_aucInput + m_uInputPosition);
        m_uInputPosition += 4;
        m_uBitWindow |= static_cast<uint64_t>(uWord) << m_uBitCount;
        m_uBitCount += 32;
    }
    return true;
}

uint32_t Tavik_Huffman_Decoder::Decompress(void* pDestination, uint32_t uCount) {
    if (!m_bActive || m_bFailed || pDestination == nullptr) {
        return 0;
    }
    auto* pOut = static_cast<uint8_t*>(pDestination);
    uint32_t uWritten = 0;
    while (uWritten < uCount) {
        if (m_uBitCount < MAX_CODE_LENGTH && !RefillBits()) {
            m_bFailed = true;
            break;
        }
        const uint32_t uIndex = static_cast<uint32_t>(m_uBitWindow) & (TABLE_SIZE - 1);
        const uint32_t uLength = m_aucLength[uIndex];
        // An empty entry, or a code that would need bits beyond the coded stream, ends the data.
        if (uLength == 0 || uLength > m_uBitCount) {
            m_bFailed = true;
            break;
        }
        pOut[uWritten++] = m_aucSymbol[uIndex];
        m_uBitWindow >>= uLength;
        m_uBitCount -= uLength;
    }
    return uWritten;
}

void Tavik_Huffman_Decoder::End() {
    m_bActive = false;
    m_xSource.Clear();
}
