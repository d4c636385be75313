// HCAN: a clip of compressed key frames (versions 0 to 5; later versions are not read).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Hierarchy_CompressedAnim {
public:
    static constexpr uint32_t FLAG_REFERENCE_LENGTHS = 1u << 0;
    static constexpr uint32_t FLAG_ADDITIVE = 1u << 1;
    static constexpr uint32_t FLAG_BOUNDING_BOX = 1u << 3;
    static constexpr uint32_t FLAG_MOVEMENT_TRACK = 1u << 4;
    static constexpr uint32_t FLAG_SHORT_TRACK_HEADERS = 1u << 5;
    static constexpr uint32_t MAX_VERSION = 5;
    // The version from which orientation words use the current encoding.
    static constexpr uint32_t CURRENT_ENCODING_VERSION = 5;

    explicit Tavik_Chunk_Hierarchy_CompressedAnim(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    // False when the chunk is malformed (the clip then stays registered, empty). A clip whose name is
    // taken is skipped and counts as processed: the first clip of a name wins.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
