// Game statistics: what each player does during a level. The counters live in the players' score-table
// records (KX_PlayerInfo), so the level-end screens and the multiplayer scores read the same numbers;
// this class keeps the level's time, its salvage total and the switch that says whether events count.
// The first player's statistics travel in checkpoints as the "stsg" chunk.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_ProtoSaveBlock;

class KX_GameStats {
public:
    // The statistics block: a version word and fifteen words (version 11), fourteen for version 10.
    static constexpr uint32_t kBlockVersion = 11;
    static constexpr uint32_t kOldBlockVersion = 10;
    static constexpr uint32_t kBlockSize = 64;
    static constexpr uint32_t kOldBlockSize = 60;
    // The chunk as written into a checkpoint: the 16-byte header and the block.
    static constexpr uint32_t kChunkSize = 80;

    // Time taken 0.0 and total salvage 0 (Initialise and Reset); Shutdown does nothing.
    static void Initialise();
    static void Reset();
    static void Shutdown();
    // While logging, adds the frame's game time step to the time taken.
    static void Update();

    static bool IsLogging() { return s_bLoggingStats; }
    static void StartLogging() { s_bLoggingStats = true; }
    static void StopLogging() { s_bLoggingStats = false; }

    // Every Register operation finds the player's record through the score table and does nothing while
    // logging is off or when the table does not know the player.
    // `weapon4` is set by dying entities whose killing damage carried weapon id 4.
    static void RegisterKill(uint32_t killer, uint32_t victim, bool weapon4);
    static void RegisterDamage(uint32_t attacker, uint32_t victim, float amount);
    static void RegisterDamageTaken(uint32_t player, float amount);
    static void RegisterShotFired(uint32_t player, bool hit);
    static void RegisterMineLaid(uint32_t player);
    static void RegisterGrenadeThrow(uint32_t player);
    static void RegisterHeadshot(uint32_t player);
    static void RegisterTankshot(uint32_t player);
    // Counts only while the table holds exactly one player (the story game's).
    static void RegisterSalvageCollected(uint32_t amount);
    // Salvage piles add what they hold when created, whether or not logging is on.
    static void RegisterSalvageInLevel(uint32_t amount);
    static void RegisterKillMove(uint32_t killer, uint32_t victim);

    // The points a victim is worth: a live server actor's score value, otherwise by the classification
    // of a live hittable object, otherwise -1.0.
    static float GetVictimScoreValue(uint32_t victim);

    // Writes the block from the first player of the score table (the version word and zeros without one).
    static bool FillInChunkBuffer(Tavik_DataWriter& writer);
    // Reads a block of version 10 or 11; any other version changes nothing. False for such a version or
    // for data too short for its version.
    static bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);
    static bool InitialiseFromChunkBuffer(const uint8_t* data, uint32_t size);
    // Writes the "stsg" chunk (version 0, 80 bytes) into a checkpoint; false when it does not fit.
    static bool CreateChunk(Tavik_ProtoSaveBlock& block);

    // A time taken read from outside (a save's or level file's block, the server's lobby status): one that
    // is no number of seconds, below zero or beyond kLongestTimeTaken counts from zero, so that the HUD's
    // clock and the debrief can always turn it into whole minutes and seconds.
    static constexpr float kLongestTimeTaken = 1.0e8f;
    static void SetTimeTakenFromOutside(float seconds);

    // The time taken as "hh:mm:ss" (at most 99:59:59). False when it does not fit.
    static bool Debug_ShowStats(char* text, uint32_t capacity);

    static bool s_bLoggingStats;
    static float s_fTimeTaken;
    static uint32_t s_uTotalSalvage;
};
