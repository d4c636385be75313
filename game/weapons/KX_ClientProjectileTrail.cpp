/*
 * Ride is the per-frame entry: it decides by the renewal mode whether to create the effect, move
 * it, or both, and hands the moving to MoveEffect, which applies the move mode. All the methods
 * share one effect id, where 0 means no trail. A nonzero id does not prove that the effect still
 * exists, so it is looked up again before each use.
 */
#include "game/weapons/KX_ClientProjectileTrail.h"

#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"

void KX_ClientProjectileTrail::MoveEffect(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    Tavik_PFX_Entity_Effect* const effect = m_uEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uEffect) : nullptr;
    if (effect == nullptr) {
        return;
    }
    switch (m_eMove) {
        case Move::POSITION_ONLY:
            effect->SetPosition(position, false);
            break;
        case Move::POSITION_THEN_ORIENTATION:
            effect->SetPosition(position, false);
            effect->SetOrientation(orientation, 0);
            break;
        case Move::POSITION_AND_ORIENTATION:
            effect->SetPosition(position, orientation, false);
            break;
    }
}

void KX_ClientProjectileTrail::Ride(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    switch (m_eRenewal) {
        case Renewal::CREATE_OR_MOVE:
            if (m_uEffect == 0) {
                m_uEffect = Tavik_PFX_Entity_Effect::Create(position, orientation, m_uTemplate, nullptr, m_usEffectFlags);
            } else {
                MoveEffect(position, orientation);
            }
            break;
        case Renewal::CREATE_THEN_MOVE:
            if (m_uEffect == 0) {
                m_uEffect = Tavik_PFX_Entity_Effect::Create(position, orientation, m_uTemplate, nullptr, m_usEffectFlags);
            }
            // No test of the new id is needed here: if creation gave 0, MoveEffect returns without
            // doing anything.
            MoveEffect(position, orientation);
            break;
        case Renewal::REPLACE_WHEN_DEAD:
            if (m_uEffect != 0 && Tavik_PFX_System::s_xHandler.GetEffect(m_uEffect) != nullptr) {
                MoveEffect(position, orientation);
            } else {
                // Reached with no id yet or with one whose effect is gone, so overwriting the id
                // leaves no running effect behind.
                m_uEffect = Tavik_PFX_Entity_Effect::Create(position, orientation, m_uTemplate, nullptr, m_usEffectFlags);
            }
            break;
    }
}

void KX_ClientProjectileTrail::Stop() {
    if (m_uEffect == 0) {
        return;
    }
    if (Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uEffect)) {
        effect->Stop(false);
    }
    // Clearing the id makes a second Stop harmless, such as the destructor's after an explicit
    // one, and lets a later Ride create a new trail.
    m_uEffect = 0;
}
