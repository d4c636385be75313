// A static shape carried at a marker (a helmet, a backpack): an owned shape instance placed, drawn, shadowed
// and line-of-sight tested where the marker is.
#pragma once

#include "engine/animation/Tavik_AnimationAttachment.h"

class Tavik_Shape_Instance;

class Tavik_AnimationAttachment_Shape : public Tavik_AnimationAttachment {
public:
    // Creates the shape instance; takes part in line-of-sight tests.
    explicit Tavik_AnimationAttachment_Shape(unsigned int shapeHash);
    ~Tavik_AnimationAttachment_Shape() override;

    bool LinkAttachment(Tavik_Animation* parent, unsigned int markerHash, bool deleteOnUnlink) override;
    using Tavik_AnimationAttachment::LinkAttachment;
    void UnlinkAttachment() override;
    using Tavik_AnimationAttachment::UnlinkAttachment;
    bool LOSTest(const Tavik_Vector_3& position, Tavik_Matrix_3x3 orientation, const Tavik_LOS_InputData* input,
                 Tavik_LOS_OutputData* output) const override;
    Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent) override;
    void SetAlpha(float alpha, bool toAttachments) override;
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                unsigned int renderFlags) override;
    using Tavik_AnimationAttachment::Render;
    void RenderShadow(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                      unsigned int renderFlags) override;

    void SetShape(unsigned int shapeHash);
    Tavik_Shape_Instance* GetShapeInstance() const { return m_pxShapeInstance; }

    // Owned; null when memory ran out.
    Tavik_Shape_Instance* m_pxShapeInstance = nullptr;

protected:
    // The base copy with a new instance of the shape, for Clone.
    Tavik_AnimationAttachment_Shape(const Tavik_AnimationAttachment_Shape* other, unsigned int shapeHash);
};
