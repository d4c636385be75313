// HANM: a clip of plain key frames (versions 0 to 12; later versions are read as 12).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Hierarchy_Anim {
public:
    static constexpr uint32_t FLAG_REFERENCE_LENGTHS = 1u << 0;
    static constexpr uint32_t FLAG_ADDITIVE = 1u << 1;
    static constexpr uint32_t FLAG_BOUNDING_BOX = 1u << 3;
    static constexpr uint32_t FLAG_MOVEMENT_TRACK = 1u << 4;
    static constexpr uint32_t FLAG_BONE_NAMES = 1u << 6;   // per-bone words and names without meaning here
    static constexpr uint32_t FLAG_BONE_BLOCK_16 = 1u << 7;  // per-bone block without meaning here
    static constexpr uint32_t MAX_VERSION = 12;
    // Before version 6 the name is held in a fixed field of this many bytes.
    static constexpr uint32_t OLD_NAME_FIELD = 256;

    explicit Tavik_Chunk_Hierarchy_Anim(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    // False when the chunk is malformed (the clip then stays registered, empty). A clip whose name is
    // taken is skipped and counts as processed: the first clip of a name wins.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
