/*
 * Keeps one reverb type per level module and answers which type applies at a position. The handler
 * owns the table and the default; the system holds the single handler and checks its table against
 * the loaded modules before using it. Answers are pointers into the handler, so one to a table
 * entry dies when the table is freed or reallocated.
 */
#include "engine/sound/Tavik_ModuleReverb_System.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_ModuleReverb.h"

Tavik_ModuleReverb_Handler Tavik_ModuleReverb_System::s_xHandler;

// ---- Handler ------------------------------------------------------------------------------------------------

void Tavik_ModuleReverb_Handler::Free() {
    m_eDefaultReverbType = 0;
    if (m_peModuleReverbTypes != nullptr) {
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_SOUND);
        delete[] m_peModuleReverbTypes;
        Tavik_ResourceAllocator::PopResource();
        m_peModuleReverbTypes = nullptr;
    }
    m_iNumModules = 0;
}

bool Tavik_ModuleReverb_Handler::AllocateModuleData(int32_t iNumModules) {
    // Free also resets the default type, so a default meant for the new table has to be set after
    // this call.
    if (m_peModuleReverbTypes != nullptr) {
        Free();
    }
    if (iNumModules <= 0) {
        return true;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_SOUND);
    m_peModuleReverbTypes = new (std::nothrow) ReverbType[static_cast<uint32_t>(iNumModules)];
    Tavik_ResourceAllocator::PopResource();
    if (m_peModuleReverbTypes == nullptr) {
        return false;
    }
    // Set only once the table exists, so a failed allocation leaves the count at 0.
    m_iNumModules = iNumModules;
    for (int32_t iModule = 0; iModule < iNumModules; ++iModule) {
        m_peModuleReverbTypes[iModule] = USE_DEFAULT;
    }
    return true;
}

void Tavik_ModuleReverb_Handler::SetModuleReverbType(int32_t iModule, ReverbType eType) {
    if (m_peModuleReverbTypes != nullptr && iModule >= 0 && iModule < m_iNumModules) {
        m_peModuleReverbTypes[iModule] = eType;
    }
}

Tavik_ModuleReverb_Handler::ReverbType Tavik_ModuleReverb_Handler::GetModuleReverbType(int32_t iModule) const {
    return m_peModuleReverbTypes != nullptr && iModule >= 0 && iModule < m_iNumModules
               ? m_peModuleReverbTypes[iModule]
               : USE_DEFAULT;
}

const Tavik_ModuleReverb_Handler::ReverbType* Tavik_ModuleReverb_Handler::GetReverbTypeFor(int32_t iModule) const {
    // This also catches an index outside the table, such as -1, because GetModuleReverbType
    // answers USE_DEFAULT there; the indexing below is therefore in range.
    if (GetModuleReverbType(iModule) == USE_DEFAULT) {
        return &m_eDefaultReverbType;
    }
    return &m_peModuleReverbTypes[iModule];
}

// ---- System -------------------------------------------------------------------------------------------------

void Tavik_ModuleReverb_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("MRVB"), &Tavik_RunChunkReader<Tavik_Chunk_ModuleReverb>);
}

void Tavik_ModuleReverb_System::Shutdown() { s_xHandler.Free(); }

void Tavik_ModuleReverb_System::Reset() { s_xHandler.Free(); }

const Tavik_Sound_System::ReverbType* Tavik_ModuleReverb_System::GetReverbSettings(const Tavik_Vector_3* pxPosition) {
    if (pxPosition == nullptr) {
        return nullptr;
    }
    // A table made for another set of modules would name the wrong rooms: the default applies.
    Tavik_Module_Handler& xModules = Tavik_Module_System::s_xHandler;
    // A table of 12 entries with 15 modules loaded, for example, gives the default everywhere.
    if (!s_xHandler.HasTable() || s_xHandler.GetNumModules() != xModules.GetNumModules()) {
        return &s_xHandler.m_eDefaultReverbType;
    }
    return s_xHandler.GetReverbTypeFor(xModules.GetModuleIndexFromPosition(*pxPosition, -1, false));
}
