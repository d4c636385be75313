/*
 * Moves a corona along with a marker. The constructor marks the corona as placed by an attachment,
 * Render passes it the position and direction without drawing anything itself, and
 * OnParentDeletion destroys it if owned. The corona is looked up by handle before it is changed,
 * so a missing one is skipped.
 */
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"

#include <new>

#include "engine/fx/Tavik_Corona_System.h"

Tavik_AnimationAttachment_Corona::Tavik_AnimationAttachment_Corona(int coronaHandle, bool ownsCorona)
    : m_iCoronaHandle(coronaHandle) {
    if (ownsCorona) {
        m_uFlags |= FLAG_OWNS_CARRIED;
    }
    if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(coronaHandle)) {
        corona->m_uFlags |= Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT;
    }
}

// The handle is not copied: it stays -1 until Clone puts in that of the new corona.
Tavik_AnimationAttachment_Corona::Tavik_AnimationAttachment_Corona(const Tavik_AnimationAttachment_Corona* other)
    : Tavik_AnimationAttachment(other) {}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_Corona::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment_Corona* const clone = new (std::nothrow) Tavik_AnimationAttachment_Corona(this);
    if (clone == nullptr) {
        return nullptr;
    }
    // The clone carries a copy of the corona, which it owns.
    clone->m_iCoronaHandle = Tavik_Corona_System::s_xHandler.CopyCorona(m_iCoronaHandle);
    clone->m_uFlags |= FLAG_OWNS_CARRIED;
    // The copying constructor does not mark a corona as the public one does, so it is done here.
    if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(clone->m_iCoronaHandle)) {
        corona->m_uFlags |= Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT;
    }
    FinishClone(clone, newParent);
    return clone;
}

void Tavik_AnimationAttachment_Corona::Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                              unsigned int) {
    Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_iCoronaHandle);
    if (corona == nullptr) {
        return;
    }
    corona->SetPosition(position);
    // Set anew by each Render call, so an attachment that is not rendered does not give its corona
    // this mark.
    corona->m_uFlags |= Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT_THIS_FRAME;
    // The marker's forward axis.
    corona->m_xDirection = orientation.GetColumn(2);
}

void Tavik_AnimationAttachment_Corona::OnParentDeletion() {
    if ((m_uFlags & FLAG_OWNS_CARRIED) != 0) {
        Tavik_Corona_System::s_xHandler.DestroyCorona(m_iCoronaHandle);
    }
}
