/*
 * Carries out an order to take cover: it picks a coverpoint, walks the NPC there, then either
 * holds it or runs a cycle of waiting, coming out, firing or throwing, and going back. The order's
 * fields are filled by the constructor from a message or by the chunk reader from a save, and
 * StartGetToCover turns them into a coverpoint and a move action. After that Update drives
 * everything through m_iState, one step per call. The timer, the emerge point and the two firing
 * flags are shared between the states, so each transition has to leave them as the next state
 * expects.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToCover.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Msg_AI_Orders.h"

namespace {
// Used by the first search and by the later search from an enemy, so both look over the same
// distance.
constexpr float kCoverSearchDistance = 20.0f;
}  // namespace

// Without an active goal the behaviour ends at once, because StartGetToCover and the combat stop
// work through m_pxGoal. A null parameter means the order will come from
// InitialiseFromChunkBuffer, which has not run yet; the start is therefore put off to the first
// Update through STATE_RESTORED.
KX_AI_Behaviour_Scr_GetToCover::KX_AI_Behaviour_Scr_GetToCover(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SCR_GET_TO_COVER) {
    m_pxGoal = owner != nullptr ? owner->GetActiveGoal() : nullptr;
    if (m_pxGoal == nullptr) {
        m_bFinished = true;
        return;
    }
    if (parameter == nullptr) {
        m_iState = STATE_RESTORED;
        return;
    }
    GetParamsFromMessage(parameter);
    StartGetToCover();
}

// Undoes what the behaviour set on the shared movement and weapon systems, whichever state it ends
// in, so that a crouched run or a half-done burst does not carry over into the next behaviour.
KX_AI_Behaviour_Scr_GetToCover::~KX_AI_Behaviour_Scr_GetToCover() {
    if (m_pxOwner == nullptr) {
        return;
    }
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_WALK);
    m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Scr_GetToCover::GetParamsFromMessage(void* message) {
    KX_Msg_AI_ScrGetToCover order;
    if (!KX_AI_Behaviour_Scripted::ReadOrder(message, order)) {
        m_bFinished = true;
        return;
    }
    m_iCoverpointIndex = order.m_iCoverpointIndex;
    m_uSpeed = order.m_uSpeed;
    m_uFightMode = order.m_uFightMode;
    // The first flag wins when both are set, and then the order's own range is ignored in favour
    // of kAnyCombatRange. With neither flag, m_bStopOnCombat keeps its default of false and the
    // range is not used.
    if ((order.m_uFlags & KX_Msg_AI_ScrGetToCover::FLAG_STOP_ON_ANY_COMBAT) != 0) {
        m_bStopOnCombat = true;
        m_fCombatRange = kAnyCombatRange;
    } else if ((order.m_uFlags & KX_Msg_AI_ScrGetToCover::FLAG_STOP_ON_COMBAT_IN_RANGE) != 0) {
        m_bStopOnCombat = true;
        m_fCombatRange = order.m_fCombatRange;
    }
}

// Speeds 1 and 2 pick a faster mode, and any other value keeps the slowest one set on the first
// line. For example, speed 2 gives a sprint to high cover but a crouched run to low cover.
void KX_AI_Behaviour_Scr_GetToCover::SetMovementSpeed(bool lowCover) {
    KX_AI_Movement_Mode mode = lowCover ? KX_AI_MOVE_CROUCH_STILL : KX_AI_MOVE_WALK;
    if (m_uSpeed == 1) {
        mode = lowCover ? KX_AI_MOVE_CROUCH_WALK : KX_AI_MOVE_RUN;
    } else if (m_uSpeed == 2) {
        mode = lowCover ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_SPRINT;
    }
    m_pxOwner->GetMovementSystem().SetMovementMode(mode);
}

// Turns the order's fields into a coverpoint, a move action and a first state. It is called from
// the constructor for a new order and from the first Update for a restored one.
void KX_AI_Behaviour_Scr_GetToCover::StartGetToCover() {
    KX_AI_System& ai = *m_pxOwner;
    if (m_bStopOnCombat) {
        m_pxGoal->SetStopScriptingOnCombat(true);
    }
    // An index of -1 means the order names no cover. The search result overwrites it, so a later
    // save stores the chosen cover and a restore heads for that one instead of searching again.
    if (m_iCoverpointIndex != -1) {
        m_iState = STATE_GOING;
    } else {
        m_xTarget.Refresh(ai);
        if (m_xTarget.IsKnown()) {
            m_iCoverpointIndex =
                ai.GetTacticalSystem().GetNearestCoverFrom(m_xTarget.m_xPosition, kCoverSearchDistance, true, true);
            m_iState = STATE_GOING;
        } else {
            m_iCoverpointIndex = ai.GetTacticalSystem().GetNearestCover(kCoverSearchDistance, true, true);
            // This separate state records that the cover was chosen without regard to an enemy,
            // which lets Update choose again if one becomes known on the way.
            m_iState = STATE_GOING_TO_NEAREST;
        }
    }
    const KX_AI_Coverpoint* const cover = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    // Catches both an ordered index that matches no coverpoint and a search that found nothing;
    // the behaviour then ends without creating a move.
    if (cover == nullptr) {
        m_iState = STATE_NONE;
        m_bFinished = true;
        return;
    }
    SetMovementSpeed(cover->IsLowCover());
    Tavik_Vector_3 point = cover->GetPosition();
    ai.CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
    m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    m_bShootingAllowed = (m_uFightMode & 1u) != 0;
    m_bFiringNow = false;
    KX_AI_Behaviour_Scripted::Speak(ai, KX_AI_Behaviour_Scripted::kSpeechTakingCover);
}

// Only a fight mode of exactly 1 enters the fighting cycle. Any other value goes to STATE_HOLDING,
// which Update leaves only through the stop-on-combat test.
void KX_AI_Behaviour_Scr_GetToCover::Arrived() {
    m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
    if (m_uFightMode == 1) {
        m_fCoverTimer = kWaitInCover;
        m_bEmerged = false;
        m_bFiringNow = false;
        m_iState = STATE_WAITING;
    } else {
        m_iState = STATE_HOLDING;
    }
}

bool KX_AI_Behaviour_Scr_GetToCover::MoveTo(const Tavik_Vector_3& point) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const int result = movement.MoveInDirection(point - m_pxOwner->GetPosition(), true);
    // A move that cannot go on counts as arrival, so a blocked NPC carries on with the cycle where
    // it stands instead of pushing for ever. Otherwise the limit is a squared distance: 0.25 means
    // within 0.5 of the point.
    return result != KX_AI_MOVE_MOVING || (point - m_pxOwner->GetPosition()).LengthSquared() < kArrivedDistanceSq;
}

// Runs in a fixed order: late start, target refresh and combat stop, facing, state step, then
// shooting. The shooting step comes last so that it uses the m_bFiringNow which the state has just
// set.
void KX_AI_Behaviour_Scr_GetToCover::Update() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_System& ai = *m_pxOwner;
    if (m_iState == STATE_RESTORED) {
        StartGetToCover();
    }
    // Tested after the late start, because StartGetToCover can itself finish the behaviour when no
    // cover is found.
    if (m_bFinished) {
        return;
    }
    // The target is refreshed only while something needs it. STATE_GOING_TO_NEAREST is on the list
    // even for an order that neither shoots nor stops, since it has to notice an enemy in order to
    // change cover.
    if (m_bShootingAllowed || m_bStopOnCombat || m_iState == STATE_GOING_TO_NEAREST) {
        m_xTarget.Refresh(ai);
        if (m_bStopOnCombat && m_xTarget.IsKnown() &&
            (ai.GetPosition() - m_xTarget.m_xPosition).LengthSquared() < m_fCombatRange * m_fCombatRange) {
            KX_AI_Behaviour_Scripted::StopScripting(ai, m_pxGoal, m_xTarget);
            m_bFinished = true;
            return;
        }
    }
    // Relies on the numeric order of the State enum: values 4 to 7, from waiting through both
    // emerging states to firing, face the enemy. Throwing, deciding and returning lie above that
    // and face the way of travel, so a new state must be numbered with this test in mind.
    if (m_xTarget.IsKnown() && m_iState >= STATE_WAITING && m_iState <= STATE_FIRING) {
        KX_AI_Behaviour_Scripted::FaceTarget(ai, m_xTarget);
    } else {
        KX_AI_Behaviour_Scripted::FaceTravelDirection(ai);
    }
    const float slice = ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    // Looked up afresh on each update because a coverpoint can disappear; the waiting and deciding
    // states check it for null before use. It is fetched before the switch, so it does not follow
    // a change of m_iCoverpointIndex made inside.
    const KX_AI_Coverpoint* const cover = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    switch (m_iState) {
        case STATE_GOING:
            if (KX_AI_Behaviour_Scripted::ActionFinished(ai, KX_AI_ACTION_GET_TO_POINT)) {
                Arrived();
            }
            break;
        case STATE_GOING_TO_NEAREST: {
            // An enemy first known in the same update as the arrival sends the NPC on to the cover from it:
            // the new move runs rather than being taken for the end of the old one.
            const int32_t fromThreat =
                m_xTarget.IsKnown()
                    ? ai.GetTacticalSystem().GetNearestCoverFrom(m_xTarget.m_xPosition, kCoverSearchDistance, true, true)
                    : -1;
            // With no known enemy the index is -1, and the code counts on this lookup giving null
            // for it, so the walk to the first cover simply goes on.
            const KX_AI_Coverpoint* const better = KX_AI_Location_System::GetCoverpointByIndex(fromThreat);
            if (better != nullptr) {
                m_iCoverpointIndex = fromThreat;
                SetMovementSpeed(better->IsLowCover());
                Tavik_Vector_3 point = better->GetPosition();
                ai.CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
                m_bFiringNow = false;
                m_bShootingAllowed = (m_uFightMode & 1u) != 0;
                // Leaving for STATE_GOING means the cover is changed at most once, however the
                // enemy moves afterwards.
                m_iState = STATE_GOING;
            } else if (KX_AI_Behaviour_Scripted::ActionFinished(ai, KX_AI_ACTION_GET_TO_POINT)) {
                Arrived();
            }
            break;
        }
        case STATE_HOLDING:
            break;
        case STATE_WAITING:
            // Counts down from kWaitInCover: with a slice of 0.5 the 4 seconds run out on the
            // eighth update. The grenade test sits behind the timer, so it is made once per wait
            // and not on every update.
            m_fCoverTimer -= slice;
            if (m_fCoverTimer <= 0.0f) {
                if (cover == nullptr) {
                    m_iState = STATE_COVER_GONE;
                    m_bFinished = true;
                    break;
                }
                const bool grenade = KX_AI_Behaviour_Scripted::GrenadeTest(ai, m_xTarget);
                if (cover->ShouldEmerge()) {
                    m_xEmergePoint = cover->GetBestEmergePointPosition(m_xTarget.m_xPosition);
                    m_iState = grenade ? STATE_EMERGING_TO_THROW : STATE_EMERGING_TO_FIRE;
                } else {
                    // This cover is fought from without stepping out, so the NPC just stands up.
                    // m_bEmerged stays false, which later tells STATE_DECIDING to crouch again
                    // rather than walk back.
                    movement.SetCrouched(false);
                    if (grenade) {
                        KX_AI_Behaviour_Scripted::ThrowGrenade(ai, m_xTarget);
                        m_bFiringNow = false;
                        m_iState = STATE_THROWING;
                    } else {
                        m_bFiringNow = true;
                        m_fCoverTimer = kFiringTime;
                        m_iState = STATE_FIRING;
                    }
                }
            }
            break;
        case STATE_EMERGING_TO_FIRE:
        // Both states share the walk out; the state number itself carries the grenade choice made
        // at the end of the wait.
        case STATE_EMERGING_TO_THROW:
            if (MoveTo(m_xEmergePoint)) {
                movement.StandStill();
                m_bEmerged = true;
                if (m_iState == STATE_EMERGING_TO_THROW) {
                    KX_AI_Behaviour_Scripted::ThrowGrenade(ai, m_xTarget);
                    m_bFiringNow = false;
                    m_iState = STATE_THROWING;
                } else {
                    m_bFiringNow = true;
                    m_fCoverTimer = kFiringTime;
                    m_iState = STATE_FIRING;
                }
            }
            break;
        case STATE_FIRING:
            m_fCoverTimer -= slice;
            if (m_fCoverTimer <= 0.0f) {
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_THROWING:
            // The end of the throw is read from the weapon manager's status, not from
            // m_fCoverTimer.
            if (ai.GetWeaponManager().GetStatus() != KX_AI_Weapon_Manager::STATUS_RUNNING) {
                m_bFiringNow = true;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_DECIDING:
            if (cover == nullptr) {
                m_iState = STATE_COVER_GONE;
                m_bFinished = true;
                break;
            }
            if (m_bEmerged) {
                m_bEmerged = false;
                movement.SetMovementMode(cover->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
                // From here m_xEmergePoint holds the way back, not the way out, until the next
                // wait ends and sets it again.
                m_xEmergePoint = cover->GetPosition();
                m_bFiringNow = false;
                m_iState = STATE_RETURNING;
            } else {
                movement.SetCrouched(true);
                m_fCoverTimer = kWaitInCover;
                m_bFiringNow = false;
                m_iState = STATE_WAITING;
            }
            break;
        case STATE_RETURNING:
            // The cover's position was kept on the way out: a coverpoint dropped meanwhile still has a spot.
            if (MoveTo(m_xEmergePoint)) {
                movement.StandStill();
                m_fCoverTimer = kWaitInCover;
                m_bEmerged = false;
                m_bFiringNow = false;
                m_iState = STATE_WAITING;
            }
            break;
        case STATE_COVER_GONE:
            break;
        default:
            m_bFinished = true;
            break;
    }
    KX_AI_System* owner = m_pxOwner;
    const bool shooting = m_bShootingAllowed && m_bFiringNow;
    // Melee needs the permission but not m_bFiringNow, so it can also happen while walking,
    // waiting or holding.
    const bool melee = m_bShootingAllowed && KX_AI_Behaviour_Scripted::IsInMeleeRange(ai, m_xTarget);
    if (KX_AI_CodeWidgets::UpdateShootState(owner, m_eShootingState, m_fBurstTimer, m_fMeleeTimer, m_xTarget.m_uGuid,
                                            m_xTarget.m_bSighted, shooting, false, melee)) {
        KX_AI_Behaviour_Scripted::BarkAfterBurst(ai, m_xTarget.m_uGuid);
    }
}

// Saves the order but not the state, timers or target, so a restored NPC starts again with the
// walk to its cover. The sizes add up to kChunkBytes: four words, one byte, three bytes of padding
// and a float make 16 + 1 + 3 + 4 = 24. Any change here must be matched in that constant and in
// the reader.
bool KX_AI_Behaviour_Scr_GetToCover::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer << kChunkVersion << m_iCoverpointIndex << m_uSpeed << m_uFightMode << static_cast<uint8_t>(m_bStopOnCombat ? 1 : 0);
    writer.WriteZeros(3);
    writer << m_fCombatRange;
    return !writer.IsInError();
}

bool KX_AI_Behaviour_Scr_GetToCover::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version != kChunkVersion) {
        reader.SetError();
        return false;
    }
    // Everything is read into locals and copied to the members only after the error check, so a
    // short block leaves the behaviour's fields as they were.
    int32_t index = -1;
    uint32_t speed = 0;
    uint32_t fightMode = 0;
    uint8_t stop = 0;
    float range = 0.0f;
    reader >> index >> speed >> fightMode >> stop;
    reader.Skip(3);
    reader >> range;
    if (reader.IsInError()) {
        return false;
    }
    m_iCoverpointIndex = index;
    m_uSpeed = speed;
    m_uFightMode = fightMode;
    m_bStopOnCombat = stop != 0;
    m_fCombatRange = range;
    return true;
}
