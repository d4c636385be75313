// SBSN: the level's background ambience. Header words: the volume count, the system flags (from
// version 3) and the default volume. Body: the default file name, the default mixer word (from version
// 4), one record per volume (a skipped word in version 0; volume; inner and outer box; orientation from
// version 2; mixer from version 4; file name), then the volume tree: its root box and count - 1 nodes
// in the tree's in-memory form (12 bytes each).
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_StreamingBackgroundSound {
public:
    // Volume, two boxes and the shortest name.
    static constexpr uint32_t MIN_RECORD_SIZE = 56;
    static constexpr uint32_t ROOT_BOX_SIZE = 24;

    explicit Tavik_Chunk_StreamingBackgroundSound(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Only the first chunk with volumes counts: while volumes are held a chunk is refused. The chunk is
    // read whole before the store changes; a negative count, a count the chunk cannot hold or the tree
    // cannot cover, short data or a tree that fails its checks returns false with the store as it was.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
