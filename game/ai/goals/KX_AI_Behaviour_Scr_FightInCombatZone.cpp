/*
 * All the work is done in the constructor, and once the zone has been found nothing here ends the
 * behaviour.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scr_FightInCombatZone.h"

#include "game/ai/KX_Msg_AI_Orders.h"
#include "game/ai/KX_ServerEntity_AI_CombatZone.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"

KX_AI_Behaviour_Scr_FightInCombatZone::KX_AI_Behaviour_Scr_FightInCombatZone(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SCR_FIGHT_IN_COMBAT_ZONE) {
    KX_Msg_AI_ScrFightInCombatZone order;
    if (KX_AI_Behaviour_Scripted::ReadOrder(parameter, order)) {
        m_uCombatZoneGuid = order.m_uCombatZoneGuid;
    }
    // An order that could not be read leaves 999, so it finishes here like one naming an unknown
    // zone.
    if (m_uCombatZoneGuid == 999 || KX_ServerEntity_AI_CombatZone::FindEntity(m_uCombatZoneGuid) == nullptr) {
        m_bFinished = true;
    }
}
