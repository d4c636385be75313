// RSFL, a list of the resource files a level was built from: nothing in it is used.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ResourceFileList {
public:
    explicit Tavik_Chunk_ResourceFileList(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Reads nothing; the loader skips the whole body. True.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
