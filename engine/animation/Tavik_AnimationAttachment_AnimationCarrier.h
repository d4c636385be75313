// What every attachment that carries another animation instance does alike, whether it hangs at a marker or
// at a bone offset: it passes drawing, shadows, colour and line-of-sight tests on to the child, forgets the
// child when the child's owner deletes it, and disposes of it when the parent or the attachment ends.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment.h"

template <class Base>
class Tavik_AnimationAttachment_AnimationCarrier : public Base {
public:
    ~Tavik_AnimationAttachment_AnimationCarrier() override;

    void UnlinkAttachment() override;
    using Tavik_AnimationAttachment::UnlinkAttachment;
    bool LOSTest(const Tavik_Vector_3& position, Tavik_Matrix_3x3 orientation, const Tavik_LOS_InputData* input,
                 Tavik_LOS_OutputData* output) const override;
    Tavik_Animation* GetAttachedAnimation() const override { return m_pxChild; }
    void SetAlpha(float alpha, bool toAttachments) override;
    void SetRGB(float red, float green, float blue, bool toAttachments) override;
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                unsigned int renderFlags) override;
    using Tavik_AnimationAttachment::Render;
    void RenderShadow(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                      unsigned int renderFlags) override;
    void OnParentDeletion() override;
    void OnAttachedAnimationDeleted() override { m_pxChild = nullptr; }

    Tavik_Animation* m_pxChild = nullptr;
    bool m_bDeleteChildOnDestruction = false;

protected:
    explicit Tavik_AnimationAttachment_AnimationCarrier(Tavik_Animation* child) : m_pxChild(child) {}
    // The base copy, for Clone; the child is not copied here.
    explicit Tavik_AnimationAttachment_AnimationCarrier(const Base* other) : Base(other) {}

    // Gives a clone its own copy of the child, hung on newParent and deleted with the clone.
    void CloneChildInto(Tavik_AnimationAttachment_AnimationCarrier* clone, Tavik_Animation* newParent) const;
};

// Built in its source for the two bases it serves.
extern template class Tavik_AnimationAttachment_AnimationCarrier<Tavik_AnimationAttachment>;
