// TXAN, one texture animation: its name, then its sequences, each with its length, its flags and its key
// frames (u, v and key time; from version 1 also the flags to set and to clear, which only version 2 and
// later keep).
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_TextureAnimation {
public:
    // The newest known version; a newer one reads as this one.
    static constexpr uint32_t MAX_VERSION = 2;

    explicit Tavik_Chunk_TextureAnimation(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // The whole animation is read before it is registered, so a refused chunk registers nothing. False
    // for a name already registered, counts the chunk cannot hold, a sequence without frames or a read
    // past the chunk.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
