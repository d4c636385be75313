/*
 * Copies a facing, cone and stand time from the parameter block, then turns the NPC to look
 * directions chosen around that facing.
 */
#include "game/ai/KX_AI_Action_StandGuardDiscreet.h"

#include "game/ai/KX_AI_System.h"

KX_AI_Action_StandGuardDiscreet::KX_AI_Action_StandGuardDiscreet(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_STAND_GUARD_DISCREET, "Stand Guard Discreet") {
    // Restart ignores a null block and keeps the old values, so the constructor must fail the
    // action itself.
    if (parameters == nullptr) {
        FinishAndFail();
        return;
    }
    Restart(parameters);
}

void KX_AI_Action_StandGuardDiscreet::Restart(void* parameters) {
    const auto* const block = static_cast<const KX_AI_DiscreetGuardParameters*>(parameters);
    if (block == nullptr) {
        return;
    }
    m_xFacing = block->m_xFacing;
    m_fLookCone = block->m_fLookCone;
    m_fStandTimer = block->m_fStandTime;
    m_bTimed = block->m_fStandTime > 0.0f;
    m_xLookDirection = m_xFacing;
    m_fLookTimer = NewLookPeriod();
}

void KX_AI_Action_StandGuardDiscreet::Update() {
    if (m_bFailed) {
        return;
    }
    // The null pointer stands for "no time limit"; m_bTimed keeps that choice apart from the
    // running timer.
    if (StepLookingAbout(m_bTimed ? &m_fStandTimer : nullptr, m_fLookTimer, LookRestart::kSetPeriod)) {
        m_xLookDirection = NewLookDirection(m_xFacing, m_fLookCone);
    }
    Movement().RotateToDirection(m_xLookDirection, false);
}
