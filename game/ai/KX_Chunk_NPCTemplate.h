// tcpn: the NPC templates (version 8); the header's extra word is the number of 124-byte records.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_NPCTemplate {
public:
    explicit KX_Chunk_NPCTemplate(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
