/*
 * Holds a shape instance of its own and keeps it in step with the attachment: linking and
 * unlinking set its parent animation, drawing and shadowing move it to the placement passed in,
 * and line-of-sight tests go straight to it. The instance may be null after a failed allocation,
 * so the methods that use it check first and do without it.
 */
#include "engine/animation/Tavik_AnimationAttachment_Shape.h"

#include <new>

#include "engine/render/Tavik_Shape_Instance.h"

Tavik_AnimationAttachment_Shape::Tavik_AnimationAttachment_Shape(unsigned int shapeHash)
    : m_pxShapeInstance(new (std::nothrow) Tavik_Shape_Instance(shapeHash)) {
    m_uFlags |= FLAG_LINE_OF_SIGHT;
}

Tavik_AnimationAttachment_Shape::~Tavik_AnimationAttachment_Shape() {
    delete m_pxShapeInstance;
    m_pxShapeInstance = nullptr;
}

bool Tavik_AnimationAttachment_Shape::LinkAttachment(Tavik_Animation* parent, unsigned int markerHash,
                                                     bool deleteOnUnlink) {
    // A failed link may have deleted this object when deleteOnUnlink was set, so return before
    // reading any field.
    if (!Tavik_AnimationAttachment::LinkAttachment(parent, markerHash, deleteOnUnlink)) {
        return false;
    }
    if (m_pxShapeInstance != nullptr) {
        m_pxShapeInstance->SetParentAnimation(m_pxParent);
    }
    return true;
}

void Tavik_AnimationAttachment_Shape::UnlinkAttachment() {
    // The shape lets go of the parent before the base call, after which an attachment linked with
    // deleteOnUnlink may no longer exist.
    if (m_pxParent != nullptr && m_pxShapeInstance != nullptr) {
        m_pxShapeInstance->SetParentAnimation(nullptr);
    }
    Tavik_AnimationAttachment::UnlinkAttachment();
}

bool Tavik_AnimationAttachment_Shape::LOSTest(const Tavik_Vector_3& position, Tavik_Matrix_3x3 orientation,
                                              const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) const {
    return m_pxShapeInstance != nullptr && m_pxShapeInstance->LOSTest(position, orientation, input, output);
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_Shape::Clone(Tavik_Animation* newParent) {
    // The clone builds its own instance from the hash, so neither attachment deletes the other's.
    const unsigned int shapeHash = m_pxShapeInstance != nullptr ? m_pxShapeInstance->GetShapeHash() : 0u;
    Tavik_AnimationAttachment_Shape* const clone = new (std::nothrow) Tavik_AnimationAttachment_Shape(this, shapeHash);
    if (clone == nullptr) {
        return nullptr;
    }
    clone->m_uFlags |= FLAG_LINE_OF_SIGHT;
    if (clone->m_pxShapeInstance != nullptr) {
        // The new instance starts at the source's placement, so it has a sensible position before
        // its first Render.
        if (m_pxShapeInstance != nullptr) {
            clone->m_pxShapeInstance->SetNewPosAndOri(m_pxShapeInstance->GetPosition(),
                                                      m_pxShapeInstance->GetOrientation());
        }
        clone->m_pxShapeInstance->SetParentAnimation(newParent);
    }
    FinishClone(clone, newParent);
    return clone;
}

Tavik_AnimationAttachment_Shape::Tavik_AnimationAttachment_Shape(const Tavik_AnimationAttachment_Shape* other,
                                                                 unsigned int shapeHash)
    : Tavik_AnimationAttachment(other), m_pxShapeInstance(new (std::nothrow) Tavik_Shape_Instance(shapeHash)) {}

void Tavik_AnimationAttachment_Shape::SetAlpha(float alpha, bool) {
    if (m_pxShapeInstance != nullptr) {
        m_pxShapeInstance->SetAlpha(alpha);
    }
}

void Tavik_AnimationAttachment_Shape::Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                             unsigned int renderFlags) {
    if (m_pxShapeInstance == nullptr) {
        return;
    }
    // The placement is passed on even when the shape is not drawn, so the instance does not stay
    // behind at an old position while hidden.
    m_pxShapeInstance->SetNewPosAndOri(position, orientation);
    if ((renderFlags & RENDER_NOT_DRAWN) != 0) {
        return;
    }
    if ((renderFlags & RENDER_NO_SHADOW) != 0) {
        m_pxShapeInstance->AddFlags(Tavik_Shape_Instance::FLAG_NO_SHADOW);
    }
    m_pxShapeInstance->Render(0);
}

void Tavik_AnimationAttachment_Shape::RenderShadow(const Tavik_Vector_3& position,
                                                   const Tavik_Matrix_3x3& orientation, unsigned int renderFlags) {
    if (m_pxShapeInstance == nullptr) {
        return;
    }
    m_pxShapeInstance->SetNewPosAndOri(position, orientation);
    // Either flag is enough to suppress the shadow: an instance that is not drawn casts none.
    if ((renderFlags & (RENDER_NOT_DRAWN | RENDER_NO_SHADOW)) == 0) {
        m_pxShapeInstance->RenderShadow(0);
    }
}

void Tavik_AnimationAttachment_Shape::SetShape(unsigned int shapeHash) {
    if (m_pxShapeInstance != nullptr) {
        // The same instance takes the new shape, so pointers handed out by GetShapeInstance stay
        // valid.
        m_pxShapeInstance->SetShape(shapeHash);
    }
}
