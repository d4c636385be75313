// SMGM, the queue of delayed static messages in a level quick save (version 1, flags 0): a signed
// record count, then per record the block number, the message index, the remaining delay and the
// source GUID. Written only while the queue holds a record.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;
class Tavik_ProtoSaveBlock;

class Tavik_Chunk_StaticMessages_InGame {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t kRecordBytes = 12;

    // Writes the chunk into the block. True when it fitted (or nothing was to be written).
    static bool Create(Tavik_ProtoSaveBlock& xBlock);
    static bool Create(Tavik_Chunk_Stream& xStream);
    // Reads the queue back from the chunk's data (uSize bytes behind its 16-byte header). Versions 0
    // and 1 only. The records become the waiting records, at most as many as the queue has room for;
    // a count that is negative or larger than the data holds is refused, changing nothing.
    static bool Process(const Tavik_Chunk_Header& xHeader, const uint8_t* pData, uint32_t uSize);
};
