#include "engine/sound/Tavik_Chunk_ModuleReverb.h"

#include "engine/physics/Tavik_ModuleIndex_Conversion.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"

bool Tavik_Chunk_ModuleReverb::Process(Tavik_Chunk_Stream& xStream) const {
    Tavik_ModuleReverb_Handler& xHandler = Tavik_ModuleReverb_System::s_xHandler;
    const Tavik_ModuleReverb_Handler::ReverbType eDefault = m_xHeader.GetExtraWord(1);
    xHandler.m_eDefaultReverbType = eDefault;
    const bool bOk = ReadTypes(xStream);
    // The conversion never outlives its chunk, whatever the chunk held: a later per-module chunk must
    // not find this one's answer still standing.
    Tavik_ModuleIndex_Conversion::ClearArray();
    return bOk;
}

bool Tavik_Chunk_ModuleReverb::ReadTypes(Tavik_Chunk_Stream& xStream) const {
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    if (uCount == 0) {
        return true;
    }
    if (uCount > xStream.GetChunkBytesLeft() / 4u) {
        return false;
    }
    // The table always has one entry per loaded module, whatever the file's count; with no modules
    // loaded there is no table and every type read is dropped.
    Tavik_ModuleReverb_Handler& xHandler = Tavik_ModuleReverb_System::s_xHandler;
    const int32_t iLoaded = Tavik_Module_System::s_xHandler.GetNumModules();
    Tavik_ModuleIndex_Conversion::CheckNumberOfModules(uCount, static_cast<uint32_t>(iLoaded));
    // Rebuilding a table that exists resets the default to 0 after the header set it: a second table in
    // one level stands with default 0.
    bool bOk = xHandler.AllocateModuleData(iLoaded);
    for (uint32_t uModule = 0; bOk && uModule < uCount; ++uModule) {
        uint32_t uType = 0;
        bOk = Tavik_ReadChunkU32(xStream, uType);
        const int32_t iModule = Tavik_ModuleIndex_Conversion::ConvertIndex(uModule);
        if (bOk && iModule >= 0) {
            xHandler.SetModuleReverbType(iModule, uType);
        }
    }
    return bOk;
}
