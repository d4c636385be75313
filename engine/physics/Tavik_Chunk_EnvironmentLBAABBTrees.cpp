/*
 * Loads the level's box trees from a chunk straight into the shared module handler. Process checks
 * the version and that an environment and module storage exist, then reads the module tree and
 * after it the polygon trees, in stream order. Both readers create their trees in the handler
 * before the data is checked and simply return false on bad input; Process then frees whatever
 * they left.
 */
#include "engine/physics/Tavik_Chunk_EnvironmentLBAABBTrees.h"

#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The most internal nodes a tree may claim with the bytes that remain: its nodes take 6 bytes each.
uint32_t MaxNodesForBytesLeft(const Tavik_Chunk_Stream& xStream) { return xStream.GetChunkBytesLeft() / 6u; }

bool ReadModuleTree(Tavik_Chunk_Stream& xStream, Tavik_Module_Handler& xHandler) {
    if (!xHandler.CreateLBAABBModuleTree()) {
        return false;
    }
    Tavik_LBAABB_Tree& xTree = *xHandler.GetModuleTree();
    if (!Tavik_ChunkHasBytes(xStream, Tavik_LBAABB_Tree::HEADER_BYTES) ||
        !xTree.ReadFromChunkStream(xStream, MaxNodesForBytesLeft(xStream))) {
        return false;
    }
    const uint32_t uLeaves = xTree.GetNumLeaves();
    // Each conversion entry takes 4 bytes, so 40 bytes left allow 10 leaves. Testing this before
    // the array is made keeps a corrupt count from asking for a huge allocation.
    if (uLeaves > xStream.GetChunkBytesLeft() / 4u ||
        !xHandler.CreateModuleTreeLBAABBConversionArray(static_cast<int32_t>(uLeaves))) {
        return false;
    }
    int32_t* const piConversion = xHandler.GetConversionArray();
    for (uint32_t uLeaf = 0; uLeaf < uLeaves; ++uLeaf) {
        uint32_t uModule = 0;
        // Each leaf must name a loaded module.
        if (!Tavik_ReadChunkU32(xStream, uModule) || uModule >= static_cast<uint32_t>(xHandler.GetNumModules())) {
            return false;
        }
        piConversion[uLeaf] = static_cast<int32_t>(uModule);
    }
    return true;
}

bool ReadPolygonTrees(Tavik_Chunk_Stream& xStream, Tavik_Module_Handler& xHandler) {
    if (!xHandler.CreateLBAABBTreeForModule(xHandler.GetNumModules())) {
        return false;
    }
    for (int32_t iModule = 0; iModule < xHandler.GetNumModules(); ++iModule) {
        uint32_t uHasTree = 0;
        if (!Tavik_ReadChunkU32(xStream, uHasTree)) {
            return false;
        }
        // A module without a tree takes just this word; any other value than 0 means a tree
        // follows.
        if (uHasTree == 0) {
            continue;
        }
        // A polygon tree's leaves are the module's polygons: it needs a mesh with at least that many.
        const Tavik_CollisionMesh* const pxMesh = xHandler.GetCollisionMeshForModule(iModule);
        Tavik_LBAABB_Tree* const pxTree = xHandler.CreatePolygonTree(iModule);
        // The order matters: both pointers are tested before use, and the leaf count is known only
        // after the tree is read.
        if (pxMesh == nullptr || pxTree == nullptr || !Tavik_ChunkHasBytes(xStream, Tavik_LBAABB_Tree::HEADER_BYTES) ||
            !pxTree->ReadFromChunkStream(xStream, MaxNodesForBytesLeft(xStream)) ||
            pxTree->GetNumLeaves() > pxMesh->GetNumPolys()) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Tavik_Chunk_EnvironmentLBAABBTrees::Process(Tavik_Chunk_Stream& xStream) const {
    Tavik_Module_Handler& xHandler = Tavik_Module_System::s_xHandler;
    if (m_xHeader.GetVersion() != kVersion || Tavik_Environment_System::s_pxCurrentEnvironment == nullptr ||
        !xHandler.IsStorageAllocated()) {
        return false;
    }
    if (!ReadModuleTree(xStream, xHandler) || !ReadPolygonTrees(xStream, xHandler)) {
        // Drops the module tree too when only a polygon tree failed.
        xHandler.FreeTrees();
        return false;
    }
    return true;
}
