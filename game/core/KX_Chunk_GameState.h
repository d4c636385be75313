// tsmg: the level's status (version 3) in a 24-byte header: the status word at byte 16 and a word of -1
// at byte 20, which is not read. Checkpoints carry it too.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;
class Tavik_ProtoSaveBlock;

class KX_Chunk_GameState {
public:
    static constexpr uint32_t HEADER_SIZE = 24;
    static constexpr uint32_t VERSION = 3;

    explicit KX_Chunk_GameState(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // The file form: everything is in the header.
    bool Process(Tavik_Chunk_Stream& xStream);
    // The checkpoint form: the same test on the header; the chunk has no data.
    static bool Process(const Tavik_Chunk_Header& xHeader, const uint8_t* pData, uint32_t uSize);
    // Writes the chunk with the current status; false when it does not fit.
    static bool Create(Tavik_ProtoSaveBlock& xBlock);

private:
    static bool TakeStatus(const Tavik_Chunk_Header& xHeader);

    const Tavik_Chunk_Header& m_xHeader;
};
