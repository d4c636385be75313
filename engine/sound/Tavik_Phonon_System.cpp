#include "engine/sound/Tavik_Phonon_System.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_Phonons.h"

Tavik_Phonon_Handler Tavik_Phonon_System::s_xHandler;
uint32_t Tavik_Phonon_System::s_uNextGuid = Tavik_Phonon_System::FIRST_AUTOMATIC_GUID;
float Tavik_Phonon_System::s_fVolumeScale = 1.0f;
bool Tavik_Phonon_System::s_bDisablePhonons = false;
uint32_t Tavik_Phonon_System::s_uNumPlayingPhonons = 0;

void Tavik_Phonon::CalculateLargestRadius() {
    m_fLargestRadius = m_bCuboidFalloff ? m_xCuboidOuterExtent.Length() : m_fOuterRadius;
}

Tavik_Phonon* Tavik_Phonon_Handler::AllocatePhonon(uint32_t uKey) {
    if (uKey == AUTOMATIC_KEY) {
        // Automatic keys skip any the level gave its emitters itself.
        do {
            uKey = Tavik_Phonon_System::s_uNextGuid++;
        } while (uKey == AUTOMATIC_KEY || m_xTree.GetDataByHash(uKey) != nullptr);
    } else if (m_xTree.GetDataByHash(uKey) != nullptr) {
        // Emitters are found by key: a second one under the same key could never be reached.
        return nullptr;
    }
    Tavik_Phonon* const pxPhonon = m_xTree.AddNode(uKey);
    if (pxPhonon != nullptr) {
        pxPhonon->m_uGuid = uKey;
    }
    return pxPhonon;
}

void Tavik_Phonon_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("PHON"), &Tavik_RunChunkReader<Tavik_Chunk_Phonons>);
}

void Tavik_Phonon_System::Silence() {}

void Tavik_Phonon_System::Shutdown() { s_xHandler.Clear(); }

void Tavik_Phonon_System::Reset() { s_xHandler.Clear(); }
