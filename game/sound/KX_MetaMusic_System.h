// The game's adaptive music: which zone's music plays and how far it has got.
// Not built yet: a shell with its real name; its saved state is empty and reading it back does nothing.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

class KX_MetaMusic_System {
public:
    static uint32_t GetChunkBufferSize();
    // Writes the state (GetChunkBufferSize bytes) at the pointer.
    static void FillInChunkBuffer(uint8_t* buffer);
    static void InitialiseFromChunkBuffer(Tavik_Chunk_Stream& cursor);
};
