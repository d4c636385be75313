/*
 * Helpers that behaviours share for following a threat and for pacing their shots. The caller owns
 * all the running state (guid, position, timers, shooting state) and passes it in by reference on
 * each update, so the same variables must be kept from call to call. GetThreatDetails fills in the
 * threat values at the start and UpdateThreatDetails then keeps them current; both pass what they
 * learn to the team, whose entries serve in turn when the NPC has no knowledge of its own.
 * UpdateShootState runs separately as a small state machine over the weapon manager.
 */
#include "game/ai/KX_AI_CodeWidgets.h"

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"

#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Connection.h"

namespace {
// A threat has moved once it is this far (squared, 1 m) from where it was held.
constexpr float kMovedDistanceSq = 1.0f;
// A friend within this range who stands within this (squared) distance of the end of an NPC's route is
// taken to be going to the same spot.
constexpr float kFriendRange = 3.0f;
constexpr float kFriendAtRouteEndSq = 2.0f;
constexpr uint16_t kMeleeWeapon = 79;
}  // namespace

// Starts at +z and goes round in 45 degree steps through +x. The order must match
// KX_AI_CompassPoints, whose values index it.
const Tavik_Vector_3 KX_AI_CodeWidgets::axCompassPointVectors[8] = {
    Tavik_Vector_3(0.0f, 0.0f, 1.0f),     Tavik_Vector_3(0.707f, 0.0f, 0.707f),   Tavik_Vector_3(1.0f, 0.0f, 0.0f),
    Tavik_Vector_3(0.707f, 0.0f, -0.707f), Tavik_Vector_3(0.0f, 0.0f, -1.0f),     Tavik_Vector_3(-0.707f, 0.0f, -0.707f),
    Tavik_Vector_3(-1.0f, 0.0f, 0.0f),    Tavik_Vector_3(-0.707f, 0.0f, 0.707f),
};

Tavik_Vector_3 KX_AI_CodeWidgets::GetVectorFromCompassPoint(KX_AI_CompassPoints point) {
    // A value above NW reads the N entry instead of running past the table.
    return axCompassPointVectors[point > KX_AI_COMPASS_NW ? KX_AI_COMPASS_N : point];
}

uint32_t KX_AI_CodeWidgets::GetAlertSource(const KX_AI_Knowledge& knowledge) {
    switch (knowledge.m_eOrigin) {
        case KX_AI_KNOWLEDGE_SEEN:
            return KX_AI_ALERT_SIGHTING;
        case KX_AI_KNOWLEDGE_HEARD:
            // For heard knowledge the detail is a kind of sound; in the outer default it is
            // compared with a weapon number, so the two must not be mixed.
            switch (knowledge.m_usDetail) {
                case 4: return KX_AI_ALERT_BULLET_IMPACT;
                case 6: return KX_AI_ALERT_EXPLOSION;
                case 2: return KX_AI_ALERT_GUNFIRE;
                default: return KX_AI_ALERT_MOVEMENT;
            }
        default:
            return knowledge.m_usDetail == kMeleeWeapon ? KX_AI_ALERT_MELEE : KX_AI_ALERT_HIT_OR_GRENADE;
    }
}

bool KX_AI_CodeWidgets::FriendStandsAtRouteEnd(KX_AI_System& ai) {
    const KX_AI_Movement_System& movement = ai.GetMovementSystem();
    float friendDistance = 0.0f;
    // The search takes every friend within its 15 m cache, so the 3 m is tested here.
    const KX_ServerActor_NPC* const mate =
        ai.GetTacticalSystem().GetNearestNPC(friendDistance, kFriendRange, KX_AI_Tactical_System::kFriendly);
    // Without a route there is no end point to measure from, so this test must come before
    // GetFinalPoint.
    if (mate == nullptr || !(friendDistance < kFriendRange) || movement.GetRouteLength() <= 0) {
        return false;
    }
    const Tavik_Vector_3& end = movement.GetFinalPoint();
    const float mateToEndSq = mate->GetPosition().SqdDistanceTo(end);
    // The friend must also be nearer the end than this NPC. A friend 1 m from it counts when the
    // NPC is 3 m away (1 against 9), but not when the NPC is 0.5 m away (1 against 0.25).
    return mateToEndSq < kFriendAtRouteEndSq && mateToEndSq < movement.GetPosition().SqdDistanceTo(end);
}

