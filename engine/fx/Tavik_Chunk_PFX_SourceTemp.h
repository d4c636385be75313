// FXST: a source template (how one emitter emits). Header word: the name hash it is registered under; the body holds the stored name (read
// and dropped) and the template's fields by chunk version. A template that does not fit its chunk is
// not registered; a hash registered before keeps its first template.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_PFX_SourceTemp {
public:
    explicit Tavik_Chunk_PFX_SourceTemp(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False when the body is malformed (nothing is registered then); true when it was read, whether or
    // not its hash was free.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
