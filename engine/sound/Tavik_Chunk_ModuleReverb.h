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

    // False with no current environment, for a count beyond the chunk's bytes or when memory runs out.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    Tavik_Chunk_Header m_xHeader;
};
