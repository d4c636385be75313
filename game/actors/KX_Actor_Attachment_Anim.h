// An actor attachment that is a whole animated model (a weapon, a backpack with moving parts): the model
// is linked into the parent animation at the marker, so the engine poses, times and draws it with the
// parent. The attachment owns the model.
#pragma once

#include "game/actors/KX_Actor_Attachment.h"

class KX_Actor_Attachment_Anim : public KX_Actor_Attachment {
public:
    // Takes ownership of the model (which may be null).
    KX_Actor_Attachment_Anim(KX_Actor_Attachment_System* system, uint32_t id, Tavik_Animation* model);
    // Deletes the attachments hung on the model, then the model (unless it could not be unlinked).
    ~KX_Actor_Attachment_Anim() override;

    // While linked the model moves with its parent; a hidden model's timers still advance.
    void Update() override;
    void Hide(bool hide) override;
    void SetHasShadow(bool on) override;
    // Unlinks from the old parent and links to the new one (unless hidden).
    void Initialise(Tavik_Animation* parent, uint32_t marker) override;
    using KX_Actor_Attachment::Initialise;
    // Kept only while unlinked.
    void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override;

    Tavik_Animation* GetAnimation() const { return m_pxModel; }
    // Gives the model back to the caller: the attachment no longer deletes it.
    void ReleaseModel() { m_pxModel = nullptr; }
    const Tavik_Vector_3& GetUnlinkedPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetUnlinkedOrientation() const { return m_xOrientation; }

private:
    // Links the model at the marker of the animation or, failing that, of anything attached to it.
    bool Link(Tavik_Animation* animation, uint32_t marker) override;
    // Takes the model out of whatever animation carries it; false when no carrier held it.
    bool Unlink();

    Tavik_Animation* m_pxModel;
    Tavik_Vector_3 m_xPosition{0.0f, 0.0f, 0.0f};
    Tavik_Matrix_3x3 m_xOrientation;
};
