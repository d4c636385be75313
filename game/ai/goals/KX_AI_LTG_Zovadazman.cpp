/*
 * Builds a soldier goal on the sniper goal by handing it its own goal type, defend behaviour and
 * slot 0, and overrides how it is animated and how it answers state requests. RegisterClasses ties
 * the goal type to its factory and registers both behaviours, so it has to run before the AI
 * system can make this goal by type.
 */
#include "game/ai/goals/KX_AI_LTG_Zovadazman.h"

#include <new>

#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_Behaviour_LZM_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_S_Suspicious.h"

namespace {
// The type argument is ignored because the constructor passes its own; a failed allocation gives
// null instead of throwing.
KX_AI_LongTermGoal* MakeZovadazman(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Zovadazman(owner);
}
}  // namespace

KX_AI_LTG_Zovadazman::KX_AI_LTG_Zovadazman(KX_AI_System* owner)
    : KX_AI_LTG_Sniper(owner, KX_AI_LTG_ZOVADAZMAN, KX_AI_BEHAVIOUR_LZM_DEFEND, KX_AI_SLOT_0) {}

void KX_AI_LTG_Zovadazman::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_ZOVADAZMAN, &MakeZovadazman);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_S_Suspicious>(KX_AI_BEHAVIOUR_S_SUSPICIOUS,
                                                                                "Sniper Suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_LZM_Defend>(KX_AI_BEHAVIOUR_LZM_DEFEND,
                                                                              "Zovadaz Defend");
}

void KX_AI_LTG_Zovadazman::ApplyFlags() {
    if (m_pxOwner != nullptr) {
        m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimCrouched);
    }
}

void KX_AI_LTG_Zovadazman::HandleStateRequestMessage() {
    // Only this copy is changed: an attack request that arrives while scrambled is switched as
    // suspicious, while m_xPendingRequest still says attack.
    uint32_t state = m_xPendingRequest.m_eState;
    // A soldier in panic can only grow suspicious, whatever was asked.
    if (m_iState == STATE_FLEEING || m_iState == STATE_SCRAMBLED) {
        state = KX_AI_STATE_SUSPICIOUS;
    }
    SwitchKeepingRequest(state);
}
