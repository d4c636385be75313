#include "game/ai/KX_AI_CodeWidgets.h"

#include "game/ai/KX_AI_Knowledge.h"
#include "game/core/KX_Connection.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"

const Tavik_Vector_3 KX_AI_CodeWidgets::axCompassPointVectors[8] = {
    {0.0f, 0.0f, 1.0f},     {0.707f, 0.0f, 0.707f},  {1.0f, 0.0f, 0.0f},  {0.707f, 0.0f, -0.707f},
    {0.0f, 0.0f, -1.0f},    {-0.707f, 0.0f, -0.707f}, {-1.0f, 0.0f, 0.0f}, {-0.707f, 0.0f, 0.707f},
};

Tavik_Vector_3 KX_AI_CodeWidgets::GetVectorFromCompassPoint(uint32_t point) {
    return axCompassPointVectors[point < 8 ? point : 0];
}

uint32_t KX_AI_CodeWidgets::AlertSourceOf(const KX_AI_Knowledge& record) {
    switch (record.m_eOrigin) {
        case KX_AI_KNOWLEDGE_SEEN: return KX_AI_ALERT_SIGHTING;
        case KX_AI_KNOWLEDGE_HEARD:
            switch (record.m_usDetail) {
                case 0: return 5;
                case 1:
                case 5: return KX_AI_ALERT_MOVEMENT;
                case 4: return KX_AI_ALERT_BULLET_IMPACT;
                case 6: return KX_AI_ALERT_EXPLOSION;
                default: return KX_AI_ALERT_GUNFIRE;
            }
        case KX_AI_KNOWLEDGE_FELT:
            return record.m_usDetail == 79 ? KX_AI_ALERT_MELEE : KX_AI_ALERT_HIT_OR_GRENADE;
        default: return KX_AI_ALERT_NONE;
    }
}

bool KX_AI_CodeWidgets::GetThreatDetails(KX_AI_System*& ai, uint32_t& threatGuid, Tavik_Vector_3& threatPosition,
                                         float& threatTime, bool& visible, float& visibleTime,
                                         KX_AI_TM_SwitchState* message) {
    if (ai == nullptr) {
        return false;
    }
    KX_ServerEntity_AITeam* const team = ai->GetTeam();
    if (message != nullptr) {
        threatGuid = message->m_uTargetGuid;
        threatPosition = message->m_xPosition;
        threatTime = 0.0f;
        visible = false;
        visibleTime = 0.0f;
        if (team != nullptr) {
            team->UpdateTargetGuid(ai->GetGuid(), threatGuid);
            team->AddTPEntry(threatGuid, threatPosition, message->m_eAlertSource);
        }
        return true;
    }
    const KX_AI_Knowledge* const best = ai->GetKnowledgeSystem().GetBestKnowledge();
    if (best == nullptr) {
        return false;
    }
    threatGuid = best->m_uGuid;
    threatPosition = best->m_xPosition;
    threatTime = best->m_fTimeStamp;
    visible = best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN;
    visibleTime = 0.0f;
    if (team != nullptr) {
        team->UpdateTargetGuid(ai->GetGuid(), threatGuid);
        team->AddTPEntry(threatGuid, threatPosition, AlertSourceOf(*best));
    }
    return true;
}

