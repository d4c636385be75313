// The engine's own Huffman decoder for "TavikCmp" resource files: canonical codes of 1 to 11 bits over
// byte symbols, decoded through one 2048-entry table indexed by the next 11 stream bits.
//
// Stored form (big-endian), read by Begin: the coded stream's length in bytes (a multiple of 4), a
// word the decoder does not use, eleven signed counts (codes of length 1, 2, ... 11), and a list of
// 256 symbols used from the last entry backwards: the first code (shortest, numerically smallest)
// stands for the last entry. Codes are canonical: length by length, consecutive within a length. The
// coded stream is a sequence of big-endian 32-bit words, each consumed from its least significant
// bit upwards; a code's first bit is its most significant bit.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DecoderSource.h"

class Tavik_Huffman_Decoder {
public:
    static constexpr uint32_t HEADER_SIZE = 308;
    static constexpr uint32_t MAX_CODE_LENGTH = 11;
    static constexpr uint32_t TABLE_SIZE = 1u << MAX_CODE_LENGTH;
    static constexpr uint32_t SYMBOL_COUNT = 256;
    // The length given to codes that have no symbol: longer than any window, so never decoded.
    static constexpr uint8_t UNDECODABLE_LENGTH = 255;

    // Reads the header from an open file (through the file layer's console half) and builds the
    // table. False when the header cannot be read; the decoder is then
    // idle and every Decompress delivers nothing.
    bool Begin(int32_t iFileHandle);
    // The same over memory: pData holds the header followed by the coded stream, uSize bytes in all.
    bool BeginFromMemory(const uint8_t* pData, uint32_t uSize);

    // Builds the decode table from a 308-byte header; false only for a null header. Every header is
    // taken as the coder's own tables take it: a negative count gives no codes, the assignment stops
    // as soon as the code space is full (the rest of the counts are ignored), and a code beyond the
    // 256 listed symbols gets length UNDECODABLE_LENGTH and symbol 0, which ends decoding when the
    // stream reaches it. Table entries no code reaches stay empty and are a decode error too. A coded
    // length between words is read to the end of its word.
    bool BuildTable(const uint8_t* pHeader);

    // Delivers up to uCount decoded bytes and returns how many arrived. Fewer than asked means the
    // coded stream ended (every coded bit is used) or led to an empty table entry or an unreadable
    // word; the decoder then stays failed. The final word's padding bits may decode to a few symbols
    // beyond the encoder's data: the file's own structure (its terminator) marks the real end.
    uint32_t Decompress(void* pDestination, uint32_t uCount);

    void End();

    bool IsActive() const { return m_bActive; }
    bool HasFailed() const { return m_bFailed; }
    // The table entry for an 11-bit index (first stream bit lowest): code length (0 when empty) and
    // symbol.
    uint8_t GetEntryLength(uint32_t uIndex) const { return m_aucLength[uIndex & (TABLE_SIZE - 1)]; }
    uint8_t GetEntrySymbol(uint32_t uIndex) const { return m_aucSymbol[uIndex & (TABLE_SIZE - 1)]; }

private:
    static constexpr uint32_t INPUT_BUFFER_SIZE = 256;

    bool Start(const uint8_t* pHeader);
    bool RefillInput();
    bool RefillBits();

    Tavik_DecoderSource m_xSource;

    uint8_t m_aucLength[TABLE_SIZE] = {};
    uint8_t m_aucSymbol[TABLE_SIZE] = {};

    uint32_t m_uCodedLength = 0;    // bytes of coded stream announced by the header
    uint32_t m_uCodedFetched = 0;   // coded bytes taken from the source so far
    uint8_t m_aucInput[INPUT_BUFFER_SIZE] = {};
    uint32_t m_uInputCount = 0;
    uint32_t m_uInputPosition = 0;
    uint64_t m_uBitWindow = 0;      // next stream bits, the next one lowest
    uint32_t m_uBitCount = 0;       // valid bits in the window
    bool m_bActive = false;
    bool m_bFailed = false;
};
