/*
 * Adds a lower-detail skin to the chain of a skin that is already registered. The whole chunk is
 * read first, then the new skin borrows the root's data through CopyFromRootSkin, takes its own
 * name, record count and distance, and is linked at the tail. It is not entered in the registry
 * here; the links from the root lead to it.
 */
#include "engine/animation/Tavik_Chunk_Hierarchy_SkinLOD.h"

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Chunk_HierarchyRead.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_Hierarchy_SkinLOD::Process(Tavik_Chunk_Stream& xStream) {
    char acRootName[TAVIK_HIERARCHY_NAME_CAPACITY];
    char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
    uint32_t uNumSmoothSkinRecords = 0;
    float fDistance = 0.0f;
    if (!Tavik_HierarchyChunk_ReadName(xStream, acRootName) || !Tavik_HierarchyChunk_ReadName(xStream, acName) ||
        !Tavik_ReadChunkU32(xStream, uNumSmoothSkinRecords) ||
        !Tavik_HierarchyChunk_Skip(xStream, uNumSmoothSkinRecords, Tavik_Chunk_Hierarchy_Skin::SMOOTH_SKIN_RECORD_SIZE) ||
        !Tavik_ReadChunkFloat(xStream, fDistance)) {
        return false;
    }
    // A lower detail shares its root's skeleton, so without the root there is nothing to share.
    Tavik_Hierarchy_Skin* const pxRoot = Tavik_Animation_System::s_xHandler.GetSkin(acRootName);
    if (pxRoot == nullptr) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    Tavik_Hierarchy_Skin* const pxSkin = Tavik_Hierarchy_System::Project_AllocateSkin();
    bool bLoaded = false;
    if (pxSkin != nullptr) {
        pxSkin->CopyFromRootSkin(pxRoot);
        // The own values are set after the copy from the root, so that the copy cannot replace
        // them.
        bLoaded = pxSkin->m_xName.Set(acName);
        pxSkin->m_uNameHash = Tavik_GetHashID(acName);
        pxSkin->m_uNumSmoothSkinRecords = uNumSmoothSkinRecords;
        pxSkin->m_fLODDistance = fDistance;
        if (bLoaded) {
            // Appending at the tail keeps the levels in load order; the distances are not
            // compared, so the chunks' order decides the chain's order.
            Tavik_Hierarchy_Skin* pxLast = pxRoot;
            while (pxLast->m_pxNextLOD != nullptr) {
                pxLast = pxLast->m_pxNextLOD;
            }
            // Both directions are linked together. The backward link is also what marks the skin
            // as a lower detail that does not own the shared arrays.
            pxLast->m_pxNextLOD = pxSkin;
            pxSkin->m_pxPrevLOD = pxLast;
        } else {
            // Not yet linked: it still counts as a root and would free the shared arrays.
            pxSkin->Initialise();
            delete pxSkin;
        }
    }
    Tavik_ResourceAllocator::PopResource();
    return bLoaded;
}
