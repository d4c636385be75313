/*
 * Keeps a fixed store of 500 material records and turns ids, or a file's own numbers, into those
 * records. The handle list picks a free slot, and a parallel array of load groups marks it as
 * used, 0 meaning unused. Initialise has to run before materials can be created, since it
 * allocates the store and registers the readers for the MTRL and MTNM chunks. For each conversion,
 * NewConversionList sizes the list first, CreateMaterial fills it and ConvertIndex reads it.
 * Lookups by id pass through GetMaterial, so its null result decides what the texture, animation
 * state and collision queries answer.
 */
#include "engine/render/Tavik_Material_System.h"

#include <new>

#include "engine/core/Tavik_Handle_List.h"
#include "engine/render/Tavik_Chunk_Material.h"
#include "engine/render/Tavik_Chunk_MaterialNames.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_Material* Tavik_Material_System::s_pxMaterials = nullptr;
Tavik_Handle_List* Tavik_Material_System::s_pxHandleList = nullptr;
int32_t* Tavik_Material_System::s_piLoadGroups = nullptr;
int32_t* Tavik_Material_System::s_piConversionArray = nullptr;
int32_t Tavik_Material_System::s_iConversionArraySize = 0;

namespace {

// Pointer and size are cleared together, so CreateMaterial and ConvertIndex cannot index a list
// that is gone.
void FreeConversionArray() {
    Tavik_Free(Tavik_Material_System::s_piConversionArray);
    Tavik_Material_System::s_piConversionArray = nullptr;
    Tavik_Material_System::s_iConversionArraySize = 0;
}

// The slot of an id, or -1 when the id is outside the store.
int32_t SlotOfID(int32_t iID) {
    // Id 1003 gives slot 3. Id -1 gives -1001 and id 1500 gives 500; both lie outside the store
    // and come back as -1.
    const int32_t iSlot = iID - Tavik_Material_System::FIRST_ID;
    return iSlot >= 0 && iSlot < Tavik_Material_System::MAX_MATERIALS ? iSlot : -1;
}

}  // namespace

void Tavik_Material_System::Initialise() {
    // Releases what an earlier Initialise allocated, so a second call starts fresh instead of
    // leaking the old store.
    Shutdown();
    // The records stay unfilled here. GetMaterial hides a slot until its load group is nonzero,
    // and CreateMaterial fills the record when it takes the slot.
    s_pxMaterials = static_cast<Tavik_Material*>(Tavik_Malloc(sizeof(Tavik_Material) * MAX_MATERIALS));
    // A failed allocation is not reported. CreateMaterial then returns -1, and GetMaterial finds
    // no used slot.
    s_pxHandleList = new (std::nothrow) Tavik_Handle_List(MAX_MATERIALS);
    s_piLoadGroups = static_cast<int32_t*>(Tavik_Malloc(sizeof(int32_t) * MAX_MATERIALS));
    if (s_piLoadGroups != nullptr) {
        for (int32_t iSlot = 0; iSlot < MAX_MATERIALS; ++iSlot) {
            s_piLoadGroups[iSlot] = 0;
        }
    }
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("MTRL"), &Tavik_RunChunkReader<Tavik_Chunk_Material>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("MTNM"), &Tavik_RunChunkReader<Tavik_Chunk_MaterialNames>);
}

void Tavik_Material_System::Shutdown() {
    Tavik_Free(s_pxMaterials);
    s_pxMaterials = nullptr;
    delete s_pxHandleList;
    s_pxHandleList = nullptr;
    Tavik_Free(s_piLoadGroups);
    s_piLoadGroups = nullptr;
    FreeConversionArray();
}

void Tavik_Material_System::Reset() {
    // Every material goes, the permanent group's included: a fresh list hands slots out from 0 again.
    if (s_pxHandleList != nullptr) {
        delete s_pxHandleList;
        s_pxHandleList = new (std::nothrow) Tavik_Handle_List(MAX_MATERIALS);
    }
    // Zeroed groups are what make old ids dead: GetMaterial returns null for them until their slot
    // is taken again. An id kept across a Reset can then name a different material.
    if (s_piLoadGroups != nullptr) {
        for (int32_t iSlot = 0; iSlot < MAX_MATERIALS; ++iSlot) {
            s_piLoadGroups[iSlot] = 0;
        }
    }
    FreeConversionArray();
}

