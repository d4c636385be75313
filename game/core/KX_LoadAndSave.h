// The story game's checkpoint and the level's entity-file reload. The checkpoint is one save block in
// memory that the engine's quick save fills with every entity's state and the game's own chunks; saves
// and loads are queued so that they run at a fixed point of the frame. Nothing here touches flash
// memory, and a multiplayer game never saves or loads a checkpoint.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_StaticSaveBlock;

enum KX_QUEUED_LOAD_TYPE : int32_t {
    KX_QUEUED_LOAD_NONE = 0,
    KX_QUEUED_LOAD_CHECKPOINT = 1,
    KX_QUEUED_LOAD_ENTITY_FILE = 3,
    KX_QUEUED_LOAD_MENU = 4,  // queued by the menus; the update does not act on it
};

class KX_LoadAndSave {
public:
    static constexpr int32_t kCheckpointBlockSize = 0x40000;
    static constexpr uint32_t kCheckpointSaveBit = 1u;
    // The save taken when a level starts.
    static constexpr uint32_t kLevelStartSaveMask = 13u;
    // A block holding nothing but the file magic and the terminator.
    static constexpr int32_t kEmptyBlockSize = 24;
    static constexpr uint32_t kEntityFileNameLength = 64;

    static constexpr KX_QUEUED_LOAD_TYPE QUEUED_LOAD_CHECKPOINT = KX_QUEUED_LOAD_CHECKPOINT;
    static constexpr KX_QUEUED_LOAD_TYPE QUEUED_LOAD_ENTITY_FILE = KX_QUEUED_LOAD_ENTITY_FILE;

    static void Initialise();
    static void Shutdown();
    static void ClearSaveBlocks();
    static bool QueueLoad(KX_QUEUED_LOAD_TYPE type);
    static bool QueueSave(uint32_t mask);
    static bool Save(uint32_t mask);
    static bool Load(KX_QUEUED_LOAD_TYPE type);
    static void Update();
    static bool LoadLevelEntFile();
    static void RecreateServerPlayersIfNecessary();
    static void SetDebugLevelSelectWasUsed(bool used);

    // The entity file's name for the current level (at most 64 bytes with its terminator).
    static void GetLevelEntFileName(char* buffer, uint32_t capacity);
    // After a checkpoint load: destroys the projectiles in flight, keeping the kinds that lie still.
    static void DestroyProjectilesInFlight();

    static Tavik_StaticSaveBlock* s_pxCheckpointSaveBlock;
    static KX_QUEUED_LOAD_TYPE s_eQueuedLoad;
    static uint32_t s_uQueuedSaves;
    static bool s_bCheckPointIsLevelStart;

private:
    static bool LoadCheckpoint();
    static void ResetAfterLoad();
};

extern bool g_bDebugLevelSelectWasUsed;
