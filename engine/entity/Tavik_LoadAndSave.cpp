#include "engine/entity/Tavik_LoadAndSave.h"

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Chunk_StaticMessages_InGame.h"
#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_MetaMusic_Ingame_State.h"
#include "engine/resource/Tavik_ProtoSaveBlock.h"

namespace {

constexpr uint32_t kEntityHeaderSize = 24;

}  // namespace

bool Tavik_LoadAndSave::SaveToBuffer(Tavik_ProtoSaveBlock& xBlock) {
    // Every step is checked: a chunk that does not fit makes the whole save fail, never a cut save that
    // claims to be good.
    if (!Project_AddHeader(xBlock)) {
        return false;
    }
    if (!SaveLevelEntities(xBlock)) {
        return false;
    }
    if (!Tavik_Chunk_MetaMusic_Ingame_State::Create(xBlock)) {
        return false;
    }
    if (!Project_SaveToBuffer(xBlock)) {
        return false;
    }
    return xBlock.AddTavikTerminator();
}

bool Tavik_LoadAndSave::LoadFromBuffer(Tavik_ProtoSaveBlock& xBlock, bool bReset) {
    if (!xBlock.HasMagic()) {
        return false;
    }
    if (bReset) {
        ResetLevelBeforeRestore();
        Project_ResetBeforeLoad();
    }

    const uint8_t* pData = xBlock.GetData();
    const uint32_t uUsed = static_cast<uint32_t>(xBlock.GetBytesUsed());
    uint32_t uOffset = Tavik_ProtoSaveBlock::MAGIC_SIZE;
    for (;;) {
        // The walk never leaves the bytes the save wrote, whatever a size field says.
        if (uUsed - uOffset < 4) {
            return false;
        }
        const uint32_t uID = Tavik_BigEndian::ReadU32(pData + uOffset);
        if (uID == 0) {
            return true;
        }
        Tavik_Chunk_Header xHeader;
        if (uUsed - uOffset < Tavik_Chunk_Header::COMMON_SIZE ||
            !xHeader.ReadFrom(pData + uOffset, Tavik_Chunk_Header::COMMON_SIZE)) {
            return false;
        }
        const uint32_t uSize = xHeader.GetSize();
        if (uSize < Tavik_Chunk_Header::COMMON_SIZE || uSize > uUsed - uOffset) {
            return false;
        }
        const uint8_t* pChunk = pData + uOffset;
        if (uID == TAVIK_CHUNK_ID("ENTI")) {
            if (uSize < kEntityHeaderSize || !xHeader.ReadFrom(pChunk, kEntityHeaderSize)) {
                return false;
            }
            RestoreEntityChunk(pChunk, uSize);
        } else if (uID == TAVIK_CHUNK_ID("MMUG")) {
            Tavik_Chunk_MetaMusic_Ingame_State::Process(xHeader, pChunk + Tavik_Chunk_Header::COMMON_SIZE,
                                                        uSize - Tavik_Chunk_Header::COMMON_SIZE);
        } else if (uID == TAVIK_CHUNK_ID("SMGM")) {
            RestoreStaticMessages(xHeader, pChunk + Tavik_Chunk_Header::COMMON_SIZE,
                                  uSize - Tavik_Chunk_Header::COMMON_SIZE);
        } else {
            Tavik_DataReader xChunk(pChunk, uSize);
            if (!Project_LoadFromBuffer(xHeader, xChunk)) {
                return false;
            }
            // The game must have read the chunk whole; anything else means it misread it.
            if (xChunk.IsInError() || xChunk.BytesLeft() != 0) {
                return false;
            }
        }
        uOffset += uSize;
    }
}

bool Tavik_LoadAndSave::LoadFromDisk(const char* pszName) {
    ResetLevelBeforeRestore();
    Project_ResetBeforeLoad();
    return LoadTavikFile(pszName);
}

// ---- The entity half ---------------------------------------------------------------------------------------

bool Tavik_LoadAndSave::SaveLevelEntities(Tavik_ProtoSaveBlock& xBlock) {
    if (!Tavik_Chunk_StaticMessages_InGame::Create(xBlock)) {
        return false;
    }
    // The walk holds the classified list, so that entities added or removed meanwhile are merged or
    // purged when it ends. Entities marked destroyed are waiting to be deleted: they are not saved.
    Tavik_Classified_List_Walk<Tavik_Entity_Server> xWalk(Tavik_Entity_Server::s_xList.GetClassified());
    while (Tavik_Entity_Server* const pxEntity = xWalk.Next()) {
        if (pxEntity->IsDestroyed()) {
            continue;
        }
        if (!Tavik_Chunk_Entity::Create(pxEntity, xBlock)) {
            return false;
        }
    }
    return true;
}

void Tavik_LoadAndSave::ResetLevelBeforeRestore() {
    Tavik_Entity_System::Reset();
    Tavik_StaticMessage_System::ResetDelayedMessages();
    // The marks and effects of the moment being left would otherwise stay in the restored level.
    Tavik_Decal_System::Reset();
    Tavik_PFX_System::ClearAllEffects();
    Tavik_Dynamics_System::Reset();
}

bool Tavik_LoadAndSave::RestoreEntityChunk(const uint8_t* pChunk, uint32_t uSize) {
    return Tavik_Chunk_Entity::Process(pChunk, uSize);
}

bool Tavik_LoadAndSave::RestoreStaticMessages(const Tavik_Chunk_Header& xHeader, const uint8_t* pData,
                                              uint32_t uSize) {
    return Tavik_Chunk_StaticMessages_InGame::Process(xHeader, pData, uSize);
}
