#include "game/core/KX_ChunkParser.h"

#include "engine/resource/Tavik_Chunk_File_Stream.h"
#include "game/ai/KX_AI_ChunkReaders.h"
#include "game/core/KX_Core_ChunkReaders.h"
#include "game/hud/KX_HUD_ChunkReaders.h"
#include "game/vehicles/KX_Vehicle_ChunkReaders.h"

namespace {

// Room for every game tag with a margin; the table is fixed so registering never allocates.
constexpr uint32_t kMaxGameTags = 16;

KX_GameChunkTag s_axGameTags[kMaxGameTags];
uint32_t s_uNumGameTags = 0;
bool s_bComponentsRegistered = false;

// The components that own game chunks register their lists the first time the parser is asked, so a
// level loads the same whichever of the owning systems have started.
void RegisterComponents() {
    if (s_bComponentsRegistered) {
        return;
    }
    s_bComponentsRegistered = true;
    KX_Core_ChunkReaders::Register();
    KX_AI_ChunkReaders::Register();
    KX_Vehicle_ChunkReaders::Register();
    KX_HUD_ChunkReaders::Register();
}

KX_GameChunkTag* FindEntry(uint32_t uID) {
    for (uint32_t i = 0; i < s_uNumGameTags; ++i) {
        if (s_axGameTags[i].uID == uID) {
            return &s_axGameTags[i];
        }
    }
    return nullptr;
}

}  // namespace

bool KX_ChunkParser_RegisterTags(const KX_GameChunkTag* pxTags, uint32_t uCount) {
    // Components register on the parser's first use; a registration made before that must not be
    // overwritten by it afterwards.
    RegisterComponents();
    if (pxTags == nullptr) {
        return uCount == 0;
    }
    for (uint32_t i = 0; i < uCount; ++i) {
        KX_GameChunkTag* pxEntry = FindEntry(pxTags[i].uID);
        if (pxEntry == nullptr) {
            if (s_uNumGameTags == kMaxGameTags) {
                return false;
            }
            pxEntry = &s_axGameTags[s_uNumGameTags++];
        }
        *pxEntry = pxTags[i];
    }
    return true;
}

const KX_GameChunkTag* KX_ChunkParser_FindTag(uint32_t uID) {
    RegisterComponents();
    return FindEntry(uID);
}

bool KX_ChunkParser(Tavik_Chunk_Header* pxHeader, Tavik_Chunk_File_Stream* pxStream) {
    if (pxHeader == nullptr || pxStream == nullptr) {
        return false;
    }
    const KX_GameChunkTag* const pxTag = KX_ChunkParser_FindTag(pxHeader->GetID());
    if (pxTag == nullptr) {
        return false;
    }
    // A reader's refusal costs only its own chunk: the loader skips to the chunk's end.
    if (pxStream->ReadChunk_GetNextHeader(*pxHeader, pxTag->uHeaderSize) && pxTag->pfnReader != nullptr) {
        pxTag->pfnReader(*pxHeader, *pxStream);
    }
    return true;
}
