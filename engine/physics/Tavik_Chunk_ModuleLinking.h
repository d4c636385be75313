// MLIN, the links between modules: per module a count and that many module indices (the modules seen
// from it). Only version 1 carries links; a chunk for another number of modules than were loaded is
// read and has no effect.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ModuleLinking {
public:
    // Header word at byte 16: the module count.
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kVersionWithLinks = 1;

    explicit Tavik_Chunk_ModuleLinking(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False with no current environment, for counts beyond the chunk's bytes, a link to no loaded
    // module or a short chunk; a refused chunk leaves every module without links.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    Tavik_Chunk_Header m_xHeader;
};
