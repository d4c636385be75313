#include "game/fx/KX_PFX_BodyEffect_Scrambled.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/fx/Tavik_PFX_System.h"

uint32_t KX_PFX_BodyEffect_Scrambled::Create(const Tavik_Vector_3& position) {
    return CreateEffect<KX_PFX_BodyEffect_Scrambled>(position);
}

void KX_PFX_BodyEffect_Scrambled::CreatePFXSource(const Tavik_Vector_3& position) {
    MakeSource(position, kSourceTemplateHash);
}

uint32_t KX_PFX_BodyEffect_Scrambled::Keep(uint32_t effect, bool scrambled, const Tavik_Animation* body,
                                           const Tavik_Vector_3& position) {
    if (!scrambled) {
        End(effect);
        return 0;
    }
    // An id that names no live effect is stale (the registry is cleared at a level reset, and the suit
    // outlives it): a new effect is asked for, or the suit would never show it again.
    Tavik_PFX_Effect* const named = effect != 0 ? Tavik_PFX_System::s_xHandler.GetAnyEffect(effect) : nullptr;
    if (named == nullptr) {
        return Create(position);
    }
    // An id is only a number: the effect behind it is checked to be of this kind before use.
    auto* const running = dynamic_cast<KX_PFX_BodyEffect_Scrambled*>(named);
    // The effect reads the body's bones from the hierarchy system, as they stand for this draw.
    if (running != nullptr && PoseBonesInWorld(body)) {
        running->UpdatePosition(body);
    }
    return effect;
}

void KX_PFX_BodyEffect_Scrambled::End(uint32_t effect) {
    if (effect == 0) {
        return;
    }
    if (Tavik_PFX_Effect* const running = Tavik_PFX_System::s_xHandler.GetAnyEffect(effect)) {
        running->m_uState = Tavik_PFX_Effect::STATE_ENDING;
    }
}
