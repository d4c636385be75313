// LBAB, the level's box trees: the tree over all modules with its conversion array (leaf → module),
// then per loaded module a flag and, when it is set, the tree over that module's polygons.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_EnvironmentLBAABBTrees {
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kVersion = 0;

    explicit Tavik_Chunk_EnvironmentLBAABBTrees(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for another version, with no current environment or modules, for a tree or conversion entry
    // that does not fit the chunk, a conversion entry naming no module, or a polygon tree with more
    // leaves than its module has polygons (or over a module without geometry). A refused chunk leaves
    // no trees.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    Tavik_Chunk_Header m_xHeader;
};
