/*
 * Keeps the story game's checkpoint in a single memory block and reloads a level's entities either
 * from that block or from an entity file on disk. Requests are stored by QueueLoad and QueueSave
 * and carried out by Update, while Save and Load act at once. Initialise has to come first, since
 * without the block checkpoint saves and loads are skipped. Both kinds of load reset the players
 * and the fog volumes, hand over to the engine's loader, and on success go through ResetAfterLoad.
 */
#include "game/core/KX_LoadAndSave.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/entity/Tavik_LoadAndSave.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadEnvironment.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

// Owned by this class. It is null before Initialise, after Shutdown and when the allocation
// failed, so each use tests it; Save swaps in a new block, so a copy of this pointer goes stale at
// the next checkpoint.
Tavik_StaticSaveBlock* KX_LoadAndSave::s_pxCheckpointSaveBlock{};
KX_QUEUED_LOAD_TYPE KX_LoadAndSave::s_eQueuedLoad = KX_QUEUED_LOAD_NONE;
uint32_t KX_LoadAndSave::s_uQueuedSaves = 0;
bool KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
bool g_bDebugLevelSelectWasUsed = false;

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr const char* kEntityFileSuffix = "BE";

bool IsStoryGame() { return KX_Settings::s_eGameType == 0; }

// Empties a block: the engine file magic, then the terminator, so that it reads as an empty save.
void EmptyBlock(Tavik_StaticSaveBlock& block) {
    // Clear has to come first because the terminator is appended to what it leaves. The result is
    // kEmptyBlockSize (24) bytes long, which is how LoadCheckpoint tells that there is nothing to
    // restore.
    block.Clear(true);
    block.AddTavikTerminator();
}

// Projectiles that were flying when the checkpoint was taken are not part of the restored state; these
// kinds lie still (mines, stuck grenades, wrecks) and stay.
bool SurvivesCheckpointLoad(uint16_t classification) {
    switch (classification) {
        case 0x8014:
        case 0x802F:
        case 0x8044:
        case 0x804A:
        case 0x804B:
        case 0x804C:
        case 0x804D:
            return true;
        // A kind that is not listed is destroyed after a checkpoint load, so a new projectile that
        // rests in the world needs its own case here.
        default:
            return false;
    }
}

}  // namespace

void KX_LoadAndSave::Initialise() {
    delete s_pxCheckpointSaveBlock;
    s_pxCheckpointSaveBlock = new (std::nothrow) Tavik_StaticSaveBlock(kCheckpointBlockSize);
    if (s_pxCheckpointSaveBlock != nullptr) {
        EmptyBlock(*s_pxCheckpointSaveBlock);
    }
    s_eQueuedLoad = KX_QUEUED_LOAD_NONE;
    s_uQueuedSaves = 0;
}

void KX_LoadAndSave::Shutdown() {
    delete s_pxCheckpointSaveBlock;
    s_pxCheckpointSaveBlock = nullptr;
}

void KX_LoadAndSave::ClearSaveBlocks() {
    if (s_pxCheckpointSaveBlock != nullptr) {
        EmptyBlock(*s_pxCheckpointSaveBlock);
    }
}

bool KX_LoadAndSave::QueueLoad(KX_QUEUED_LOAD_TYPE type) {
    // The first request holds until Update has run it. A load asked for meanwhile, even from
    // within the running load, is refused and not kept.
    if (s_eQueuedLoad != KX_QUEUED_LOAD_NONE) {
        return false;
    }
    s_eQueuedLoad = type;
    return true;
}

bool KX_LoadAndSave::QueueSave(uint32_t mask) {
    // Requests merge into one Save call per update. Masks 1 and 13 together give 13, still a level
    // start, while 13 and 2 give 15, which is saved as an ordinary checkpoint.
    s_uQueuedSaves |= mask;
    return true;
}

bool KX_LoadAndSave::Save(uint32_t mask) {
    // The level-start mask 13 is 8 + 4 + 1, so it contains the checkpoint bit and writes the block
    // too. A mask without bit 0 writes nothing.
    if ((mask & kCheckpointSaveBit) != 0 && s_pxCheckpointSaveBlock != nullptr && IsStoryGame()) {
        // The new checkpoint is written into a block of its own and replaces the old one only when all
        // of it fitted: a save that runs out of room must not leave a cut checkpoint in place of a good one.
        Tavik_StaticSaveBlock* const candidate = new (std::nothrow) Tavik_StaticSaveBlock(kCheckpointBlockSize);
        if (candidate == nullptr || candidate->GetCapacity() != kCheckpointBlockSize) {
            KX_Connection::Log(kLogFlags, u"Checkpoint refused: no room for the save");
            delete candidate;
        } else {
            candidate->Clear(true);
            if (Tavik_LoadAndSave::SaveToBuffer(*candidate)) {
                delete s_pxCheckpointSaveBlock;
                s_pxCheckpointSaveBlock = candidate;
                s_bCheckPointIsLevelStart = false;
                KX_Connection::Log(kLogFlags, mask == kLevelStartSaveMask ? u"Level start saved (%d bytes)" : u"Checkpoint saved (%d bytes)",
                                   static_cast<int>(candidate->GetBytesUsed()));
            } else {
                KX_Connection::Log(kLogFlags, u"Checkpoint refused: it does not fit its block");
                delete candidate;
            }
        }
    }
    if (mask == kLevelStartSaveMask) {
        s_bCheckPointIsLevelStart = true;
    }
    return true;
}

