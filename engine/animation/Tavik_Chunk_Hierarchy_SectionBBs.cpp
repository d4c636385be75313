/*
 * Reads one bounding box and one flag word for each bone of a registered skin, then has the skin
 * rebuild its own box from them. The boxes are matched to bones by position alone, which is why
 * the stored count must equal the skin's bone count.
 */
#include "engine/animation/Tavik_Chunk_Hierarchy_SectionBBs.h"

#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Chunk_HierarchyRead.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_Hierarchy_SectionBBs::Process(Tavik_Chunk_Stream& xStream) {
    char acSkinName[TAVIK_HIERARCHY_NAME_CAPACITY];
    uint32_t uCount = 0;
    if (!Tavik_HierarchyChunk_ReadName(xStream, acSkinName) || !Tavik_ReadChunkU32(xStream, uCount)) {
        return false;
    }
    Tavik_Hierarchy_Skin* const pxSkin = Tavik_Animation_System::s_xHandler.GetSkin(acSkinName);
    // A record is 28 bytes, the box and 4 bytes of flags, so 10 bones need 280 bytes.
    if (pxSkin == nullptr || pxSkin->m_pxSectionBBs != nullptr ||
        uCount != static_cast<uint32_t>(pxSkin->m_iNumBones) || !Tavik_HierarchyChunk_Has(xStream, uCount, 28)) {
        return false;
    }
    if (uCount == 0) {
        return true;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    Tavik_Hierarchy_SectionBoundingBox* const pxBoxes = new (std::nothrow) Tavik_Hierarchy_SectionBoundingBox[uCount];
    Tavik_ResourceAllocator::PopResource();
    if (pxBoxes == nullptr) {
        return false;
    }
    for (uint32_t uBone = 0; uBone < uCount; ++uBone) {
        xStream.ReadBoundingBox(pxBoxes[uBone].m_xBB);
        xStream.ReadU32(pxBoxes[uBone].m_uFlags);
    }
    // The reads in the loop are not checked singly; one test here covers them all before the skin
    // receives the array.
    if (xStream.IsInError()) {
        delete[] pxBoxes;
        return false;
    }
    pxSkin->m_pxSectionBBs = pxBoxes;
    // Runs after the array is attached, since the skin's box is built from it.
    pxSkin->SetupBB(true);
    return true;
}
