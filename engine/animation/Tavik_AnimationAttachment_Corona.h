// A corona (a glow sprite) carried at a marker: the corona system draws it, the attachment only moves it and
// turns it along the marker's forward axis.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment.h"

class Tavik_AnimationAttachment_Corona : public Tavik_AnimationAttachment {
public:
    // ownsCorona: the corona is destroyed with the parent instance. A live corona is marked as placed by an
    // attachment, so the corona system leaves its position to us.
    Tavik_AnimationAttachment_Corona(int coronaHandle, bool ownsCorona);

    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                unsigned int renderFlags) override;
    using Tavik_AnimationAttachment::Render;
    void OnParentDeletion() override;

    int m_iCoronaHandle = -1;

protected:
    // The base copy (no corona yet), for Clone.
    explicit Tavik_AnimationAttachment_Corona(const Tavik_AnimationAttachment_Corona* other);
};
