// MRVB, the reverb type of every module (one word each, -1 for the default) and the default type,
// applied to the modules only when the chunk describes exactly the modules that were loaded.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ModuleReverb {
public:
    // Header words at byte 16: the module count; at byte 20: the default reverb type.
    static constexpr uint32_t kHeaderSize = 24;

    explicit Tavik_Chunk_ModuleReverb(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for a count beyond the chunk's bytes or when memory runs out. Needs no current environment:
    // with no modules loaded only the default type is kept.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    bool ReadTypes(Tavik_Chunk_Stream& xStream) const;

    Tavik_Chunk_Header m_xHeader;
};
