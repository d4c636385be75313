#include "engine/physics/Tavik_Chunk_Environment_ModuleList.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

constexpr uint32_t kNameCapacity = 512;

// Reads one module's collision data into scratch memory and builds its mesh from it. False when the
// bytes are missing, the memory cannot be had or the mesh's data fails its checks.
bool ReadModuleMesh(Tavik_Chunk_Stream& xStream, uint32_t uSize, Tavik_Module& xModule) {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_TEMPORARY);
    uint8_t* const pBlock = static_cast<uint8_t*>(Tavik_ChunkLoading_System::Platform_GetTempChunkMemory(uSize));
    Tavik_ResourceAllocator::PopResource();
    if (pBlock == nullptr) {
        return false;
    }
    bool bOk = xStream.ReadData(pBlock, uSize);
    if (bOk) {
        Tavik_DataReader xReader(pBlock, uSize);
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_COLLISION_MESH);
        Tavik_CollisionMesh* const pxMesh = new (std::nothrow) Tavik_CollisionMesh(xReader);
        Tavik_ResourceAllocator::PopResource();
        if (pxMesh == nullptr || !pxMesh->IsValid()) {
            delete pxMesh;
            bOk = false;
        } else {
            xModule.m_pxCollisionMesh = pxMesh;
        }
    }
    Tavik_ChunkLoading_System::Platform_ReturnTempChunkMemory(pBlock);
    return bOk;
}

bool ReadModules(Tavik_Chunk_Stream& xStream, Tavik_Environment& xEnvironment) {
    Tavik_Module_Handler& xHandler = Tavik_Module_System::s_xHandler;
    for (int32_t iModule = 0; iModule < xEnvironment.m_iNumModules; ++iModule) {
        char szName[kNameCapacity];
        Tavik_Module& xModule = *xHandler.GetModuleData(iModule);
        Tavik_Environment_Module& xDescription = *xEnvironment.GetModuleDescription(iModule);
        uint32_t uCollisionSize = 0;
        // Past the name: a position, three description words and the collision size.
        if (!Tavik_ReadChunkString(xStream, szName, kNameCapacity) || !Tavik_ChunkHasBytes(xStream, 28) ||
            !xStream.ReadVector3(xModule.m_xPosition) ||
            !xStream.ReadU32(xDescription.m_uGroup) || !xStream.ReadU32(xDescription.m_uLinkedFlags) ||
            !xStream.ReadU32(xDescription.m_uFlags) || !Tavik_ReadChunkU32(xStream, uCollisionSize)) {
            return false;
        }
        if (uCollisionSize > xStream.GetChunkBytesLeft()) {
            return false;
        }
        if (uCollisionSize > 0 && !ReadModuleMesh(xStream, uCollisionSize, xModule)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Tavik_Chunk_Environment_ModuleList::Process(Tavik_Chunk_Stream& xStream) const {
    Tavik_Module_Handler& xHandler = Tavik_Module_System::s_xHandler;
    // One module list per level: the storage made for the first would not fit a second one's count.
    if (xHandler.IsStorageAllocated()) {
        return false;
    }
    char szName[kNameCapacity];
    bool bNameIsNull = false;
    if (!Tavik_ReadChunkString(xStream, szName, kNameCapacity, &bNameIsNull)) {
        return false;
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    if (uCount > xStream.GetChunkBytesLeft() / kMinModuleBytes) {
        return false;
    }
    Tavik_Environment* const pxEnvironment = Tavik_Environment_System::CreateEnvironment(bNameIsNull ? nullptr : szName);
    if (pxEnvironment == nullptr) {
        return false;
    }
    Tavik_Environment_System::s_pxCurrentEnvironment = pxEnvironment;
    if (!pxEnvironment->AllocateModuleDescriptions(static_cast<int32_t>(uCount)) ||
        !xHandler.AllocateModuleStorage(pxEnvironment)) {
        pxEnvironment->AllocateModuleDescriptions(0);
        return false;
    }
    if (!ReadModules(xStream, *pxEnvironment)) {
        // Nothing half-read stays: the modules and their descriptions go, so a later list may be read.
        xHandler.Reset();
        pxEnvironment->AllocateModuleDescriptions(0);
        return false;
    }
    return true;
}