bool KX_LoadAndSave::Load(KX_QUEUED_LOAD_TYPE type) {
    switch (type) {
        case KX_QUEUED_LOAD_CHECKPOINT:
            return LoadCheckpoint();
        case KX_QUEUED_LOAD_ENTITY_FILE:
            return LoadLevelEntFile();
        default:
            return false;
    }
}

bool KX_LoadAndSave::LoadCheckpoint() {
    Tavik_Rumble_System::StopAllRumbling();
    if (s_pxCheckpointSaveBlock == nullptr || !IsStoryGame() ||
        s_pxCheckpointSaveBlock->GetBytesUsed() <= kEmptyBlockSize) {
        return false;
    }
    KX_ClientActor_Player::ResetAllPlayers();
    KX_ClientEntity_DistanceFogVolume::ResetLevel();
    // A failure here comes after the players and fog volumes were reset, whereas the refusal above
    // leaves both as they were and has only stopped the rumble.
    if (!Tavik_LoadAndSave::LoadFromBuffer(*s_pxCheckpointSaveBlock, true)) {
        return false;
    }
    ResetAfterLoad();
    KX_Game_Core::Platform_PostCheckpointLoad();
    DestroyProjectilesInFlight();
    return true;
}

void KX_LoadAndSave::ResetAfterLoad() {
    Tavik_AI_Sound_System::Reset();
    KX_AI_System::PrePlayInitialise();
    KX_Conversation_System::Reset();
    Tavik_Network::ForceClientUpdateAtEndOfFrame();
}

void KX_LoadAndSave::DestroyProjectilesInFlight() {
    Tavik_Hashed_List_It<KX_ServerEntity_Projectile> iterator(KX_ServerEntity_Projectile::GetList(), false);
    for (; !iterator.Done(); iterator.Next(false)) {
        KX_ServerEntity_Projectile* const projectile = iterator.GetCurrent();
        if (projectile != nullptr && !projectile->IsDestroyed() &&
            !SurvivesCheckpointLoad(projectile->GetClassification())) {
            projectile->SetThisAndClientsAsDestroyed();
        }
    }
}

void KX_LoadAndSave::Update() {
    // The load runs before the saves, so a save queued in the same frame records the restored
    // state. Types without a case, such as KX_QUEUED_LOAD_MENU, are dropped when the queue is
    // cleared.
    switch (s_eQueuedLoad) {
        case KX_QUEUED_LOAD_CHECKPOINT:
            LoadCheckpoint();
            break;
        case KX_QUEUED_LOAD_ENTITY_FILE:
            LoadLevelEntFile();
            break;
        default:
            break;
    }
    s_eQueuedLoad = KX_QUEUED_LOAD_NONE;
    if (s_uQueuedSaves != 0) {
        Save(s_uQueuedSaves);
    }
    s_uQueuedSaves = 0;
}

void KX_LoadAndSave::GetLevelEntFileName(char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    const char* const levelPath = KX_LoadEnvironment::DefaultFileToLoad;
    if (KX_Menus::Platform_AllowDebugMenus() && g_bDebugLevelSelectWasUsed && levelPath != nullptr) {
        // With the path envs\level_09.wii the last dot is at index 13, the stem becomes
        // envs\level_09 and the name envs\level_09.entBE. A path without a dot gets the ending
        // appended whole.
        const char* const lastDot = std::strrchr(levelPath, '.');
        if (lastDot != nullptr) {
            // The path up to its last '.', then the entity file's extension.
            char stem[kEntityFileNameLength];
            uint32_t length = static_cast<uint32_t>(lastDot - levelPath);
            // A stem of 64 or more characters is cut to 63 to leave room for the terminator that
            // memcpy does not write.
            if (length >= sizeof stem) {
                length = sizeof stem - 1;
            }
            std::memcpy(stem, levelPath, length);
            stem[length] = '\0';
            Tavik_PrintfToBfr(buffer, "%s.ent%s", capacity, true, stem, kEntityFileSuffix);
        } else {
            Tavik_PrintfToBfr(buffer, "%s.ent%s", capacity, true, levelPath, kEntityFileSuffix);
        }
        return;
    }
    // Levels count from 0 but file names from 1: level 0 of the story game gives
    // envs\level_01.entBE.
    Tavik_PrintfToBfr(buffer, IsStoryGame() ? "envs\\level_%02u.ent%s" : "envs\\mp_%02u.ent%s", capacity, true,
                      KX_Settings::s_uLevel + 1, kEntityFileSuffix);
}

bool KX_LoadAndSave::LoadLevelEntFile() {
    char name[kEntityFileNameLength];
    GetLevelEntFileName(name, sizeof name);
    KX_ClientActor_Player::ResetAllPlayers();
    KX_ClientEntity_DistanceFogVolume::ResetLevel();
    if (!Tavik_LoadAndSave::LoadFromDisk(name)) {
        return false;
    }
    // Players are recreated before ResetAfterLoad, so the AI reset and the forced client update
    // run with them in place.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        RecreateServerPlayersIfNecessary();
    }
    ResetAfterLoad();
    return true;
}

void KX_LoadAndSave::RecreateServerPlayersIfNecessary() { KX_PlayerActors::RecreateServerPlayers(); }

void KX_LoadAndSave::SetDebugLevelSelectWasUsed(bool used) { g_bDebugLevelSelectWasUsed = used; }
