/*
 * Pauses its AI as soon as it is built, then starts the turret behaviour in slot 0 on the first
 * Update that has an owner. After that Update does nothing more, and it returns false each time.
 */
#include "game/ai/goals/KX_AI_LTG_DodezaTurret.h"

#include <new>

#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_Behaviour_DodezaTurret.h"

namespace {
KX_AI_LongTermGoal* MakeTurret(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_DodezaTurret(owner);
}
}  // namespace

KX_AI_LTG_DodezaTurret::KX_AI_LTG_DodezaTurret(KX_AI_System* owner)
    : KX_AI_LongTermGoal(owner, KX_AI_LTG_DODEZA_TURRET) {
    if (m_pxOwner != nullptr) {
        m_pxOwner->SetPaused(true);
    }
}

void KX_AI_LTG_DodezaTurret::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_DODEZA_TURRET, &MakeTurret);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_DodezaTurret>(KX_AI_BEHAVIOUR_DODEZA_TURRET,
                                                                                "Dodeza Turret");
}

bool KX_AI_LTG_DodezaTurret::Update() {
    // The flag is set only together with the creation, so an update without an owner leaves the
    // start to a later one.
    if (m_iBehaviourStarted != 1 && m_pxOwner != nullptr) {
        m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_DODEZA_TURRET, KX_AI_SLOT_0, nullptr);
        m_iBehaviourStarted = 1;
    }
    return false;
}
