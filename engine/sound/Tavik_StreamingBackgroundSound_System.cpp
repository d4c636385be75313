#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_StreamingBackgroundSound.h"

Tavik_String Tavik_StreamingBackgroundSound_System::s_xDefaultFilename;
uint32_t Tavik_StreamingBackgroundSound_System::s_uDefaultFilenameHash = 0;
float Tavik_StreamingBackgroundSound_System::s_fDefaultVolume = 1.0f;
uint32_t Tavik_StreamingBackgroundSound_System::s_uDefaultMixer = 0;
uint32_t Tavik_StreamingBackgroundSound_System::s_uFlags = 0;
int32_t Tavik_StreamingBackgroundSound_System::s_iNumberOfSounds = 0;
Tavik_StreamingBackgroundSound* Tavik_StreamingBackgroundSound_System::s_pxSounds = nullptr;
Tavik_AABB_Tree* Tavik_StreamingBackgroundSound_System::s_pxVolumeTree = nullptr;
bool Tavik_StreamingBackgroundSound_System::s_bFadeOut = false;
float Tavik_StreamingBackgroundSound_System::s_fFadeTimer = 0.0f;
Tavik_StreamingBackgroundSound_System::ActiveSound
    Tavik_StreamingBackgroundSound_System::s_axActiveSound[NUM_ACTIVE_SLOTS];

void Tavik_StreamingBackgroundSound_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SBSN"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_StreamingBackgroundSound>);
    SetStartValues();
}

void Tavik_StreamingBackgroundSound_System::SetStartValues() {
    s_xDefaultFilename.Clear();
    for (ActiveSound& xSlot : s_axActiveSound) {
        xSlot = ActiveSound();
    }
    s_uDefaultFilenameHash = 0;
    s_uDefaultMixer = 0;
    s_fDefaultVolume = 1.0f;
    s_uFlags = 0;
    s_fFadeTimer = 0.0f;
    s_bFadeOut = false;
}

void Tavik_StreamingBackgroundSound_System::Reset() {
    StopAll();
    FreeSounds();
    SetStartValues();
}

void Tavik_StreamingBackgroundSound_System::Shutdown() {
    StopAll();
    FreeSounds();
    s_xDefaultFilename.Clear();
}

void Tavik_StreamingBackgroundSound_System::Update() {}
void Tavik_StreamingBackgroundSound_System::Pause() {}
void Tavik_StreamingBackgroundSound_System::Unpause() {}

// No stream is ever opened yet, so stopping only empties the slots.
void Tavik_StreamingBackgroundSound_System::StopAll() {
    for (ActiveSound& xSlot : s_axActiveSound) {
        xSlot.m_iVolumeIndex = -1;
        xSlot.m_uFilenameHash = 0;
        xSlot.m_iHandle = -1;
    }
    s_bFadeOut = false;
}

void Tavik_StreamingBackgroundSound_System::NotifyMusicStarting(bool /*bFade*/) {}

void Tavik_StreamingBackgroundSound_System::SetSounds(Tavik_StreamingBackgroundSound* pxSounds, int32_t iCount,
                                                      Tavik_AABB_Tree* pxTree) {
    FreeSounds();
    s_pxSounds = pxSounds;
    s_iNumberOfSounds = pxSounds != nullptr ? iCount : 0;
    s_pxVolumeTree = pxTree;
}

void Tavik_StreamingBackgroundSound_System::FreeSounds() {
    delete[] s_pxSounds;
    s_pxSounds = nullptr;
    s_iNumberOfSounds = 0;
    delete s_pxVolumeTree;
    s_pxVolumeTree = nullptr;
}
