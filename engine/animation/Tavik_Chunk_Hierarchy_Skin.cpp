/*
 * Builds a skin from a chunk and registers it under its name. Process reads the name, allocates
 * the skin and passes it to ReadSkinBody, which consumes the rest in a fixed order: skipped
 * smooth-skin records, parents, rest frames, then optional blocks chosen by flags and version. The
 * blocks carry no tags, so each must be consumed in full for the next to be read from the right
 * place. Arrays are stored in the skin as soon as they are allocated, and on failure Process
 * deletes the skin with whatever it holds.
 */
#include "engine/animation/Tavik_Chunk_Hierarchy_Skin.h"

#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Chunk_HierarchyRead.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// A collision mesh stored as a length and that many bytes, built through a temporary block. Null with
// bOk false when the data is missing or malformed; null with bOk true for a length of 0 (no mesh).
Tavik_CollisionMesh* ReadCollisionMesh(Tavik_Chunk_Stream& xStream, bool& bOk) {
    // Stays false until a result is certain, so the early returns below all report failure.
    bOk = false;
    uint32_t uLength = 0;
    // The length is compared with the remaining data before it sizes an allocation.
    if (!Tavik_ReadChunkU32(xStream, uLength) || !Tavik_HierarchyChunk_Has(xStream, uLength, 1)) {
        return nullptr;
    }
    if (uLength == 0) {
        bOk = true;
        return nullptr;
    }
    uint8_t* pBlock = nullptr;
    // Only the raw block is counted as temporary. The mesh is created after the pop, under the
    // resource type the caller has pushed.
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_TEMPORARY);
    Tavik_ResourceAllocator::AllocateMemoryBlock(pBlock, uLength, 1, 4);
    Tavik_ResourceAllocator::PopResource();
    if (pBlock == nullptr) {
        return nullptr;
    }
    Tavik_CollisionMesh* pxMesh = nullptr;
    if (xStream.ReadData(pBlock, uLength)) {
        Tavik_DataReader xReader(pBlock, uLength);
        pxMesh = new (std::nothrow) Tavik_CollisionMesh(xReader);
        // A mesh that could not be allocated takes the else branch and leaves bOk false, just as a
        // rejected one does.
        if (pxMesh != nullptr && !pxMesh->IsValid()) {
            delete pxMesh;
            pxMesh = nullptr;
        } else {
            bOk = pxMesh != nullptr;
        }
    }
    Tavik_ResourceAllocator::DeallocateMemoryBlock(pBlock);
    return pxMesh;
}

