// PHON: the level's sound emitters. Header word: the record count; header flag bit 0: each record is
// followed by a name, read and dropped. A record's size depends on the version (56 bytes for version
// 4, 80 for 5, 84 for 6, 108 for 7, 128 above 10, else 124); fields missing from older versions take
// fixed defaults.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;
class Tavik_Phonon;

class Tavik_Chunk_Phonons {
public:
    static constexpr uint32_t FLAG_NAMES = 0x1;
    static constexpr uint32_t MAX_RECORD_SIZE = 128;

    explicit Tavik_Chunk_Phonons(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    static uint32_t GetRecordSize(uint32_t uVersion);
    // Fills an emitter from one record of a version (its key is the store's business).
    static void ParseRecord(const uint8_t* pRecord, uint32_t uVersion, Tavik_Phonon& xPhonon);
    // The key a record asks for (999, an automatic key, before version 6).
    static uint32_t GetRecordKey(const uint8_t* pRecord, uint32_t uVersion);

    // A record whose key is taken, or for which the store has no room, is dropped. False only for a
    // count the chunk cannot hold or data that ends early; the emitters read before then stay.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
