// Game statistics: shots, hits, kills and times of the level being played, and their log.
// Not built yet beyond its saved block: the 64-byte statistics block (a version word and 60 bytes) is
// kept so that level files and checkpoints carry it; counting comes later.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ProtoSaveBlock;

class KX_GameStats {
public:
    static constexpr uint32_t kBlockSize = 64;

    static void Initialise();
    static void Update();
    static void StartLogging();
    static void Reset();
    static void Shutdown();
    static bool IsLogging();
    static void StopLog();

    // Takes the block from chunk data; false (block unchanged) when fewer than 64 bytes are given.
    static bool InitialiseFromChunkBuffer(const uint8_t* data, uint32_t size);
    // Writes the "stsg" chunk (version 0, 80 bytes) into a save block; false when it does not fit.
    static bool CreateChunk(Tavik_ProtoSaveBlock& block);

    static uint8_t s_aucBlock[kBlockSize];
    static bool s_bLogging;
};
