// MMUS: the level's adaptive music tracks. Header word: the track count; header flag bit 0: the music
// handler's own data (the zones) follows the tracks. Per track: name, id, idle time limit, tempo and
// beats per bar of state 4 (those of states 7 and 10 from version 4, else copies), volume (from 1),
// flags (from 3), default state (from 5), thirteen state entries (before version 2 only eleven are
// stored: entries 2 and 3 copy entry 1), then the files, each a name and a volume (from version 1).
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;
class Tavik_MetaMusic;

class Tavik_Chunk_MetaMusic {
public:
    static constexpr uint32_t FLAG_HANDLER_TAIL = 0x1;
    static constexpr uint32_t FIRST_VERSION_WITH_TAIL = 6;
    static constexpr uint32_t STATE_ENTRY_SIZE = 16;
    // The least a track of any version takes: a name, id, three floats, eleven entries and a file count.
    static constexpr uint32_t MIN_TRACK_SIZE = 4 + 4 + 12 + 11 * STATE_ENTRY_SIZE + 4;

    explicit Tavik_Chunk_MetaMusic(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Refused while tracks are held. The tracks are read whole before they are stored: a malformed
    // chunk (a count the chunk cannot hold, short data, a negative file count, a state entry whose files
    // lie outside its track's files) returns false with no track stored. With flag bit 0 the handler's
    // tail reader reads on (from version 6); without one, or before version 6, the chunk fails after
    // its tracks are stored.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    bool ReadTrack(Tavik_Chunk_Stream& xStream, Tavik_MetaMusic& xTrack) const;

    const Tavik_Chunk_Header& m_xHeader;
};
