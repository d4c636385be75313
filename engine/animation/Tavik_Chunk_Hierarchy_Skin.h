// HSKN: a skin's skeleton (parents, rest frames), optional collision sections, collision box or mesh
// and mirror table. The skin is built whole and only then entered in the skin registry, so a refused
// chunk leaves nothing behind.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Hierarchy_Skin {
public:
    static constexpr uint32_t FLAG_SECTIONS = 1u << 0;
    static constexpr uint32_t FLAG_COLLISION_BOX = 1u << 1;
    static constexpr uint32_t FLAG_COLLISION_MESH = 1u << 2;
    static constexpr uint32_t FLAG_BONE_BLOCK_28 = 1u << 4;  // per-bone block without meaning here
    static constexpr uint32_t FLAG_BONE_BLOCK_4 = 1u << 5;   // per-bone block without meaning here
    static constexpr uint32_t SMOOTH_SKIN_RECORD_SIZE = 72;

    explicit Tavik_Chunk_Hierarchy_Skin(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    // False when the chunk is malformed or a skin of its name is loaded already (the first one wins).
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