bool KX_AI_CodeWidgets::TrackUnseenThreat(KX_AI_System& ai, uint32_t threatGuid, bool& visible,
                                          Tavik_Vector_3& threatPosition, float& unseenTimer,
                                          Tavik_Vector_3& lastSeenPosition, float stayedLimit, float movedLimit) {
    constexpr float kMovedSq = 10.0f;
    const KX_AI_Knowledge* const best = ai.GetKnowledgeSystem().GetBestKnowledge();
    bool lost = false;
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        unseenTimer = 0.0f;
    } else {
        // A timer of exactly 0 doubles as the mark that the threat was seen at the last update, so
        // the caller should not reset it for other reasons.
        const bool wasSeen = unseenTimer == 0.0f;
        unseenTimer += ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
        const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(threatGuid);
        if (actor == nullptr || actor->GetHealth() <= 0.0f) {
            // A threat that is gone or has no health left is given up at once, whatever the timer
            // says.
            lost = true;
        } else {
            visible = false;
            threatPosition = actor->GetPosition();
            if (wasSeen) {
                // Stored only on the first unseen update, so it stays fixed while threatPosition
                // goes on following the actor.
                lastSeenPosition = threatPosition;
            }
        }
    }
    const float movedSq = threatPosition.SqdDistanceTo(lastSeenPosition);
    // The limit depends on how far the threat has gone since it was lost from sight: 2 m gives 4,
    // below 10, and stayedLimit applies; 4 m gives 16, and movedLimit applies.
    return lost || unseenTimer > (movedSq < kMovedSq ? stayedLimit : movedLimit);
}

bool KX_AI_CodeWidgets::GetThreatDetails(KX_AI_System*& ai, unsigned& threatGuid, Tavik_Vector_3& threatPosition,
                                         float& threatTime, bool& visible, float& visibleTime,
                                         KX_AI_TM_SwitchState* message) {
    if (ai == nullptr) {
        return false;
    }
    KX_ServerEntity_AITeam* const team = ai->GetTeam();
    // A message takes precedence over the NPC's own knowledge. When neither exists the function
    // returns false and leaves the outputs untouched.
    if (message != nullptr) {
        threatGuid = message->m_uTargetGuid;
        threatPosition = message->m_xPosition;
        // Time 0 lets a team entry with any later time stamp pass the "newer" test in
        // UpdateThreatDetails.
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
        team->AddTPEntry(threatGuid, threatPosition, GetAlertSource(*best));
    }
    return true;
}