// Everything after the name, into a skin that is not yet registered.
bool ReadSkinBody(Tavik_Chunk_Stream& xStream, const Tavik_Chunk_Header& xHeader, Tavik_Hierarchy_Skin& xSkin) {
    const int32_t iVersion = static_cast<int32_t>(xHeader.GetVersion());
    const uint32_t uFlags = xHeader.GetFlags();
    // The two counts come from the chunk header, not from the stream: extra word 0 holds the
    // smooth-skin records, extra word 1 the bones.
    const uint32_t uNumSmoothSkinRecords = xHeader.GetExtraWord(0);
    const uint32_t uNumBones = xHeader.GetExtraWord(1);
    // The bone evaluation and every instance keep fixed arrays of the largest skeleton.
    if (uNumBones > static_cast<uint32_t>(TAVIK_MAX_BONES)) {
        return false;
    }
    xSkin.m_uNumSmoothSkinRecords = uNumSmoothSkinRecords;
    // Of the smooth-skin records only their number is kept. The second test covers parents and
    // rest frames together, 4 + 28 bytes a bone, so 20 bones need 640 bytes.
    if (!Tavik_HierarchyChunk_Skip(xStream, uNumSmoothSkinRecords, Tavik_Chunk_Hierarchy_Skin::SMOOTH_SKIN_RECORD_SIZE) ||
        !Tavik_HierarchyChunk_Has(xStream, uNumBones, 4 + 28)) {
        return false;
    }
    if (uNumBones > 0) {
        xSkin.m_piParentIndices = new (std::nothrow) int32_t[uNumBones];
        xSkin.m_pxRestFrames = new (std::nothrow) Tavik_Hierarchy_Bone_RestFrame[uNumBones];
        xSkin.m_pxRestPos = new (std::nothrow) Tavik_Vector_3[uNumBones];
        xSkin.m_pxRestOri = new (std::nothrow) Tavik_Matrix_3x3[uNumBones];
        if (xSkin.m_piParentIndices == nullptr || xSkin.m_pxRestFrames == nullptr || xSkin.m_pxRestPos == nullptr ||
            xSkin.m_pxRestOri == nullptr) {
            return false;
        }
    }
    // Set only when the arrays exist, so a skin dropped after a failed allocation does not claim
    // bones it has no entries for.
    xSkin.m_iNumBones = static_cast<int32_t>(uNumBones);
    for (uint32_t uBone = 0; uBone < uNumBones; ++uBone) {
        xStream.ReadS32(xSkin.m_piParentIndices[uBone]);
        // Every bone after the root hangs from an earlier one: the rest pose and the bone evaluation
        // walk the bones in order and index their parents' entries.
        const int32_t iParent = xSkin.m_piParentIndices[uBone];
        if (uBone > 0 && (iParent < 0 || iParent >= static_cast<int32_t>(uBone))) {
            return false;
        }
    }
    // All parent indices are stored first and all rest frames after them, hence two loops instead
    // of one.
    for (uint32_t uBone = 0; uBone < uNumBones; ++uBone) {
        Tavik_HierarchyChunk_ReadRestFrame(xStream, xSkin.m_pxRestFrames[uBone]);
    }
    if (xStream.IsInError()) {
        return false;
    }

    if ((uFlags & Tavik_Chunk_Hierarchy_Skin::FLAG_SECTIONS) != 0 && uNumBones > 0) {
        // Each section holds at least a name and a length.
        if (!Tavik_HierarchyChunk_Has(xStream, uNumBones, 8)) {
            return false;
        }
        xSkin.m_pxSections = new (std::nothrow) Tavik_Hierarchy_Section[uNumBones];
        if (xSkin.m_pxSections == nullptr) {
            return false;
        }
        for (uint32_t uBone = 0; uBone < uNumBones; ++uBone) {
            char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
            bool bOk = false;
            // The section name is read only to move past it; the section keeps just its mesh,
            // which may be null when the stored length is 0.
            if (!Tavik_HierarchyChunk_ReadName(xStream, acName)) {
                return false;
            }
            xSkin.m_pxSections[uBone].m_pxMesh = ReadCollisionMesh(xStream, bOk);
            if (!bOk) {
                return false;
            }
        }
    }

    // Needs the parents and rest frames read above, with parents already known to precede their
    // children.
    xSkin.CalculateRestPose();

    if (iVersion >= 5 && (uFlags & Tavik_Chunk_Hierarchy_Skin::FLAG_COLLISION_BOX) != 0) {
        Tavik_Bounding_Box xBox;
        if (!Tavik_ReadChunkBoundingBox(xStream, xBox)) {
            return false;
        }
        xSkin.SetCollisionBB(xBox);
    }
    if (iVersion >= 6 && (uFlags & Tavik_Chunk_Hierarchy_Skin::FLAG_COLLISION_MESH) != 0) {
        bool bOk = false;
        Tavik_CollisionMesh* const pxMesh = ReadCollisionMesh(xStream, bOk);
        if (!bOk) {
            return false;
        }
        // A length of 0 is valid and leaves the skin without a mesh from this block.
        if (pxMesh != nullptr) {
            xSkin.SetCollisionMesh(pxMesh);
        }
    }
    if (iVersion >= 7 && uNumBones > 0) {
        if (!Tavik_HierarchyChunk_Has(xStream, uNumBones, 4)) {
            return false;
        }
        xSkin.m_piMirrorTable = new (std::nothrow) int32_t[uNumBones];
        if (xSkin.m_piMirrorTable == nullptr) {
            return false;
        }
        // With 30 bones, an entry of 30 or -1 at bone 7 is replaced by 7, while 12 is kept.
        for (uint32_t uBone = 0; uBone < uNumBones; ++uBone) {
            int32_t iMirror = 0;
            xStream.ReadS32(iMirror);
            // A counterpart outside the skin would be read as a bone index; the bone stands for itself.
            if (iMirror < 0 || iMirror >= static_cast<int32_t>(uNumBones)) {
                iMirror = static_cast<int32_t>(uBone);
            }
            xSkin.m_piMirrorTable[uBone] = iMirror;
        }
    }
    // The per-bone block is skipped, not ignored: the 4-byte block that may follow starts right
    // behind it.
    if (iVersion >= 8 && (uFlags & Tavik_Chunk_Hierarchy_Skin::FLAG_BONE_BLOCK_28) != 0 &&
        !Tavik_HierarchyChunk_Skip(xStream, uNumBones, 28)) {
        return false;
    }
    if (iVersion >= 9 && (uFlags & Tavik_Chunk_Hierarchy_Skin::FLAG_BONE_BLOCK_4) != 0 &&
        !Tavik_HierarchyChunk_Skip(xStream, uNumBones, 4)) {
        return false;
    }
    return !xStream.IsInError();
}

}  // namespace

bool Tavik_Chunk_Hierarchy_Skin::Process(Tavik_Chunk_Stream& xStream) {
    char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
    if (!Tavik_HierarchyChunk_ReadName(xStream, acName)) {
        return false;
    }
    Tavik_Animation_Handler& xHandler = Tavik_Animation_System::s_xHandler;
    // The skin loaded first wins.
    if (xHandler.GetSkin(acName) != nullptr) {
        return false;
    }
    // Stays in force for the skin, its arrays and its meshes. The early returns lie above this
    // line, so the push is matched by the single pop at the end.
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    Tavik_Hierarchy_Skin* pxSkin = Tavik_Hierarchy_System::Project_AllocateSkin();
    // Registration comes last in the chain, so other code cannot find a half-read skin by name. If
    // it fails, the skin is still owned here and is deleted below.
    bool bLoaded = pxSkin != nullptr && ReadSkinBody(xStream, m_xHeader, *pxSkin) && xHandler.AddSkin(acName, pxSkin);
    if (!bLoaded) {
        delete pxSkin;
    }
    Tavik_ResourceAllocator::PopResource();
    return bLoaded;
}
