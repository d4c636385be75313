/*
 * Holds the child animation for attachments that carry one, forwards drawing, colour and
 * line-of-sight calls to it, and decides when it is deleted. Two routes end the child:
 * OnParentDeletion when the owning flag is set, and the destructor when
 * m_bDeleteChildOnDestruction is set. Each drops the child's parent link before deleting it, and a
 * null child turns every forwarded call into a no-op or a miss.
 */
#include "engine/animation/Tavik_AnimationAttachment_AnimationCarrier.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelative.h"

template <class Base>
Tavik_AnimationAttachment_AnimationCarrier<Base>::~Tavik_AnimationAttachment_AnimationCarrier() {
    if (m_pxChild == nullptr) {
        return;
    }
    // This body runs before the base destructor clears m_pxParent, so the comparison still works
    // for an attachment deleted while linked. A child that meanwhile hangs on another parent keeps
    // its link.
    if (m_pxChild->m_pxParent == this->m_pxParent) {
        m_pxChild->m_pxParent = nullptr;
    }
    if (m_bDeleteChildOnDestruction) {
        // With no parent link the child's destructor does not come looking for this attachment again.
        m_pxChild->m_pxParent = nullptr;
        delete m_pxChild;
    }
    m_pxChild = nullptr;
}

// The child's link is cut first because the base call may delete this object, after which
// m_pxChild can no longer be read.
template <class Base>
void Tavik_AnimationAttachment_AnimationCarrier<Base>::UnlinkAttachment() {
    if (this->m_pxParent != nullptr && m_pxChild != nullptr) {
        m_pxChild->m_pxParent = nullptr;
    }
    Tavik_AnimationAttachment::UnlinkAttachment();
}

template <class Base>
bool Tavik_AnimationAttachment_AnimationCarrier<Base>::LOSTest(const Tavik_Vector_3& position,
                                                               Tavik_Matrix_3x3 orientation,
                                                               const Tavik_LOS_InputData* input,
                                                               Tavik_LOS_OutputData* output) const {
    return m_pxChild != nullptr && m_pxChild->LOSTest(position, orientation, input, output);
}

template <class Base>
void Tavik_AnimationAttachment_AnimationCarrier<Base>::SetAlpha(float alpha, bool toAttachments) {
    if (m_pxChild != nullptr) {
        m_pxChild->SetAlpha(alpha, toAttachments);
    }
}

template <class Base>
void Tavik_AnimationAttachment_AnimationCarrier<Base>::SetRGB(float red, float green, float blue,
                                                              bool toAttachments) {
    if (m_pxChild != nullptr) {
        m_pxChild->SetRGB(red, green, blue, toAttachments);
    }
}

// Reached from the base Render(renderFlags) with the render masks already applied, so the flags go
// to the child as they are.
template <class Base>
void Tavik_AnimationAttachment_AnimationCarrier<Base>::Render(const Tavik_Vector_3& position,
                                                              const Tavik_Matrix_3x3& orientation,
                                                              unsigned int renderFlags) {
    if (m_pxChild != nullptr) {
        m_pxChild->Render(position, orientation, renderFlags);
    }
}

template <class Base>
void Tavik_AnimationAttachment_AnimationCarrier<Base>::RenderShadow(const Tavik_Vector_3& position,
                                                                    const Tavik_Matrix_3x3& orientation,
                                                                    unsigned int renderFlags) {
    if (m_pxChild != nullptr) {
        m_pxChild->RenderShadow(position, orientation, renderFlags);
    }
}

template <class Base>
void Tavik_AnimationAttachment_AnimationCarrier<Base>::OnParentDeletion() {
    if ((this->m_uFlags & Tavik_AnimationAttachment::FLAG_OWNS_CARRIED) == 0 || m_pxChild == nullptr) {
        return;
    }
    // The pointer is cleared before the delete, so the destructor later finds no child and cannot
    // delete it again, even with m_bDeleteChildOnDestruction set.
    Tavik_Animation* const child = m_pxChild;
    m_pxChild = nullptr;
    child->m_pxParent = nullptr;
    delete child;
}

// Gives the clone its own copy of the child, so that two attachments never share one instance. If
// the allocation fails, the clone carries nothing and the null checks elsewhere cover it.
template <class Base>
void Tavik_AnimationAttachment_AnimationCarrier<Base>::CloneChildInto(Tavik_AnimationAttachment_AnimationCarrier* clone,
                                                                      Tavik_Animation* newParent) const {
    if (m_pxChild != nullptr) {
        clone->m_pxChild = new (std::nothrow) Tavik_Animation(m_pxChild);
        if (clone->m_pxChild != nullptr) {
            clone->m_pxChild->m_pxParent = newParent;
        }
    }
    // Nothing else is given the new child to delete, so the clone takes it on whatever the
    // source's setting was.
    clone->m_bDeleteChildOnDestruction = true;
}

// The member bodies live in this source file, so a further Base needs its own line here or its
// users will not link.
template class Tavik_AnimationAttachment_AnimationCarrier<Tavik_AnimationAttachment>;
template class Tavik_AnimationAttachment_AnimationCarrier<Tavik_AnimationAttachment_BoneRelative>;
