#include "engine/animation/Tavik_Animation_Posable.h"

Tavik_Animation_Posable::Tavik_Animation_Posable(unsigned int skinHash) : Tavik_Animation(skinHash) {
    m_bPosable = true;
}

void Tavik_Animation_Posable::Copy(const Tavik_Animation* other, bool copySkin, bool copyAllStatuses,
                                   bool copyAttachments) {
    Tavik_Animation::Copy(other, copySkin, copyAllStatuses, copyAttachments);
    if (other != nullptr && other != this && other->IsPosable()) {
        const Tavik_Animation_Posable* const posable = static_cast<const Tavik_Animation_Posable*>(other);
        m_xHipOrientation = posable->m_xHipOrientation;
        m_xHeadOrientation = posable->m_xHeadOrientation;
    }
}

void Tavik_Animation_Posable::ResetAllOrientations() {
    m_xHipOrientation.Set(0.0f, 0.0f, 0.0f);
    m_xHeadOrientation.Set(0.0f, 0.0f, 0.0f);
}
