/*
 * Registers the readers for the level-structure chunks and passes the module work on to one shared
 * handler. Update lets the handler choose the linked-in and visible modules and then culls that
 * choice for the current camera, so it has to run before Render draws from the same handler. Reset
 * clears the handler together with the module index conversion, and Shutdown is the same reset.
 */
#include "engine/physics/Tavik_Module_System.h"

#include "engine/physics/Tavik_Chunk_EnvironmentLBAABBTrees.h"
#include "engine/physics/Tavik_Chunk_Environment_ModuleList.h"
#include "engine/physics/Tavik_Chunk_ModuleLinking.h"
#include "engine/physics/Tavik_Chunk_StartPosition.h"
#include "engine/physics/Tavik_ModuleIndex_Conversion.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_Module_Handler Tavik_Module_System::s_xHandler;
bool Tavik_Module_System::UseModLinks = true;
void (*Tavik_Module_System::s_pfnRenderFunction)(Tavik_Module_Handler& xHandler) = nullptr;

void Tavik_Module_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("EMOD"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_Environment_ModuleList>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LBAB"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_EnvironmentLBAABBTrees>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("MLIN"), &Tavik_RunChunkReader<Tavik_Chunk_ModuleLinking>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("STPS"), &Tavik_RunChunkReader<Tavik_Chunk_StartPosition>);
}

void Tavik_Module_System::Shutdown() { Reset(); }

void Tavik_Module_System::Reset() {
    s_xHandler.Reset();
    Tavik_ModuleIndex_Conversion::ClearArray();
}

void Tavik_Module_System::Update(const Tavik_Vector_3* pxPosition, const int32_t* piModule) {
    Tavik_Module_Handler::g_bFirstRenderListModuleFound = true;
    if (UseModLinks) {
        s_xHandler.Update(pxPosition, piModule);
    } else {
        // The handler's own flag is saved and put back around the call, so switching links off
        // here does not overwrite a setting made on the handler itself.
        const bool bSavedUseLinks = s_xHandler.m_bUseLinks;
        // Every module counts as linked in: the handler's own no-links path marks them all visible.
        s_xHandler.m_bUseLinks = false;
        s_xHandler.Update(pxPosition, piModule);
        s_xHandler.m_bUseLinks = bSavedUseLinks;
    }
    // Runs after both branches, because the culling works on the render list that the handler's
    // Update has just chosen.
    s_xHandler.CullRenderListForCurCam();
}

void Tavik_Module_System::Render() {
    if (s_pfnRenderFunction != nullptr) {
        // The replacement takes over completely: Platform_Render is not called as well.
        s_pfnRenderFunction(s_xHandler);
        return;
    }
    s_xHandler.Platform_Render();
}

void Tavik_Module_System::BuildLinkedInListCallback(uint32_t uModule) {
    s_xHandler.BuildLinkedInListCallback(static_cast<int32_t>(uModule));
}
