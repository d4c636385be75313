// drlp: one player's set-up data (versions 0 to 7); the header's extra word is the player id. What
// follows depends on the version: a start value, upgrade overrides, item flags and item counts.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_PlayerSetup {
public:
    explicit KX_Chunk_PlayerSetup(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