int32_t Tavik_Material_System::CreateMaterial(int32_t iFileIndex) {
    int32_t iID = -1;
    if (s_pxMaterials != nullptr && s_pxHandleList != nullptr && s_piLoadGroups != nullptr) {
        const int32_t iSlot = s_pxHandleList->GetHandle();
        if (iSlot >= 0 && iSlot < MAX_MATERIALS) {
            // Reset groups start at 1, so a used slot never reads as unused.
            const uint32_t uGroup = Tavik_Texture_Management::s_uCurResetGroup;
            s_piLoadGroups[iSlot] = uGroup == 0 ? 1 : static_cast<int32_t>(uGroup);
            Tavik_Material& xMaterial = s_pxMaterials[iSlot];
            // A slot may still hold an earlier material's values, so each field is set again
            // before the id is handed out.
            for (int32_t& iTexture : xMaterial.m_aiTextureIDs) {
                iTexture = -1;
            }
            xMaterial.m_uFlags = 0;
            xMaterial.m_uSurface = 0;
            xMaterial.m_uTextureAnimationHash = 0;
            xMaterial.m_uSpecularColour = 0xFFFFFFFFu;
            iID = FIRST_ID + iSlot;
        }
    }
    // The file number comes from the file: it is entered only when it lies inside the list.
    if (s_piConversionArray != nullptr && iFileIndex >= 0 && iFileIndex < s_iConversionArraySize) {
        // A material in slot 12 created for file number 3 puts 1012 in entry 3. When no slot was
        // available the entry becomes -1, and a repeated file number overwrites the earlier entry.
        s_piConversionArray[iFileIndex] = iID;
    }
    return iID;
}

Tavik_Material* Tavik_Material_System::GetMaterial(int32_t iID) {
    const int32_t iSlot = SlotOfID(iID);
    if (iSlot < 0 || s_pxMaterials == nullptr || s_piLoadGroups == nullptr || s_piLoadGroups[iSlot] == 0) {
        return nullptr;
    }
    return &s_pxMaterials[iSlot];
}

int32_t Tavik_Material_System::GetTextureID(int32_t iID, int32_t iLayer) {
    const Tavik_Material* pxMaterial = GetMaterial(iID);
    // Only the first two of the six texture entries can be reached here; a layer of 2 or more
    // answers -1, just as a missing material does.
    if (pxMaterial == nullptr || iLayer < 0 || iLayer > 1) {
        return -1;
    }
    return pxMaterial->m_aiTextureIDs[iLayer];
}

void Tavik_Material_System::NewConversionList(int32_t iCount) {
    // The previous list goes first, even when the new count is 0 or less; ConvertIndex then
    // answers -1 for every number.
    FreeConversionArray();
    if (iCount <= 0) {
        return;
    }
    s_piConversionArray = static_cast<int32_t*>(Tavik_Malloc(sizeof(int32_t) * static_cast<size_t>(iCount)));
    if (s_piConversionArray == nullptr) {
        return;
    }
    // Entries a loader never fills read as no material rather than as whatever the heap held.
    for (int32_t iIndex = 0; iIndex < iCount; ++iIndex) {
        s_piConversionArray[iIndex] = -1;
    }
    // Set last, so a failed allocation leaves the size at 0.
    s_iConversionArraySize = iCount;
}

int32_t Tavik_Material_System::ConvertIndex(int32_t iFileIndex) {
    if (iFileIndex < 0 || iFileIndex >= s_iConversionArraySize || s_piConversionArray == nullptr) {
        return -1;
    }
    return s_piConversionArray[iFileIndex];
}

bool Tavik_Material_System::GetTextureAnimationState(int32_t iID, const Tavik_TextureAnimationController* pxController,
                                                     Tavik_TextureAnimationOutput* pxOutput) {
    const Tavik_Material* const pxMaterial = GetMaterial(iID);
    // Hash 0 means not animated, so the handler is not asked and the output is left as the caller
    // had it.
    if (pxMaterial == nullptr || pxMaterial->m_uTextureAnimationHash == 0) {
        return false;
    }
    const uint32_t uHash = pxMaterial->m_uTextureAnimationHash;
    return Tavik_TextureAnimation_System::s_xHandler.GetAnimationState(uHash, pxController, pxOutput);
}

uint32_t Tavik_Material_System::GetAnimatedMaterialFlags(const Tavik_Material* pxMaterial) {
    if (pxMaterial == nullptr) {
        return 0;
    }
    // Surfaces follow the animation's own controller; a material whose animation is gone keeps its flags.
    return Tavik_TextureAnimation_System::s_xHandler.GetMaterialFlags(pxMaterial->m_uTextureAnimationHash, nullptr,
                                                                      pxMaterial->m_uFlags);
}

uint16_t Tavik_Material_System::GetCollisionPolyFlags(int32_t iID) {
    const Tavik_Material* pxMaterial = GetMaterial(iID);
    if (pxMaterial == nullptr) {
        return 0;
    }
    const uint32_t uFlags =
        pxMaterial->m_uTextureAnimationHash != 0 ? GetAnimatedMaterialFlags(pxMaterial) : pxMaterial->m_uFlags;
    // The three material bits are not evenly spaced, so each is mapped by its own test. Flags
    // 0x00280000 hold FLAG_COLLISION_2 and FLAG_COLLISION_4 and give 0x6.
    uint16_t uPolyFlags = 0;
    if ((uFlags & FLAG_COLLISION_2) != 0) {
        uPolyFlags |= 0x2;
    }
    if ((uFlags & FLAG_COLLISION_4) != 0) {
        uPolyFlags |= 0x4;
    }
    if ((uFlags & FLAG_COLLISION_8) != 0) {
        uPolyFlags |= 0x8;
    }
    return uPolyFlags;
}
