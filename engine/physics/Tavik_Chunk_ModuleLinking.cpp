/*
 * Reads which modules each module links to and stores the lists on the loaded modules. Process
 * prepares the handler, checks the chunk's module count against its bytes and lets ReadLinks go
 * through the modules in chunk order, converting each chunk index to a loaded one. If any part
 * fails, the links of all loaded modules are freed.
 */
#include "engine/physics/Tavik_Chunk_ModuleLinking.h"

#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_ModuleIndex_Conversion.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

bool ReadLinks(Tavik_Chunk_Stream& xStream, uint32_t uChunkModules, Tavik_Module_Handler& xHandler) {
    const uint32_t uLoaded = static_cast<uint32_t>(xHandler.GetNumModules());
    for (uint32_t uModule = 0; uModule < uChunkModules; ++uModule) {
        uint32_t uNumLinks = 0;
        // Dividing the bytes left, rather than multiplying the count, cannot overflow; it also
        // keeps the product in the skip below in range.
        if (!Tavik_ReadChunkU32(xStream, uNumLinks) || uNumLinks > xStream.GetChunkBytesLeft() / 4u) {
            return false;
        }
        if (uNumLinks == 0) {
            continue;
        }
        const int32_t iModule = Tavik_ModuleIndex_Conversion::ConvertIndex(uModule);
        Tavik_Module* const pxModule = xHandler.GetModuleData(iModule);
        if (pxModule == nullptr) {
            // The links of a module with no loaded counterpart must still be passed over, or the
            // next count would be read from the middle of them.
            if (!xStream.SkipData(uNumLinks * 4u)) {
                return false;
            }
            continue;
        }
        if (!pxModule->CreateLinks(static_cast<int32_t>(uNumLinks))) {
            return false;
        }
        for (uint32_t uLink = 0; uLink < uNumLinks; ++uLink) {
            uint32_t uLinked = 0;
            if (!Tavik_ReadChunkU32(xStream, uLinked) || uLinked >= uLoaded) {
                return false;
            }
            pxModule->AddLink(static_cast<int32_t>(uLinked));
        }
    }
    return true;
}

}  // namespace

bool Tavik_Chunk_ModuleLinking::Process(Tavik_Chunk_Stream& xStream) const {
    if (Tavik_Environment_System::s_pxCurrentEnvironment == nullptr) {
        return false;
    }
    Tavik_Module_Handler& xHandler = Tavik_Module_System::s_xHandler;
    xHandler.PreLoad();
    bool bOk = true;
    // Any other version is accepted without reading links, so bOk stays true.
    if (m_xHeader.GetVersion() == kVersionWithLinks) {
        const uint32_t uChunkModules = m_xHeader.GetExtraWord(0);
        // Every module takes at least its count word.
        bOk = uChunkModules <= xStream.GetChunkBytesLeft() / 4u;
        if (bOk) {
            Tavik_ModuleIndex_Conversion::CheckNumberOfModules(uChunkModules,
                                                               static_cast<uint32_t>(xHandler.GetNumModules()));
            bOk = ReadLinks(xStream, uChunkModules, xHandler);
        }
        if (!bOk) {
            for (int32_t iModule = 0; iModule < xHandler.GetNumModules(); ++iModule) {
                xHandler.GetModuleData(iModule)->FreeLinks();
            }
        }
    }
    // Runs after a failed read and for versions without links as well.
    xHandler.SetLinksLoaded();
    Tavik_ModuleIndex_Conversion::ClearArray();
    return bOk;
}
