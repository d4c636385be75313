/*
 * Loads the background sound volumes and their tree, then hands both to the system together.
 * Process collects the sounds in a growing array through ReadSound and then reads the tree; every
 * failure returns before SetSounds is called, so the system changes only once the whole chunk has
 * been read. The flags, default volume, default name and default mixer follow after SetSounds.
 */
#include "engine/sound/Tavik_Chunk_StreamingBackgroundSound.h"

#include <bit>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

namespace {

bool ReadSound(Tavik_Chunk_Stream& xStream, uint32_t uVersion, Tavik_StreamingBackgroundSound& xSound) {
    // Version 0 needs 4 + 52 = 56 bytes before the name and version 4 needs 52 + 16 + 4 = 72;
    // checking the sum once covers the fixed reads below.
    const uint32_t uFixedBytes = (uVersion == 0 ? 4u : 0u) + 52u + (uVersion >= 2 ? 16u : 0u) +
                                 (uVersion >= 4 ? 4u : 0u);
    if (!Tavik_ChunkHasBytes(xStream, uFixedBytes)) {
        return false;
    }
    if (uVersion == 0) {
        xStream.SkipData(4);
    }
    xStream >> xSound.m_fVolume >> xSound.m_xInnerBox >> xSound.m_xOuterBox;
    if (uVersion >= 2) {
        xStream >> xSound.m_xOrientation;
    }
    if (uVersion >= 4) {
        xStream >> xSound.m_uMixer;
    }
    if (xStream.IsInError() || !Tavik_ReadChunkString(xStream, xSound.m_xFilename)) {
        return false;
    }
    const char* const pszName = xSound.m_xFilename.GetTextOrEmpty();
    // An empty name gets hash 0 instead of going through the hash function.
    xSound.m_uFilenameHash = pszName[0] != '\0' ? Tavik_GetHashID(pszName) : 0;
    return true;
}

}  // namespace

bool Tavik_Chunk_StreamingBackgroundSound::Process(Tavik_Chunk_Stream& xStream) {
    if (Tavik_StreamingBackgroundSound_System::s_iNumberOfSounds > 0) {
        return false;
    }
    const uint32_t uVersion = m_xHeader.GetVersion();
    const int32_t iCount = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    // The sign is tested before the cast to unsigned, and the count is bounded by what one tree
    // can hold.
    if (iCount < 0 || static_cast<uint32_t>(iCount) > Tavik_AABB_Tree::MAX_OBJECTS ||
        !Tavik_ChunkCanHold(xStream, static_cast<uint32_t>(iCount), MIN_RECORD_SIZE)) {
        return false;
    }
    const uint32_t uCount = static_cast<uint32_t>(iCount);

    Tavik_String xDefaultName;
    uint32_t uDefaultMixer = 0;
    if (!Tavik_ReadChunkString(xStream, xDefaultName)) {
        return false;
    }
    if (uVersion >= 4 && (!Tavik_ChunkHasBytes(xStream, 4) || !xStream.ReadU32(uDefaultMixer))) {
        return false;
    }
    Tavik_Chunk_GrowingArray<Tavik_StreamingBackgroundSound> xSounds;
    for (uint32_t u = 0; u < uCount; ++u) {
        Tavik_StreamingBackgroundSound* const pxSound = xSounds.Add();
        if (pxSound == nullptr || !ReadSound(xStream, uVersion, *pxSound)) {
            return false;
        }
    }
    Tavik_AABB_Tree* pxTree = nullptr;
    if (uCount > 0) {
        // The root box and every node must be there before the tree reads: the stream is never asked for
        // bytes past the chunk.
        const uint64_t uTreeBytes =
            ROOT_BOX_SIZE + static_cast<uint64_t>(uCount - 1) * Tavik_AABB_Tree::MEMORY_NODE_BYTES;
        // A tree over n sounds has n - 1 nodes after its root box, so 3 sounds need 24 + 2 * 12 =
        // 48 bytes.
        if (uTreeBytes > xStream.GetChunkBytesLeft()) {
            return false;
        }
        pxTree = new (std::nothrow) Tavik_AABB_Tree;
        if (pxTree == nullptr ||
            !pxTree->ReadFromChunkStream(xStream, uCount, Tavik_AABB_Tree::NODE_FORM_MEMORY)) {
            delete pxTree;
            return false;
        }
    }

    uint32_t uStoredCount = 0;
    // Release takes the array out of xSounds, and SetSounds then receives it with the tree;
    // neither is deleted here afterwards.
    Tavik_StreamingBackgroundSound* const pxSounds = xSounds.Release(uStoredCount);
    Tavik_StreamingBackgroundSound_System::SetSounds(pxSounds, static_cast<int32_t>(uStoredCount), pxTree);
    Tavik_StreamingBackgroundSound_System::s_uFlags = uVersion >= 3 ? m_xHeader.GetExtraWord(1) : 0;
    Tavik_StreamingBackgroundSound_System::s_fDefaultVolume = std::bit_cast<float>(m_xHeader.GetExtraWord(2));
    // When the chunk's default name is empty, this step leaves the system's default name and hash
    // alone.
    if (xDefaultName.GetTextOrEmpty()[0] != '\0') {
        Tavik_StreamingBackgroundSound_System::s_xDefaultFilename = xDefaultName;
        Tavik_StreamingBackgroundSound_System::s_uDefaultFilenameHash = Tavik_GetHashID(xDefaultName.GetText());
    }
    Tavik_StreamingBackgroundSound_System::s_uDefaultMixer = uDefaultMixer;
    return true;
}
