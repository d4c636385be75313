// LVIS, light visibilities: the engine keeps none of it, so the reader declines the chunk and the
// loader skips it whole.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_LightVisibilities {
public:
    static constexpr uint32_t kHeaderSize = 20;

    explicit Tavik_Chunk_LightVisibilities(const Tavik_Chunk_Header& /*xHeader*/) {}

    // Reads nothing; always false.
    bool Process(Tavik_Chunk_Stream& xStream) const;
};
