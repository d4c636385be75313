/*
 * Update runs in a fixed order: refresh the target, find the leader, let the distance band
 * override the current state, run that state, and lastly update the shooting. Within the band a
 * known target sends the follower through DoGetToCoverChecks to cover, a grenade, a dodge or a
 * crouch; from cover it cycles through emerging, firing or throwing, deciding and returning. The
 * states steer the shooting only through m_bShootingAllowed. m_fCoverTimer is shared by cover,
 * firing, dodges and the pause in the band, so each state must set it for the next. A held
 * coverpoint stays marked as occupied until ReleaseHeldCover.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scr_FollowActor.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Action_GetAwayFromPoint.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Msg_AI_Orders.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Entity_System.h"

namespace {
constexpr float kCoverSearchDistance = 20.0f;
// Squared distances up to this count as zero, and no root is taken of them.
constexpr float kTinySquare = 1.0e-15f;
// These three are how long each kind of dodge lasts.
constexpr float kSidestepTime = 1.0f;
constexpr float kAdvanceTime = 0.9f;
constexpr float kBackOffTime = 0.667f;
// After a dodge the follower stays in the band this long before it looks for cover again.
constexpr float kAfterDodge = 2.0f;
constexpr float kFirstLook = 2.0f;
const Tavik_Vector_3 kUp(0.0f, -1.0f, 0.0f);  // y points down

// Looked up by GUID at each use, so a leader that has been removed shows up as null and not as a
// dangling pointer.
const KX_ServerEntity_Actor* Leader(uint32_t guid) { return KX_ServerEntity_Actor::FindEntity(guid); }

// A zero vector has no direction and cannot be normalised, so the caller supplies what to use
// instead.
Tavik_Vector_3 NormalisedOr(const Tavik_Vector_3& vector, const Tavik_Vector_3& fallback) {
    return vector.LengthSquared() > 0.0f ? vector.Normalised() : fallback;
}
}  // namespace

KX_AI_Behaviour_Scr_FollowActor::KX_AI_Behaviour_Scr_FollowActor(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SCR_FOLLOW_ACTOR) {
    if (parameter == nullptr) {
        m_iState = STATE_RESTORED;
        return;
    }
    KX_Msg_AI_ScrFollowActor order;
    if (KX_AI_Behaviour_Scripted::ReadOrder(parameter, order)) {
        m_uFlags = order.m_uFlags;
        m_uLeaderGuid = order.m_uLeaderGuid;
        // The middle is taken between the distances and then squared, not between the squares:
        // near 4 and far 10 give 7, held as 49 between 16 and 100.
        const float middle = 0.5f * (order.m_fNearDistance + order.m_fFarDistance);
        m_fNearDistanceSq = order.m_fNearDistance * order.m_fNearDistance;
        m_fMiddleDistanceSq = middle * middle;
        m_fFarDistanceSq = order.m_fFarDistance * order.m_fFarDistance;
    }
    FindLeader();
}

KX_AI_Behaviour_Scr_FollowActor::~KX_AI_Behaviour_Scr_FollowActor() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.StandStill();
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
    // Without this the coverpoint would stay marked as occupied after its holder has gone.
    ReleaseHeldCover();
}

// Shared by the constructor and the first Update after a load. It derives the engage setting from
// the flags, which is why that setting need not be saved.
void KX_AI_Behaviour_Scr_FollowActor::FindLeader() {
    if (Leader(m_uLeaderGuid) != nullptr) {
        m_bShootingAllowed = true;
        m_bEngage = (m_uFlags & KX_Msg_AI_ScrFollowActor::FLAG_ENGAGE) != 0;
        m_iState = STATE_IN_BAND;
        m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
        return;
    }
    m_bFailed = true;
    m_bFinished = true;
    m_iState = STATE_FAILED;
}

// May be called with no cover held: the index then yields no coverpoint and only the fields are
// reset. Every change of cover goes through here, so that a follower marks no more than one
// coverpoint at a time.
void KX_AI_Behaviour_Scr_FollowActor::ReleaseHeldCover() {
    if (KX_AI_Coverpoint* const cover = KX_AI_Location_System::GetCoverpointByIndex(m_iHeldCoverpoint)) {
        cover->SetOccupied(false);
    }
    m_iHeldCoverpoint = -1;
    m_xEmergePoint = Tavik_Vector_3();
    m_bEmerged = false;
}

// Claims the coverpoint and starts the run to it. False can mean two things: with an unknown index
// nothing has changed and the old cover is still held, but with a poor route the old cover has
// already been released and the movement mode changed. Callers must therefore set up their own
// next state after a false.
bool KX_AI_Behaviour_Scr_FollowActor::SwitchToMovingToCover(int index, bool checkRoute) {
    KX_AI_Coverpoint* const cover = KX_AI_Location_System::GetCoverpointByIndex(index);
    if (cover == nullptr) {
        return false;
    }
    ReleaseHeldCover();
    m_iHeldCoverpoint = index;
    cover->SetOccupied(true);
    KX_AI_System& ai = *m_pxOwner;
    ai.GetMovementSystem().SetMovementMode(cover->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    Tavik_Vector_3 point = cover->GetPosition();
    ai.CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
    // The route is judged only after the action has been created, so a rejected one needs both the
    // action and the claim undone.
    if (checkRoute && !ai.GetMovementSystem().GetIsRouteGoodQuality(m_xTarget.m_xPosition, true)) {
        ai.DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        ReleaseHeldCover();
        return false;
    }
    KX_AI_Behaviour_Scripted::Speak(ai, KX_AI_Behaviour_Scripted::kSpeechTakingCover);
    m_fCoverTimer = 0.0f;
    m_bShootingAllowed = true;
    m_iState = STATE_TO_COVER;
    return true;
}

// Each kind has a quarter of the range: 0 and 1 sidestep in opposite directions, 2 advances, 3
// backs off. A draw of 0.6, for example, gives kind 2, an advance of 0.9 s. The timer set here is
// counted down by the matching state in Update.
void KX_AI_Behaviour_Scr_FollowActor::Dodge() {
    const float u = KX_AI_Behaviour_Scripted::Uniform();
    m_iDodgeKind = u < 0.25f ? 0 : (u < 0.5f ? 1 : (u < 0.75f ? 2 : 3));
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
    movement.SetCrouched(false);
    if (m_iDodgeKind == 2) {
        m_fCoverTimer = kAdvanceTime;
        m_iState = STATE_ADVANCE;
    } else if (m_iDodgeKind == 3) {
        m_fCoverTimer = kBackOffTime;
        m_iState = STATE_BACK_OFF;
    } else {
        m_fCoverTimer = kSidestepTime;
        m_iState = STATE_SIDESTEP;
    }
}

void KX_AI_Behaviour_Scr_FollowActor::StopDodge() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.StandStill();
    movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
    // Holds back the next cover check in the band, which waits until this has run below zero.
    m_fCoverTimer = kAfterDodge;
    m_iState = STATE_IN_BAND;
}

// Tries the reactions to a known target in order of preference, and the first that applies wins:
// cover near the leader, a crouch if not engaging, a dodge owed to a team entry, a grenade, then a
// random dodge or crouch. Only the outcomes other than a crouch change the state.
void KX_AI_Behaviour_Scr_FollowActor::DoGetToCoverChecks() {
    KX_AI_System& ai = *m_pxOwner;
    const KX_ServerEntity_Actor* const leader = Leader(m_uLeaderGuid);
    // Cover is searched for around the leader, within the middle distance, so that reaching it
    // does not pull the follower out of the band. Without a leader its own position serves.
    const Tavik_Vector_3 anchor = leader != nullptr ? leader->GetPosition() : ai.GetPosition();
    const float middle = m_fMiddleDistanceSq > kTinySquare ? std::sqrt(m_fMiddleDistanceSq) : 0.0f;
    if (SwitchToMovingToCover(ai.GetTacticalSystem().GetNearestCoverFrom(anchor, m_xTarget.m_xPosition, middle, true, false),
                             true)) {
        return;
    }
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    if (!m_bEngage) {
        movement.SetCrouched(true);
        return;
    }
    const KX_ServerActor_NPC* const npc = ai.GetOwnerNPC();
    const bool isGI = npc != nullptr && KX_Entity_System::IsGI(npc->GetCharType());
    KX_ServerEntity_AITeam* const team = ai.GetTeam();
    if (team != nullptr && team->GetOOTWEntry(ai.GetGuid()) != nullptr && !isGI) {
        // The entry is removed as it is used, so one entry forces one dodge and later checks go on
        // to the grenade and the random choice.
        team->RemoveOOTWEntry(ai.GetGuid());
        Dodge();
        return;
    }
    if (KX_AI_Behaviour_Scripted::GrenadeTest(ai, m_xTarget)) {
        KX_AI_Behaviour_Scripted::ThrowGrenade(ai, m_xTarget);
        // Shooting stays off until STATE_THROWING sees that the weapon command has stopped
        // running.
        m_bShootingAllowed = false;
        m_iState = STATE_THROWING;
        return;
    }
    // Takes the two bits above the lowest, which are zero in one case out of four: a step of 9
    // gives 4, masked to 0, and crouches; a step of 6 gives 3 and allows a dodge. Injured
    // followers and GIs crouch in any case.
    const uint32_t twoBits = (Tavik_Random::s_xSharedGenerator.Step() >> 1) & 3u;
    if (twoBits != 0 && !ai.GetTacticalSystem().GetIsInjured() && !isGI) {
        Dodge();
    } else {
        movement.SetCrouched(true);
    }
}

// Moves one step and tells whether the leg is over. Any result other than moving also counts as
// over, so a follower that cannot get on does not stay stuck in an emerging or returning state.
bool KX_AI_Behaviour_Scr_FollowActor::MoveTo(const Tavik_Vector_3& point) {
    const int result = m_pxOwner->GetMovementSystem().MoveInDirection(point - m_pxOwner->GetPosition(), true);
    return result != KX_AI_MOVE_MOVING || (point - m_pxOwner->GetPosition()).LengthSquared() < kArrivedDistanceSq;
}

// Re-plans only when the timer has run out and the leader has also moved far enough from where the
// last route was planned, so a leader standing still causes no new routes.
void KX_AI_Behaviour_Scr_FollowActor::Repath(int32_t action, const Tavik_Vector_3& leader) {
    if (m_fRepathTimer > 0.0f || (leader - m_xLastLeaderPosition).LengthSquared() < kRepathDistanceSq) {
        return;
    }
    m_fRepathTimer = kRepathTime;
    m_xLastLeaderPosition = leader;
    if (action == KX_AI_ACTION_GET_AWAY_FROM_POINT) {
        // The range is the far distance although the retreat is broken off at the middle one, so
        // the route does not run out before the state changes.
        KX_AI_PointAndRange block{leader, std::sqrt(m_fFarDistanceSq)};
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0, &block);
    } else {
        Tavik_Vector_3 point = leader;
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
    }
}

// The follower first looks at its leader for kFirstLook seconds; if both stand on the same spot
// the old direction stays.
void KX_AI_Behaviour_Scr_FollowActor::EnterBand(const Tavik_Vector_3& toLeader) {
    m_iState = STATE_IN_BAND;
    m_xLookDirection = NormalisedOr(toLeader, m_xLookDirection);
    m_fLookTimer = kFirstLook;
}

// For a follower whose cover no longer serves. This search is centred on the target's position and
// not on the leader.
void KX_AI_Behaviour_Scr_FollowActor::TryNewCoverOrBand() {
    KX_AI_System& ai = *m_pxOwner;
    if (!SwitchToMovingToCover(
            ai.GetTacticalSystem().GetNearestCoverFrom(m_xTarget.m_xPosition, kCoverSearchDistance, true, true), true)) {
        // Needed although the switch may have released the cover already: when no coverpoint was
        // found it returned before doing so.
        ReleaseHeldCover();
        m_bShootingAllowed = true;
        // With zero here the next update in the band goes below it at once and checks for cover
        // again without a pause.
        m_fCoverTimer = 0.0f;
        m_iState = STATE_IN_BAND;
    }
}

void KX_AI_Behaviour_Scr_FollowActor::Update() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_System& ai = *m_pxOwner;
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    if (m_iState == STATE_RESTORED) {
        FindLeader();
    }
    m_xTarget.Refresh(ai);
    const Tavik_Vector_3 position = ai.GetPosition();
    const Tavik_Vector_3 toward = m_xTarget.GetCurrentPosition() - position;
    const Tavik_Vector_3 away = -toward;
    const float slice = ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fRepathTimer > 0.0f) {
        m_fRepathTimer -= slice;
    }
    if (m_fLookTimer > 0.0f) {
        m_fLookTimer -= slice;
    }

    Tavik_Vector_3 leaderPosition;
    Tavik_Vector_3 toLeader;
    float leaderDistanceSq = 0.0f;
    const KX_ServerEntity_Actor* const leader = Leader(m_uLeaderGuid);
    if (leader != nullptr) {
        leaderPosition = leader->GetPosition();
        toLeader = leaderPosition - position;
        leaderDistanceSq = toLeader.LengthSquared();
    } else {
        // Stands in for the leader's direction so that glances meant for the leader keep the
        // present one.
        toLeader = m_xLookDirection;
        // Without a leader there is nothing to back away from or catch up with, and a failed order starts
        // looking after itself. A walk to cover, the fight from it or a dodge goes on around the follower's
        // own position: sent back to the band every update, it would claim a cover and never reach it.
        if (m_iState == STATE_BACKING_AWAY || m_iState == STATE_CATCHING_UP || m_iState == STATE_FAILED) {
            m_iState = STATE_IN_BAND;
        }
        leaderDistanceSq = m_fNearDistanceSq;
        // The order is only marked as finished; the rest of this update still runs, including the
        // state and the shooting.
        m_bFinished = true;
    }

    // Taken before the band check below, so a follower that starts moving there turns to its
    // direction of travel from the next update on.
    const bool moving = m_iState == STATE_BACKING_AWAY || m_iState == STATE_CATCHING_UP;
    if (!moving && m_xTarget.IsKnown()) {
        movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
        movement.RotateToDirection(toward, false);
    } else {
        movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    }

    // No band without a leader: the near distance standing in for his keeps it quiet only while the order's
    // near distance is below its far one, which a level script's payload need not respect.
    if (!moving && leader != nullptr) {
        // Being too close does not drive a follower out of cover or off its way there, but being
        // too far does. Both moves end at the middle distance and not at the edge they started
        // from, so the follower does not flicker between states: with near 4 and far 10 it starts
        // backing away below 4 and stops beyond 7.
        if (leaderDistanceSq < m_fNearDistanceSq && m_iState != STATE_TO_COVER && m_iState != STATE_IN_COVER) {
            movement.SetMovementMode(KX_AI_MOVE_RUN);
            m_fRepathTimer = kRepathTime;
            m_xLastLeaderPosition = leaderPosition;
            KX_AI_PointAndRange block{leaderPosition, std::sqrt(m_fFarDistanceSq)};
            ai.CreateAction(KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0, &block);
            m_iState = STATE_BACKING_AWAY;
        } else if (leaderDistanceSq > m_fFarDistanceSq) {
            movement.SetMovementMode(KX_AI_MOVE_SPRINT);
            m_fRepathTimer = kRepathTime;
            m_xLastLeaderPosition = leaderPosition;
            Tavik_Vector_3 point = leaderPosition;
            ai.CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
            m_iState = STATE_CATCHING_UP;
        }
    }

    // Null when no cover is held or its coverpoint no longer exists. Calls in the switch can
    // change the held index, so this pointer must not be used after them.
    KX_AI_Coverpoint* const held = KX_AI_Location_System::GetCoverpointByIndex(m_iHeldCoverpoint);
    switch (m_iState) {
        case STATE_BACKING_AWAY:
            Repath(KX_AI_ACTION_GET_AWAY_FROM_POINT, leaderPosition);
            if (leaderDistanceSq > m_fMiddleDistanceSq) {
                ai.DeleteAction(KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0);
                EnterBand(toLeader);
            } else if (leaderDistanceSq > m_fNearDistanceSq) {
                movement.SetMovementMode(KX_AI_MOVE_WALK);
                if (m_xTarget.IsKnown()) {
                    DoGetToCoverChecks();
                }
            } else {
                movement.SetMovementMode(KX_AI_MOVE_SPRINT);
            }
            break;
        // The mirror image of backing away: sprint beyond the far distance, walk within it, and
        // stop inside the middle.
        case STATE_CATCHING_UP:
            Repath(KX_AI_ACTION_GET_TO_POINT, leaderPosition);
            if (leaderDistanceSq < m_fMiddleDistanceSq) {
                ai.DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                EnterBand(toLeader);
            } else if (leaderDistanceSq < m_fFarDistanceSq) {
                movement.SetMovementMode(KX_AI_MOVE_WALK);
                if (m_xTarget.IsKnown()) {
                    DoGetToCoverChecks();
                }
            } else {
                movement.SetMovementMode(KX_AI_MOVE_SPRINT);
            }
            break;
        case STATE_IN_BAND:
            if (m_xTarget.IsKnown()) {
                // A check that ends in a crouch leaves the timer below zero, so it is repeated at
                // the next update; a dodge sets a pause first.
                m_fCoverTimer -= slice;
                if (m_fCoverTimer < 0.0f) {
                    DoGetToCoverChecks();
                }
            } else {
                if (m_fLookTimer <= 0.0f) {
                    // The next glance comes after 2 to 4 s: a draw of 0.25 gives 2.5 s.
                    m_fLookTimer = 2.0f + 2.0f * KX_AI_Behaviour_Scripted::Uniform();
                    if (KX_AI_Behaviour_Scripted::Uniform() < kLookAtLeaderChance) {
                        m_xLookDirection = NormalisedOr(toLeader, m_xLookDirection);
                    } else {
                        const float x = KX_AI_Behaviour_Scripted::Uniform();
                        const float z = KX_AI_Behaviour_Scripted::Uniform();
                        m_xLookDirection = NormalisedOr(Tavik_Vector_3(x, 0.0f, z), m_xLookDirection);
                    }
                }
                movement.RotateToDirection(m_xLookDirection, false);
            }
            break;
        case STATE_TO_COVER:
            if (KX_AI_Behaviour_Scripted::ActionFinished(ai, KX_AI_ACTION_GET_TO_POINT)) {
                ai.DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                if (!m_bEngage) {
                    movement.SetCrouched(true);
                }
                m_bEmerged = false;
                // No shooting from behind cover; it is allowed again on emerging or on giving the
                // cover up.
                m_bShootingAllowed = false;
                m_fCoverTimer = ai.GetTacticalSystem().GetTimeInCover();
                m_iState = STATE_IN_COVER;
            }
            break;
        case STATE_IN_COVER:
            // An engaging follower waits out its time and then attacks from the cover. One that
            // does not engage stays down and leaves only when the cover no longer shields it from
            // the target.
            if (m_bEngage) {
                m_fCoverTimer -= slice;
                if (m_fCoverTimer > 0.0f) {
                    break;
                }
                if (held == nullptr) {
                    ReleaseHeldCover();
                    m_bShootingAllowed = true;
                    m_fCoverTimer = 0.0f;
                    m_iState = STATE_IN_BAND;
                    break;
                }
                // Tested once before the way out is chosen, so the same answer serves both
                // stepping out to an emerge point and standing up in place.
                const bool grenade = KX_AI_Behaviour_Scripted::GrenadeTest(ai, m_xTarget);
                if (held->ShouldEmerge()) {
                    movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
                    m_xEmergePoint = held->GetBestEmergePointPosition(m_xTarget.m_xPosition);
                    m_iState = grenade ? STATE_EMERGING_TO_THROW : STATE_EMERGING_TO_FIRE;
                } else {
                    movement.SetCrouched(false);
                    if (grenade) {
                        KX_AI_Behaviour_Scripted::ThrowGrenade(ai, m_xTarget);
                        m_bShootingAllowed = false;
                        m_iState = STATE_THROWING_FROM_COVER;
                    } else {
                        m_bShootingAllowed = true;
                        m_fCoverTimer = ai.GetTacticalSystem().GetTimeInEmerge();
                        m_iState = STATE_FIRING;
                    }
                }
            } else if (held == nullptr || !held->ProvidesCoverFrom(m_xTarget.m_xPosition)) {
                TryNewCoverOrBand();
            }
            break;
        // Both states make the same move and differ only on arrival, in whether a throw or a spell
        // of firing follows.
        case STATE_EMERGING_TO_FIRE:
        case STATE_EMERGING_TO_THROW:
            if (MoveTo(m_xEmergePoint)) {
                movement.StandStill();
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
                m_bEmerged = true;
                // The state still tells what the move was for, so it has to be read before it is
                // overwritten.
                if (m_iState == STATE_EMERGING_TO_THROW) {
                    KX_AI_Behaviour_Scripted::ThrowGrenade(ai, m_xTarget);
                    m_bShootingAllowed = false;
                    m_iState = STATE_THROWING_FROM_COVER;
                } else {
                    m_bShootingAllowed = true;
                    m_fCoverTimer = ai.GetTacticalSystem().GetTimeInEmerge();
                    m_iState = STATE_FIRING;
                }
            }
            break;
        case STATE_FIRING:
            // This only measures the time; the shots themselves come from UpdateShootState at the
            // end of the update.
            m_fCoverTimer -= slice;
            if (m_fCoverTimer <= 0.0f) {
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_THROWING_FROM_COVER:
            // Any status but running ends the wait, so a command that was broken off does not hold
            // the follower here.
            if (ai.GetWeaponManager().GetStatus() != KX_AI_Weapon_Manager::STATUS_RUNNING) {
                m_bShootingAllowed = true;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_DECIDING:
            // The target may have moved during the attack, so the cover is judged again before the
            // follower goes back behind it.
            if (held == nullptr || !held->ProvidesCoverFrom(m_xTarget.m_xPosition)) {
                m_bEmerged = false;
                // From here: if it stepped out it has to move back, and if it only stood up a
                // crouch is enough.
                TryNewCoverOrBand();
            } else if (m_bEmerged) {
                m_bEmerged = false;
                movement.SetMovementMode(held->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
                // The emerge point field is reused as the destination of the way back, which
                // MoveTo then follows in STATE_RETURNING.
                m_xEmergePoint = held->GetPosition();
                m_bShootingAllowed = false;
                m_iState = STATE_RETURNING;
            } else {
                movement.SetCrouched(true);
                m_bShootingAllowed = false;
                m_fCoverTimer = ai.GetTacticalSystem().GetTimeInCover();
                m_iState = STATE_IN_COVER;
            }
            break;
        case STATE_RETURNING:
            // Back to the cover's position kept on the way out; a coverpoint dropped meanwhile is noticed in
            // cover, as any other.
            if (MoveTo(m_xEmergePoint)) {
                movement.StandStill();
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
                if (!m_bEngage) {
                    movement.SetCrouched(true);
                }
                m_bEmerged = false;
                m_bShootingAllowed = false;
                m_fCoverTimer = ai.GetTacticalSystem().GetTimeInCover();
                m_iState = STATE_IN_COVER;
            }
            break;
        case STATE_THROWING:
            if (ai.GetWeaponManager().GetStatus() != KX_AI_Weapon_Manager::STATUS_RUNNING) {
                m_bShootingAllowed = true;
                m_iState = STATE_IN_BAND;
            }
            break;
        case STATE_SIDESTEP:
            m_fCoverTimer -= slice;
            if (m_fCoverTimer <= 0.0f) {
                StopDodge();
            } else {
                // The two cross products are opposite and at right angles to the target's
                // direction: for a target along (0, 0, 1) kind 1 moves along (1, 0, 0) and kind 0
                // along (-1, 0, 0).
                movement.MoveInDirection(m_iDodgeKind == 1 ? toward.Cross(kUp) : kUp.Cross(toward), true);
            }
            break;
        case STATE_ADVANCE:
            m_fCoverTimer -= slice;
            if (m_fCoverTimer <= 0.0f || leaderDistanceSq < m_fNearDistanceSq) {
                StopDodge();
            } else {
                movement.MoveInDirection(toward, true);
            }
            break;
        case STATE_BACK_OFF:
            m_fCoverTimer -= slice;
            if (m_fCoverTimer <= 0.0f || leaderDistanceSq > m_fFarDistanceSq) {
                StopDodge();
            } else {
                movement.MoveInDirection(away, true);
            }
            break;
        case STATE_RESTORED:
        case STATE_FAILED:
            break;
        default:
            // A state without a case of its own is recovered from, not failed: the slot is cleared
            // and the follower starts again in the band.
            ai.DeleteAction(KX_AI_SLOT_0);
            movement.StandStill();
            m_iState = STATE_IN_BAND;
            break;
    }

    KX_AI_System* owner = m_pxOwner;
    // Runs after the switch, so a state that has just forbidden or allowed shooting takes effect
    // in the same update. Melee is considered only when engaging.
    const bool melee = m_bEngage && KX_AI_Behaviour_Scripted::IsInMeleeRange(ai, m_xTarget);
    if (KX_AI_CodeWidgets::UpdateShootState(owner, m_eShootingState, m_fBurstTimer, m_fMeleeTimer, m_xTarget.m_uGuid,
                                            m_xTarget.m_bSighted, m_bEngage && m_bShootingAllowed, false, melee)) {
        // The bark's creature test is on the leader here.
        KX_AI_Behaviour_Scripted::BarkAfterBurst(ai, m_uLeaderGuid);
    }
}

// The distances are saved as squares, the form in which Update uses them. State, target and held
// cover are not saved, so a restored follower finds its leader again and starts in the band.
bool KX_AI_Behaviour_Scr_FollowActor::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer << kChunkVersion << m_uFlags << m_uLeaderGuid << m_fNearDistanceSq << m_fMiddleDistanceSq << m_fFarDistanceSq;
    return !writer.IsInError();
}

bool KX_AI_Behaviour_Scr_FollowActor::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version != kChunkVersion) {
        reader.SetError();
        return false;
    }
    // Read into locals first, so a chunk that breaks off leaves the members as they were.
    uint32_t flags = 0;
    uint32_t leader = 999;
    float nearSq = 0.0f;
    float middleSq = 0.0f;
    float farSq = 0.0f;
    reader >> flags >> leader >> nearSq >> middleSq >> farSq;
    if (reader.IsInError()) {
        return false;
    }
    m_uFlags = flags;
    m_uLeaderGuid = leader;
    m_fNearDistanceSq = nearSq;
    m_fMiddleDistanceSq = middleSq;
    m_fFarDistanceSq = farSq;
    return true;
}
