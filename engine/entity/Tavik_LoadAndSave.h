// The level quick save: writes the running level's dynamic state into a save block (the game's leading
// chunks, the scheduled static messages, the live server entities, the music state and the game's own
// chunks, then the terminator) and puts the level back from one. The game uses it for checkpoints and
// restarts.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Header;
class Tavik_DataReader;
class Tavik_ProtoSaveBlock;

class Tavik_LoadAndSave {
public:
    // Writes the quick save into the block (which the caller has cleared, magic included). True only
    // when every chunk and the terminator fitted; false as soon as one did not, or when a game hook
    // failed. A block that got false holds no usable save.
    static bool SaveToBuffer(Tavik_ProtoSaveBlock& xBlock);

    // Puts the level back from a block. False at once for a block without the magic (nothing is reset).
    // With bReset the level's entities, static messages, decals, effects and dynamics are reset first.
    // Then the chunks are walked from byte 8 to the terminator (true). A chunk the game does not take,
    // a chunk whose size is below 16 or reaches past the block's used bytes, or a block that ends
    // without a terminator stops the walk with false; everything before it has been restored.
    static bool LoadFromBuffer(Tavik_ProtoSaveBlock& xBlock, bool bReset);

    // Resets as LoadFromBuffer does with bReset, then loads the named resource file.
    static bool LoadFromDisk(const char* pszName);

    // ---- Game hooks (defined by the game) ---------------------------------------------------------------
    // The game's leading chunks; false when they could not be written.
    static bool Project_AddHeader(Tavik_ProtoSaveBlock& xBlock);
    // The game's chunks after the engine's; false stops the save.
    static bool Project_SaveToBuffer(Tavik_ProtoSaveBlock& xBlock);
    // A chunk the engine does not know: the header holds its 16 common bytes and the reader exactly the
    // chunk's bytes (its size checked against the block), from its id on. The game reads the chunk to its
    // end and returns true; false when it does not know the chunk. A chunk not read to its end, or read
    // past it, stops the walk.
    static bool Project_LoadFromBuffer(const Tavik_Chunk_Header& xHeader, Tavik_DataReader& xChunk);
    static void Project_ResetBeforeLoad();

    // ---- The entity half ----------------------------------------------------------------------------------
    // Written with the level's entity framework: the scheduled static messages (one SMGM chunk) and one
    // ENTI chunk per live server entity in classification order (destroyed ones left out).
    static bool SaveLevelEntities(Tavik_ProtoSaveBlock& xBlock);
    // The resets before a restore, in their order: entities, delayed static messages, decals, particle
    // effects, dynamics.
    static void ResetLevelBeforeRestore();
    // A whole ENTI chunk (its 24-byte header included), and an SMGM chunk's data (behind 16 bytes).
    static bool RestoreEntityChunk(const uint8_t* pChunk, uint32_t uSize);
    static bool RestoreStaticMessages(const Tavik_Chunk_Header& xHeader, const uint8_t* pData, uint32_t uSize);
};
