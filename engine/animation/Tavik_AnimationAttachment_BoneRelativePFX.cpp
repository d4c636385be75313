/*
 * Keeps a particle effect at a bone by handing it the attachment's world placement on each update.
 * The effect is held by handle and looked up at each use, so one that is gone is simply not found,
 * and NeedsDeleting then reports that the attachment can go too.
 */
#include "engine/animation/Tavik_AnimationAttachment_BoneRelativePFX.h"

#include <new>

#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"

Tavik_AnimationAttachment_BoneRelativePFX::Tavik_AnimationAttachment_BoneRelativePFX(unsigned int effectHandle,
                                                                                     bool ownsEffect)
    : m_uEffectHandle(effectHandle) {
    if (ownsEffect) {
        m_uFlags |= FLAG_OWNS_CARRIED;
    }
}

Tavik_AnimationAttachment_BoneRelativePFX::~Tavik_AnimationAttachment_BoneRelativePFX() {
    if ((m_uFlags & FLAG_OWNS_CARRIED) == 0) {
        return;
    }
    // An owned effect is only put into its ending state here, not destroyed; if the handle finds
    // nothing, there is nothing left to end.
    if (Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uEffectHandle)) {
        effect->m_uState = Tavik_PFX_Entity_Effect::STATE_ENDING;
    }
}

void Tavik_AnimationAttachment_BoneRelativePFX::Update(float) {
    Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uEffectHandle);
    if (effect == nullptr) {
        return;
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    // Without a valid placement the effect is not moved in this update.
    if (GetWorldRelativePosition(&position, &orientation)) {
        effect->SetPosition(position, orientation, false);
    }
}

bool Tavik_AnimationAttachment_BoneRelativePFX::NeedsDeleting() const {
    return Tavik_PFX_System::s_xHandler.GetEffect(m_uEffectHandle) == nullptr;
}

// The handle is copied rather than the effect, so either attachment moves the same effect.
Tavik_AnimationAttachment_BoneRelativePFX::Tavik_AnimationAttachment_BoneRelativePFX(
    const Tavik_AnimationAttachment_BoneRelativePFX* other)
    : Tavik_AnimationAttachment_BoneRelative(other), m_uEffectHandle(other != nullptr ? other->m_uEffectHandle : 0u) {}

Tavik_AnimationAttachment* Tavik_AnimationAttachment_BoneRelativePFX::Clone(Tavik_Animation* newParent) {
    // The clone shares the effect.
    Tavik_AnimationAttachment_BoneRelativePFX* const clone =
        new (std::nothrow) Tavik_AnimationAttachment_BoneRelativePFX(this);
    if (clone == nullptr) {
        return nullptr;
    }
    FinishClone(clone, newParent);
    return clone;
}
