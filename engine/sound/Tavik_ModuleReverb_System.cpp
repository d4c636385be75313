#include "engine/sound/Tavik_ModuleReverb_System.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_ModuleReverb.h"

uint32_t Tavik_ModuleReverb_System::s_uFirstWord = 0;
uint32_t* Tavik_ModuleReverb_System::s_puReverbTypes = nullptr;
int32_t Tavik_ModuleReverb_System::s_iNumModules = 0;

void Tavik_ModuleReverb_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("MRVB"), &Tavik_RunChunkReader<Tavik_Chunk_ModuleReverb>);
}

void Tavik_ModuleReverb_System::Shutdown() { Reset(); }

void Tavik_ModuleReverb_System::Reset() {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_REVERB);
    delete[] s_puReverbTypes;
    Tavik_ResourceAllocator::PopResource();
    s_puReverbTypes = nullptr;
    s_iNumModules = 0;
    s_uFirstWord = 0;
}

bool Tavik_ModuleReverb_System::AllocateModuleData(int32_t iNumModules) {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_REVERB);
    delete[] s_puReverbTypes;
    s_puReverbTypes = nullptr;
    s_iNumModules = 0;
    if (iNumModules > 0) {
        s_puReverbTypes = new (std::nothrow) uint32_t[static_cast<uint32_t>(iNumModules)]();
    }
    Tavik_ResourceAllocator::PopResource();
    if (iNumModules > 0 && s_puReverbTypes == nullptr) {
        return false;
    }
    s_iNumModules = iNumModules > 0 ? iNumModules : 0;
    return true;
}

void Tavik_ModuleReverb_System::SetModuleReverbType(int32_t iModule, uint32_t uType) {
    if (iModule >= 0 && iModule < s_iNumModules) {
        s_puReverbTypes[iModule] = uType;
    }
}

uint32_t Tavik_ModuleReverb_System::GetModuleReverbType(int32_t iModule) {
    return iModule >= 0 && iModule < s_iNumModules ? s_puReverbTypes[iModule] : 0;
}
