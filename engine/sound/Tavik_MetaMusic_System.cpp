#include "engine/sound/Tavik_MetaMusic_System.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_MetaMusic.h"

Tavik_MetaMusic_Handler Tavik_MetaMusic_System::s_xHandler;

Tavik_MetaMusic& Tavik_MetaMusic::operator=(Tavik_MetaMusic&& xOther) noexcept {
    if (this == &xOther) {
        return *this;
    }
    m_xName = xOther.m_xName;
    m_uID = xOther.m_uID;
    m_fIdleTimeLimit = xOther.m_fIdleTimeLimit;
    for (uint32_t u = 0; u < NUM_MAIN_STATES; ++u) {
        m_afTempo[u] = xOther.m_afTempo[u];
        m_afBeatsPerBar[u] = xOther.m_afBeatsPerBar[u];
    }
    m_fVolume = xOther.m_fVolume;
    for (uint32_t u = 0; u < NUM_STATES; ++u) {
        m_axStates[u] = xOther.m_axStates[u];
    }
    SetFiles(xOther.m_pxFiles, xOther.m_iNumFiles);
    xOther.m_pxFiles = nullptr;
    xOther.m_iNumFiles = 0;
    m_iDefaultState = xOther.m_iDefaultState;
    m_uFlags = xOther.m_uFlags;
    return *this;
}

void Tavik_MetaMusic::SetFiles(Tavik_MetaMusic_File* pxFiles, int32_t iNumFiles) {
    if (pxFiles != m_pxFiles) {
        delete[] m_pxFiles;
    }
    m_pxFiles = pxFiles;
    m_iNumFiles = pxFiles != nullptr ? iNumFiles : 0;
}

void Tavik_MetaMusic_Handler::SetTracks(Tavik_MetaMusic* pxTracks, int32_t iNumTracks) {
    Clear();
    m_pxTracks = pxTracks;
    m_iNumTracks = pxTracks != nullptr ? iNumTracks : 0;
}

void Tavik_MetaMusic_Handler::Clear() {
    delete[] m_pxTracks;
    m_pxTracks = nullptr;
    m_iNumTracks = 0;
}

const Tavik_MetaMusic* Tavik_MetaMusic_Handler::GetTrack(int32_t iIndex) const {
    return iIndex >= 0 && iIndex < m_iNumTracks ? &m_pxTracks[iIndex] : nullptr;
}

void Tavik_MetaMusic_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("MMUS"), &Tavik_RunChunkReader<Tavik_Chunk_MetaMusic>);
}

void Tavik_MetaMusic_System::Shutdown() {
    StopTrack(true);
    s_xHandler.Clear();
}

void Tavik_MetaMusic_System::Reset() { Shutdown(); }

// Nothing plays yet.
void Tavik_MetaMusic_System::StopTrack(bool /*bImmediately*/) {}
void Tavik_MetaMusic_System::Update() {}
void Tavik_MetaMusic_System::Pause(bool /*bImmediately*/) {}
void Tavik_MetaMusic_System::PauseAndReleaseSound(bool /*bImmediately*/) {}
void Tavik_MetaMusic_System::Unpause() {}
