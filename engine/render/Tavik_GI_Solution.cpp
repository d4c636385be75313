#include "engine/render/Tavik_GI_Solution.h"

#include "engine/render/Tavik_Chunk_GI_Solution.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_GI_Solution_Handler Tavik_GI_Solution::s_xHandler;

void Tavik_GI_Solution_Handler::Reset() {
    delete[] m_pxProbes;
    m_pxProbes = nullptr;
    m_uNumProbes = 0;
}

void Tavik_GI_Solution_Handler::SetSolution(Tavik_GI_Probe* pxProbes, uint32_t uCount,
                                            const float (&afOffsets)[NUM_TERMS], const float (&afScales)[NUM_TERMS]) {
    Reset();
    m_pxProbes = pxProbes;
    m_uNumProbes = pxProbes != nullptr ? uCount : 0;
    for (uint32_t u = 0; u < NUM_TERMS; ++u) {
        m_afOffsets[u] = afOffsets[u];
        m_afScales[u] = afScales[u];
    }
}

void Tavik_GI_Solution::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("GISN"), &Tavik_RunChunkReader<Tavik_Chunk_GI_Solution>);
}

void Tavik_GI_Solution::Shutdown() { s_xHandler.Reset(); }

void Tavik_GI_Solution::Reset() { s_xHandler.Reset(); }
