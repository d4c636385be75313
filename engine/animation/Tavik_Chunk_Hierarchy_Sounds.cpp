/*
 * Loads a table of sounds for either a skin or a clip, chosen by a header flag. Process finds the
 * target, checks the size, reads the entries into an array and sorts them by sound number before
 * handing them over. A skin takes over that array, whereas a clip allocates its own and receives
 * copies. The target must be loaded beforehand and must not have sounds yet; it gets entries only
 * when all have been read.
 */
#include "engine/animation/Tavik_Chunk_Hierarchy_Sounds.h"

#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Chunk_HierarchyRead.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Smallest size of one entry, used to test the count before allocating. The sizes add up by
// version: 8, 12, 20, 24 and 28 bytes for versions 0 to 4. It must change together with ReadEntry.
uint32_t GetEntrySize(int32_t iVersion) {
    uint32_t uBytes = 4 + 4;  // sound number and at least an empty name
    if (iVersion >= 1) uBytes += 4;
    if (iVersion >= 2) uBytes += 8;
    if (iVersion >= 3) uBytes += 4;
    if (iVersion >= 4) uBytes += 4;
    return uBytes;
}

bool ReadEntry(Tavik_Chunk_Stream& xStream, int32_t iVersion, Tavik_Hierarchy_Sound& xSound) {
    // Fields that an older version does not store keep the defaults set here.
    xSound = Tavik_Hierarchy_Sound();
    if (!Tavik_ReadChunkS32(xStream, xSound.m_iSoundNumber)) {
        return false;
    }
    if (iVersion >= 1 && !Tavik_ReadChunkFloat(xStream, xSound.m_fVolume)) {
        return false;
    }
    if (iVersion >= 2 && (!Tavik_ReadChunkFloat(xStream, xSound.m_fNearRadius) ||
                          !Tavik_ReadChunkFloat(xStream, xSound.m_fFarRadius))) {
        return false;
    }
    if (iVersion >= 3 && !Tavik_ReadChunkFloat(xStream, xSound.m_fPitch)) {
        return false;
    }
    // These 4 bytes have no use here but stand before the name, so they must be passed over.
    if (iVersion >= 4 && !Tavik_HierarchyChunk_Skip(xStream, 1, 4)) {
        return false;
    }
    char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
    if (!Tavik_HierarchyChunk_ReadName(xStream, acName)) {
        return false;
    }
    xSound.m_uSoundNameHash = Tavik_GetHashID(acName);
    return true;
}

// The lookup halves the table by sound number; a table stored out of order is put in order (entries
// of one number keep their order) so that every entry can be found.
void SortByNumber(Tavik_Hierarchy_Sound* pxSounds, uint32_t uCount) {
    // Insertion sort, quick for a table that is already in order. Numbers 5, 2, 5, 3 become 2, 3,
    // 5, 5, and the strict comparison keeps the two fives in their stored order.
    for (uint32_t u = 1; u < uCount; ++u) {
        const Tavik_Hierarchy_Sound xSound = pxSounds[u];
        uint32_t uSlot = u;
        while (uSlot > 0 && pxSounds[uSlot - 1].m_iSoundNumber > xSound.m_iSoundNumber) {
            pxSounds[uSlot] = pxSounds[uSlot - 1];
            --uSlot;
        }
        pxSounds[uSlot] = xSound;
    }
}

}  // namespace

bool Tavik_Chunk_Hierarchy_Sounds::Process(Tavik_Chunk_Stream& xStream) {
    const int32_t iVersion = static_cast<int32_t>(m_xHeader.GetVersion());
    char acTargetName[TAVIK_HIERARCHY_NAME_CAPACITY];
    if (!Tavik_HierarchyChunk_ReadName(xStream, acTargetName)) {
        return false;
    }
    Tavik_Animation_Handler& xHandler = Tavik_Animation_System::s_xHandler;
    Tavik_Hierarchy_Anim* pxClip = nullptr;
    Tavik_Hierarchy_Skin* pxSkin = nullptr;
    // Clips are looked up by name hash, skins by name. Exactly one of the two pointers is set from
    // here on, and the code below tells the targets apart by pxSkin alone.
    if ((m_xHeader.GetFlags() & FLAG_CLIP) != 0) {
        pxClip = xHandler.GetAnimationByHash(Tavik_GetHashID(acTargetName));
        if (pxClip == nullptr || pxClip->m_pxSounds != nullptr) {
            return false;
        }
    } else {
        pxSkin = xHandler.GetSkin(acTargetName);
        if (pxSkin == nullptr || pxSkin->m_pxSounds != nullptr) {
            return false;
        }
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    if (uCount > 0x7FFFFFFFu || !Tavik_HierarchyChunk_Has(xStream, uCount, GetEntrySize(iVersion))) {
        return false;
    }
    // The target stays without a table, so a later chunk can still supply one.
    if (uCount == 0) {
        return true;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    Tavik_Hierarchy_Sound* pxSounds = new (std::nothrow) Tavik_Hierarchy_Sound[uCount];
    bool bLoaded = pxSounds != nullptr;
    for (uint32_t uEntry = 0; bLoaded && uEntry < uCount; ++uEntry) {
        bLoaded = ReadEntry(xStream, iVersion, pxSounds[uEntry]);
    }
    if (bLoaded) {
        SortByNumber(pxSounds, uCount);
        if (pxSkin != nullptr) {
            pxSkin->m_pxSounds = pxSounds;
            pxSkin->m_iNumSounds = static_cast<int32_t>(uCount);
            // The skin now owns the array; clearing the pointer turns the delete[] below into a
            // no-op.
            pxSounds = nullptr;
        } else if (pxClip->AllocateSounds(static_cast<int32_t>(uCount))) {
            for (uint32_t uEntry = 0; uEntry < uCount; ++uEntry) {
                pxClip->m_pxSounds[uEntry] = pxSounds[uEntry];
            }
        } else {
            bLoaded = false;
        }
    }
    // Releases the array after a failure, and also after success on a clip, which by then holds
    // its own copy.
    delete[] pxSounds;
    Tavik_ResourceAllocator::PopResource();
    return bLoaded;
}
