// SHAP, one shape: its id (a name hash), then the payload the shape registry builds it from.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Shape {
public:
    explicit Tavik_Chunk_Shape(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Takes the chunk's body into an aligned scratch block and hands the payload, through a read-only
    // memory stream, to the registry. True when a shape was made.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
