// mmxk: the game music's state in a checkpoint (version 0, not tested on reading). Never in level files.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_ProtoSaveBlock;

class KX_Chunk_MetaMusic_InGameState {
public:
    static constexpr uint32_t VERSION = 0;

    static bool Process(const Tavik_Chunk_Header& xHeader, const uint8_t* pData, uint32_t uSize);
    // Writes the chunk; false when it does not fit.
    static bool Create(Tavik_ProtoSaveBlock& xBlock);
};
