// SMSG, the level's static-message chunk: the blocks of one message set. Its header carries the version
// word (low half the version 0 to 5; a non-zero high half pads the count table to 4 bytes), the flags
// (bit 0: records of version 4 and above carry 4 extra bytes) and the block count.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_StaticMessages {
public:
    static constexpr uint32_t kHighestVersion = 5;
    static constexpr uint32_t kSetCount = 2;

    explicit Tavik_Chunk_StaticMessages(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Fills the set the chunk names. False, changing nothing, for set 2 or above and for versions this
    // reader does not know. A chunk whose counts or records do not fit in it is refused as soon as that
    // is found, before anything is sized by them, and leaves its set empty.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