bool KX_AI_CodeWidgets::UpdateThreatDetails(KX_AI_System*& ai, uint32_t& threatGuid, Tavik_Vector_3& threatPosition,
                                            float& threatTime, bool& visible, float& visibleTime) {
    if (ai == nullptr) {
        return false;
    }
    KX_ServerEntity_AITeam* const team = ai->GetTeam();
    const KX_AI_Knowledge* const best = ai->GetKnowledgeSystem().GetBestKnowledge();
    if (best == nullptr) {
        if (threatGuid == 999) {
            return false;
        }
        visible = false;
        visibleTime = 0.0f;
        if (team == nullptr) {
            return false;
        }
        const KX_ServerEntity_AITeam::ThreatPosition* const entry = team->GetTPEntry(threatGuid);
        if (entry == nullptr || entry->m_xPosition.SqdDistanceTo(threatPosition) < 1.0f ||
            entry->m_fTimeStamp <= threatTime) {
            return false;
        }
        threatPosition = entry->m_xPosition;
        threatTime = entry->m_fTimeStamp;
        return true;
    }
    bool changed = false;
    if (best->m_uGuid != threatGuid) {
        threatGuid = best->m_uGuid;
        if (team != nullptr) {
            team->UpdateTargetGuid(ai->GetGuid(), threatGuid);
        }
        changed = true;
    }
    if (threatPosition == Tavik_Vector_3() || threatPosition.SqdDistanceTo(best->m_xPosition) >= 1.0f) {
        threatPosition = best->m_xPosition;
        threatTime = best->m_fTimeStamp;
        changed = true;
    }
    if (best->m_eOrigin != KX_AI_KNOWLEDGE_SEEN) {
        visible = false;
        visibleTime = 0.0f;
    } else {
        visible = true;
        visibleTime += ai->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    }
    if (team != nullptr) {
        team->AddTPEntry(threatGuid, threatPosition, AlertSourceOf(*best));
    }
    return changed;
}

void KX_AI_CodeWidgets::StartBurst(KX_AI_System& ai, uint32_t targetGuid) {
    KX_AI_Weapon_Manager& weapons = ai.GetWeaponManager();
    weapons.ShootBurst(targetGuid, nullptr);
    if (weapons.GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING) {
        KX_Connection::Log(2, u"NPC %u: burst at %u", ai.GetGuid(), targetGuid);
    }
}

bool KX_AI_CodeWidgets::UpdateShootState(KX_AI_System*& ai, ShootingState& state, float& burstPauseTimer,
                                         float& meleePauseTimer, uint32_t targetGuid, bool mayStart,
                                         bool keepFiring, bool fireNow, bool melee) {
    if (ai == nullptr) {
        return false;
    }
    KX_AI_Weapon_Manager& weapons = ai->GetWeaponManager();
    const float slice = ai->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    switch (state) {
        case SHOOTING_PAUSING:
            if (meleePauseTimer > 0.0f) {
                meleePauseTimer -= slice;
            } else if (melee) {
                weapons.MeleeAttack();
                meleePauseTimer += ai->GetTacticalSystem().GetMeleePauseTime();
            }
            if (fireNow && !melee) {
                StartBurst(*ai, targetGuid);
                state = SHOOTING_BURST;
                return false;
            }
            if (!mayStart || !keepFiring) {
                burstPauseTimer = 0.0f;
                return false;
            }
            if (melee) {
                burstPauseTimer = ai->GetTacticalSystem().GetMeleePauseTime();
                return false;
            }
            burstPauseTimer -= slice;
            if (burstPauseTimer <= 0.0f) {
                StartBurst(*ai, targetGuid);
                state = SHOOTING_BURST;
            }
            return false;
        case SHOOTING_BURST: {
            const int32_t status = weapons.GetStatus();
            if (status != KX_AI_Weapon_Manager::STATUS_RUNNING || !keepFiring) {
                weapons.AbortShootCommands(true);
                burstPauseTimer = weapons.GetBurstPauseTime();
                state = SHOOTING_PAUSING;
                return status == KX_AI_Weapon_Manager::STATUS_BURST_DONE;
            }
            if (melee) {
                weapons.AbortAllCommands();
                weapons.MeleeAttack();
                meleePauseTimer = ai->GetTacticalSystem().GetMeleePauseTime();
                state = SHOOTING_PAUSING;
            }
            return false;
        }
        default:
            if (weapons.GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING) {
                weapons.AbortShootCommands(true);
            }
            burstPauseTimer = weapons.GetBurstPauseTime();
            state = SHOOTING_PAUSING;
            return false;
    }
}
