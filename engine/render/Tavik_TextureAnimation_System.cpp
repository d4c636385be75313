#include "engine/render/Tavik_TextureAnimation_System.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Chunk_TextureAnimation.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_TextureAnimation_Handler Tavik_TextureAnimation_System::s_xHandler;

Tavik_TextureAnimationSequence::~Tavik_TextureAnimationSequence() {
    Tavik_Free(m_pxFrames);
    m_pxFrames = nullptr;
    m_uNumFrames = 0;
}

void Tavik_TextureAnimationController::SetSequence(uint32_t uSequence) {
    if (uSequence != m_uSequence) {
        m_uSequence = uSequence;
        m_fTime = 0.0f;
    }
}

Tavik_TextureAnimation::~Tavik_TextureAnimation() { FreeSequences(); }

void Tavik_TextureAnimation::FreeSequences() {
    delete[] m_pxSequences;
    m_pxSequences = nullptr;
    m_uNumSequences = 0;
}

bool Tavik_TextureAnimation_Handler::NewAnimation(const char* pszName, Tavik_TextureAnimation*& pxAnimation) {
    pxAnimation = nullptr;
    if (IsReadOnly()) {
        return false;
    }
    const uint32_t uHash = Tavik_GetHashID(pszName);
    Tavik_TextureAnimation* pxExisting = GetDataByHash(uHash);
    if (pxExisting != nullptr) {
        pxAnimation = pxExisting;
        return false;
    }
    Tavik_TextureAnimation* pxNew = AddNode(uHash);
    if (pxNew == nullptr) {
        return false;
    }
    pxNew->m_xName.Set(pszName);
    pxAnimation = pxNew;
    return true;
}

Tavik_TextureAnimation* Tavik_TextureAnimation_Handler::GetAnimation(uint32_t uHash) {
    return uHash != 0 ? GetDataByHash(uHash) : nullptr;
}

void Tavik_TextureAnimation_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("TXAN"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_TextureAnimation>);
}

void Tavik_TextureAnimation_System::Shutdown() { s_xHandler.Clear(); }

void Tavik_TextureAnimation_System::Reset() { s_xHandler.Clear(); }
