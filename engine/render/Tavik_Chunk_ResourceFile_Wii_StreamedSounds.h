// The streamed-sound table of a resource file (console resource 5 of RSCF): a word that is not used, a
// count, then per entry a sound id, the byte offset of the sound's embedded file inside this resource
// file and its size. The open file is registered as a streamed-sound file and each entry recorded in it.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ResourceFile_Wii_StreamedSounds {
public:
    static constexpr uint32_t ENTRY_SIZE = 12;

    explicit Tavik_Chunk_ResourceFile_Wii_StreamedSounds(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for a count of 0 or less (nothing registered), a count the chunk cannot hold, a stream with
    // no open file, or a full streamed-sound registry.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
