// FNFO, the file-information chunk: the file's uncompressed size, against which the loading bar
// measures positions while the outermost file loads.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_FileInfo {
public:
    explicit Tavik_Chunk_FileInfo(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Version 0: the size. Version 1: the size and a word that is skipped. Other versions are refused.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