bool KX_AI_CodeWidgets::UpdateThreatDetails(KX_AI_System*& ai, unsigned& threatGuid, Tavik_Vector_3& threatPosition,
                                            float& threatTime, bool& visible, float& visibleTime) {
    if (ai == nullptr) {
        return false;
    }
    KX_ServerEntity_AITeam* const team = ai->GetTeam();
    const KX_AI_Knowledge* const best = ai->GetKnowledgeSystem().GetBestKnowledge();
    // With no knowledge of his own, the NPC falls back on the team's entry for the same threat. It
    // is taken only if it is at least 1 m from the held position and newer, so old or barely
    // different reports do not count as a change.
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
        if (entry == nullptr || (entry->m_xPosition - threatPosition).LengthSquared() < kMovedDistanceSq ||
            !(entry->m_fTimeStamp > threatTime)) {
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
    // A position of exactly zero is treated as not yet set, so the known position is taken even if
    // it lies within 1 m of the origin.
    const bool atOrigin = threatPosition.x == 0.0f && threatPosition.y == 0.0f && threatPosition.z == 0.0f;
    // Smaller moves are not copied: a threat 0.5 m away from the held position (0.25 squared)
    // leaves both the position and its time as they were.
    if (atOrigin || !((threatPosition - best->m_xPosition).LengthSquared() < kMovedDistanceSq)) {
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
        // The team gets the held position on each update with knowledge, not only when something
        // changed.
        team->AddTPEntry(threatGuid, threatPosition, GetAlertSource(*best));
    }
    return changed;
}

void KX_AI_CodeWidgets::StartBurst(KX_AI_System& ai, unsigned targetGuid) {
    KX_AI_Weapon_Manager& weapons = ai.GetWeaponManager();
    weapons.ShootBurst(targetGuid, nullptr);
    // Logged only if the burst really runs. UpdateShootState enters SHOOTING_BURST either way, and
    // its next call turns a burst that is not running back into a pause.
    if (weapons.GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING) {
        KX_Connection::Log(2, u"NPC %u: burst at %u", ai.GetGuid(), targetGuid);
    }
}

bool KX_AI_CodeWidgets::UpdateShootState(KX_AI_System*& ai, ShootingState& state, float& burstTimer,
                                         float& meleeTimer, unsigned targetGuid, bool mayStart, bool keepFiring,
                                         bool fireNow, bool melee) {
    if (ai == nullptr) {
        return false;
    }
    KX_AI_Weapon_Manager& weapons = ai->GetWeaponManager();
    const float slice = ai->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    // Each pause that is set draws its own length from the shared generator, and only then: the draws
    // of every NPC share one sequence, so a draw made and thrown away shifts everyone's later choices.
    KX_AI_Tactical_System& tactics = ai->GetTacticalSystem();
    switch (state) {
        case SHOOTING_PAUSING:
            // The melee pause runs down whether or not firing is allowed, and a blow is struck
            // only once it is over.
            if (meleeTimer > 0.0f) {
                meleeTimer -= slice;
            } else if (melee) {
                weapons.MeleeAttack();
                // Adding instead of setting carries the overshoot over: a timer at -0.1 with a
                // pause of 1 becomes 0.9.
                meleeTimer += tactics.GetMeleePauseTime();
            }
            // fireNow skips the burst pause as well as the mayStart and keepFiring tests below,
            // but not melee.
            if (fireNow && !melee) {
                StartBurst(*ai, targetGuid);
                state = SHOOTING_BURST;
                return false;
            }
            if (!mayStart || !keepFiring) {
                // Clearing the timer means the first update that allows firing again can start a
                // burst without a wait.
                burstTimer = 0.0f;
                return false;
            }
            if (melee) {
                // Set again on each update with melee, so a whole melee pause must pass after
                // melee ends before a burst starts.
                burstTimer = tactics.GetMeleePauseTime();
                return false;
            }
            burstTimer -= slice;
            if (burstTimer <= 0.0f) {
                StartBurst(*ai, targetGuid);
                state = SHOOTING_BURST;
            }
            return false;
        case SHOOTING_BURST: {
            const int32_t status = weapons.GetStatus();
            // The burst ended by itself or firing is no longer wanted. Both lead to a pause, but
            // only STATUS_BURST_DONE returns true, so a burst cut short is not reported as
            // completed.
            if (status != KX_AI_Weapon_Manager::STATUS_RUNNING || !keepFiring) {
                weapons.AbortShootCommands(true);
                burstTimer = weapons.GetBurstPauseTime();
                state = SHOOTING_PAUSING;
                return status == KX_AI_Weapon_Manager::STATUS_BURST_DONE;
            }
            if (melee) {
                // The running burst is aborted before the blow is ordered; the other way round,
                // the abort would come after the melee command.
                weapons.AbortAllCommands();
                weapons.MeleeAttack();
                meleeTimer = tactics.GetMeleePauseTime();
                state = SHOOTING_PAUSING;
            }
            return false;
        }
        // Any other state value is brought to a known start: no burst running, a fresh pause set,
        // and no shot in this update.
        default:
            if (weapons.GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING) {
                weapons.AbortShootCommands(true);
            }
            burstTimer = weapons.GetBurstPauseTime();
            state = SHOOTING_PAUSING;
            return false;
    }
}
