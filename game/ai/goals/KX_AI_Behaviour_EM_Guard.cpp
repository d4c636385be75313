/*
 * Walks a gunner to the use place of his preset emplacement and then keeps him there on a discreet
 * guard action. The constructor starts the walk; Update swaps one action for the other and
 * finishes the behaviour when the guard action ends.
 */
#include "game/ai/goals/KX_AI_Behaviour_EM_Guard.h"

#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Action_StandGuardDiscreet.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_LTG_Emplacementman.h"
#include "game/machines/KX_ServerEntity_TakeFocusObject.h"

KX_AI_Behaviour_EM_Guard::KX_AI_Behaviour_EM_Guard(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_EM_GUARD) {
    const auto* const guard = static_cast<const KX_AI_GuardParameters*>(parameter);
    // The lookup can fail for null parameters and for a guid that finds no object; both leave
    // emplacement null and end the behaviour before an action is created.
    const KX_ServerEntity_TakeFocusObject* const emplacement =
        guard != nullptr ? KX_ServerEntity_TakeFocusObject::FindEntity(guard->m_uPresetEmplacementGuid) : nullptr;
    if (emplacement == nullptr) {
        m_bFinished = true;
        return;
    }
    KX_AI_PointAndFacing place;
    KX_AI_LTG_Emplacementman::UsePlace(*emplacement, place);
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0, &place);
    m_iState = STATE_WALKING_TO_GUN;
}

void KX_AI_Behaviour_EM_Guard::Update() {
    if (m_bFinished) {
        return;
    }
    switch (m_iState) {
        case STATE_WALKING_TO_GUN:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_TO_POINT_ORIENT)) {
                KX_AI_DiscreetGuardParameters stand;
                // Takes the facing he has on arrival, which the walk was asked to line up with the
                // gun, as the middle of his watch.
                stand.m_xFacing = m_pxOwner->GetMovementSystem().GetOrientation().GetColumn(2);
                stand.m_fLookCone = kLookCone;
                stand.m_fStandTime = 0.0f;
                m_pxOwner->CreateAction(KX_AI_ACTION_STAND_GUARD_DISCREET, KX_AI_SLOT_0, &stand);
                m_iState = STATE_STANDING_GUARD;
            }
            break;
        case STATE_STANDING_GUARD:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_STAND_GUARD_DISCREET)) {
                m_bFinished = true;
            }
            break;
        default: break;
    }
}
