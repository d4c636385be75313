/*
 * Builds animated models and links them to a parent model under an ID, with failure passed along
 * as null so that the calls can be chained without checks in between.
 */
#include "game/vehicles/KX_AttachedModel.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"

Tavik_Animation* KX_AttachedModel::Make(uint32_t skin, uint32_t clip, bool looped) {
    Tavik_Animation* const model = new (std::nothrow) Tavik_Animation(skin);
    if (model != nullptr) {
        model->StartAnim(clip, looped, false, false);
    }
    return model;
}

Tavik_Animation* KX_AttachedModel::Hang(Tavik_Animation* parent, Tavik_Animation* model, uint32_t marker, uint32_t id) {
    if (model == nullptr) {
        return nullptr;
    }
    // Hang takes over the model whether it succeeds or not: after a null result the caller's
    // pointer is already deleted and must not be used.
    if (parent == nullptr || !parent->LinkAnimation(model, marker, true, static_cast<int>(id))) {
        delete model;
        return nullptr;
    }
    return model;
}

Tavik_Animation* KX_AttachedModel::MakeAndHang(Tavik_Animation* parent, uint32_t skin, uint32_t clip, bool looped,
                                               uint32_t marker, uint32_t id) {
    // The parent is tested before Make, so no model is built only to be deleted. A null from Make
    // passes through Hang unharmed.
    return parent != nullptr ? Hang(parent, Make(skin, clip, looped), marker, id) : nullptr;
}

Tavik_AnimationAttachment* KX_AttachedModel::Find(Tavik_Animation* parent, uint32_t id) {
    return parent != nullptr ? parent->GetAttachmentByID(static_cast<int>(id)) : nullptr;
}

Tavik_Animation* KX_AttachedModel::FindModel(Tavik_Animation* parent, uint32_t id) {
    const Tavik_AnimationAttachment* const attachment = Find(parent, id);
    return attachment != nullptr ? attachment->GetAttachedAnimation() : nullptr;
}
