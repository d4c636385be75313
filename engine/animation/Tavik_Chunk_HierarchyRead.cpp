/*
 * Turns the counted parts of skeletal chunks into clip data and registers the clips. The loader
 * enters a clip in the registry and calls back the chunk's own reader, which calls the part
 * readers in the order of its format. Readers of arrays first test that the records fit, then
 * allocate, then read, and report a stream error at the end. A false from the callback travels
 * back to the loader, which empties the clip.
 */
#include "engine/animation/Tavik_Chunk_HierarchyRead.h"

#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_HierarchyChunk_Has(const Tavik_Chunk_Stream& xStream, uint64_t uCount, uint64_t uRecordBytes,
                              uint64_t uExtraBytes) {
    if (xStream.IsInError()) {
        return false;
    }
    const uint64_t uLeft = xStream.GetChunkBytesLeft();
    // Testing the extra bytes on their own keeps the subtraction below from wrapping. With 100
    // bytes left and 40 extra, 5 records of 12 bytes fit the remaining 60 and 6 do not.
    if (uExtraBytes > uLeft) {
        return false;
    }
    // Counts are at most 32 bits and records small, so the product cannot overflow 64 bits.
    return uCount * uRecordBytes <= uLeft - uExtraBytes;
}

bool Tavik_HierarchyChunk_Skip(Tavik_Chunk_Stream& xStream, uint64_t uCount, uint64_t uRecordBytes) {
    if (!Tavik_HierarchyChunk_Has(xStream, uCount, uRecordBytes)) {
        return false;
    }
    const uint64_t uBytes = uCount * uRecordBytes;
    // Nothing to skip counts as success and leaves the stream untouched.
    return uBytes == 0 || xStream.SkipData(static_cast<uint32_t>(uBytes));
}

bool Tavik_HierarchyChunk_ReadName(Tavik_Chunk_Stream& xStream, char (&acName)[TAVIK_HIERARCHY_NAME_CAPACITY]) {
    return Tavik_ReadChunkString(xStream, acName, TAVIK_HIERARCHY_NAME_CAPACITY);
}

bool Tavik_HierarchyChunk_ReadRestFrame(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Bone_RestFrame& xFrame) {
    return Tavik_ReadChunkVector3(xStream, xFrame.m_xPos) &&
           Tavik_ReadChunkQuat(xStream, xFrame.m_xOri);
}

bool Tavik_HierarchyChunk_ReadReferenceLengths(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip) {
    const uint32_t uCount = xClip.m_iNumBones > 0 ? static_cast<uint32_t>(xClip.m_iNumBones) : 0u;
    if (!Tavik_HierarchyChunk_Has(xStream, uCount, 4) || !xClip.AllocateReferenceBoneLengths()) {
        return false;
    }
    for (uint32_t u = 0; u < uCount; ++u) {
        xStream.ReadFloat(xClip.m_pfReferenceBoneLengths[u]);
    }
    // This must follow the loop, since it works on the lengths just read.
    xClip.DetermineMovementScaleBone();
    return !xStream.IsInError();
}

bool Tavik_HierarchyChunk_ReadEventFlags(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip, uint32_t uCount) {
    // Three fields of 4 bytes make up the 12. The count must also fit a signed 32-bit integer,
    // which the allocation takes: 0x80000000 would arrive there as a negative number.
    if (!Tavik_HierarchyChunk_Has(xStream, uCount, 12) || uCount > 0x7FFFFFFFu ||
        !xClip.AllocateEventFlags(static_cast<int32_t>(uCount))) {
        return false;
    }
    for (uint32_t u = 0; u < uCount; ++u) {
        Tavik_Hierarchy_Anim_EventFlag& xFlag = xClip.m_pxEventFlags[u];
        xStream.ReadU32(xFlag.m_uFlags);
        xStream.ReadFloat(xFlag.m_fStartTime);
        xStream.ReadFloat(xFlag.m_fEndTime);
    }
    return !xStream.IsInError();
}

bool Tavik_HierarchyChunk_ReadFrameSounds(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip) {
    uint32_t uCount = 0;
    // The terms run from left to right: the count is read before it is tested, and tested before
    // it sizes an allocation.
    if (!Tavik_ReadChunkU32(xStream, uCount) || !Tavik_HierarchyChunk_Has(xStream, uCount, 8) ||
        uCount > 0x7FFFFFFFu || !xClip.AllocateFrameSounds(static_cast<int32_t>(uCount))) {
        return false;
    }
    for (uint32_t u = 0; u < uCount; ++u) {
        Tavik_Hierarchy_Anim_FrameSound& xSound = xClip.m_pxFrameSounds[u];
        xStream.ReadFloat(xSound.m_fTime);
        xStream.ReadS32(xSound.m_iSoundNumber);
    }
    return !xStream.IsInError();
}

bool Tavik_HierarchyChunk_ReadClipBB(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip) {
    Tavik_Bounding_Box xBox;
    if (!Tavik_ReadChunkBoundingBox(xStream, xBox)) {
        return false;
    }
    xClip.SetBB(&xBox);
    return true;
}

bool Tavik_HierarchyChunk_ReadLoopStart(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip) {
    float fLoopStart = 0.0f;
    if (!Tavik_ReadChunkFloat(xStream, fLoopStart)) {
        return false;
    }
    // The negated comparison sends a NaN into this branch along with the negatives, because every
    // ordered comparison with a NaN is false. So -0.2 becomes 0 and 1.5 becomes 1.
    if (!(fLoopStart >= 0.0f)) {
        fLoopStart = 0.0f;
    } else if (fLoopStart > 1.0f) {
        fLoopStart = 1.0f;
    }
    xClip.m_fLoopStart = fLoopStart;
    return true;
}

void Tavik_HierarchyChunk_EmptyClip(Tavik_Hierarchy_Anim& xClip) {
    // The name and hash are taken out first because the destructor ends the old clip. The new one
    // is built at the same address, so pointers to the clip still lead to it.
    Tavik_String xName(xClip.m_xName);
    const uint32_t uNameHash = xClip.m_uNameHash;
    xClip.~Tavik_Hierarchy_Anim();
    new (&xClip) Tavik_Hierarchy_Anim();
    xClip.m_xName = xName;
    xClip.m_uNameHash = uNameHash;
}

bool Tavik_HierarchyChunk_LoadClip(const char* acName, uint32_t uNumBones,
                                   bool (*pfnRead)(void* pContext, Tavik_Hierarchy_Anim& xClip), void* pContext) {
    // Checked before registration, so a count that is too large leaves no entry under the name.
    if (uNumBones > static_cast<uint32_t>(TAVIK_MAX_BONES)) {
        return false;
    }
    // The matching pop is at the single exit below; a return added between the two would leave the
    // resource pushed.
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    Tavik_Hierarchy_Anim* pxClip = nullptr;
    bool bProcessed = false;
    if (Tavik_Animation_System::s_xHandler.NewAnimation(acName, pxClip)) {
        pxClip->m_xName.Set(acName);
        // Set before pfnRead runs, because the readers take the bone count from the clip.
        pxClip->m_iNumBones = static_cast<int32_t>(uNumBones);
        bProcessed = pfnRead(pContext, *pxClip);
        if (!bProcessed) {
            Tavik_HierarchyChunk_EmptyClip(*pxClip);
        }
    } else {
        // The name was taken or no node could be had; only a null clip, the second case, is a
        // failure.
        bProcessed = pxClip != nullptr;
    }
    Tavik_ResourceAllocator::PopResource();
    return bProcessed;
}
