// MMUG, the music system's running state in a level quick save (version 0, flags 0).
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_ProtoSaveBlock;

class Tavik_Chunk_MetaMusic_Ingame_State {
public:
    static constexpr uint32_t VERSION = 0;

    // Writes the chunk into the block; false when it does not fit.
    static bool Create(Tavik_ProtoSaveBlock& xBlock);
    // Hands the chunk's data (uSize bytes behind the 16-byte header) to the music system.
    static bool Process(const Tavik_Chunk_Header& xHeader, const uint8_t* pData, uint32_t uSize);
};
