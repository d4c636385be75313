// An actor attachment that is a static shape (a helmet, air tanks): an engine shape attachment, owned,
// linked into the parent animation at the marker so that the engine places and draws it.
#pragma once

#include "game/actors/KX_Actor_Attachment.h"

class Tavik_AnimationAttachment_Shape;

class KX_Actor_Attachment_Shape : public KX_Actor_Attachment {
public:
    // Makes the engine attachment for the shape and gives it the attachment ID.
    KX_Actor_Attachment_Shape(KX_Actor_Attachment_System* system, uint32_t id, uint32_t shapeHash);
    ~KX_Actor_Attachment_Shape() override;

    // Only an unlinked shape is looked at, so that a missing marker hides it.
    void Update() override;
    void Hide(bool hide) override;
    void SetHasShadow(bool on) override;
    void Initialise(Tavik_Animation* parent, uint32_t marker) override;
    using KX_Actor_Attachment::Initialise;

    Tavik_AnimationAttachment_Shape* GetEngineAttachment() const { return m_pxEngineAttachment; }
    // Null when memory ran out: the attachment is then never linked.
    bool IsValid() const { return m_pxEngineAttachment != nullptr; }

private:
    // Links at the marker of the animation or, failing that, of anything attached to it (depth first).
    bool Link(Tavik_Animation* animation, uint32_t marker) override;

    Tavik_AnimationAttachment_Shape* m_pxEngineAttachment;
};
