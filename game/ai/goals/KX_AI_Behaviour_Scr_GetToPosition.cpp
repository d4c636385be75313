/*
 * Carries out an order to go to a point, or to turn to a heading, and then performs one arrival
 * action such as holding, guarding, playing animations, watching an actor or shooting an object.
 * StartGetTo turns the stored order into a move action, Update waits for that action to finish,
 * and SwitchToOnArrivalAction picks the state that follows. The order in m_xOrder stays unchanged
 * throughout, since a save writes it out and a displaced NPC starts again from it. On the way the
 * NPC may shoot at a known enemy, or give up the script because of one, if the order's flags ask
 * for it.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToPosition.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_UsableObject.h"

namespace {

constexpr float kFullTurn = 6.2831855f;
constexpr float kGuardStandTime = 5.0f;
// The types that fire a burst at an object's position rather than at the entity.
constexpr int32_t kCharTypesFiringAtPosition[] = {17, 22};

// Each call advances the shared generator by one step, so adding or reordering calls changes the
// numbers that later draws receive.
bool RandomBit() { return (Tavik_Random::s_xSharedGenerator.Step() & 2u) != 0; }

// Whether the NPC's client half has played out the first one-shot on its body's animation: the arrival
// animation the last request started. No client half, no animation or no one-shot counts as played out,
// so an NPC shown nowhere never waits.
bool TwinOneShotFinished(uint32_t guid) {
    const KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(guid);
    const Tavik_Animation* const animation = twin != nullptr ? twin->GetPosableAnimation() : nullptr;
    if (animation == nullptr) {
        return true;
    }
    // One-shots carry handles from 1 up; the primary and the primaries fading out carry none.
    for (const Tavik_AnimationStatus* status = animation->GetStatusList(); status != nullptr; status = status->m_pxNext) {
        if (status->GetHandle() != 0) {
            return status->HasFinished();
        }
    }
    return true;
}

}  // namespace

// A missing goal finishes the behaviour at once, as the arrival actions use m_pxGoal without
// checking it. A null parameter marks a restore: the order is read in after construction, so the
// first Update does the starting.
KX_AI_Behaviour_Scr_GetToPosition::KX_AI_Behaviour_Scr_GetToPosition(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION) {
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
    StartGetTo();
}

KX_AI_Behaviour_Scr_GetToPosition::~KX_AI_Behaviour_Scr_GetToPosition() {
    if (m_pxOwner == nullptr) {
        return;
    }
    m_pxOwner->DeleteAllActions();
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_WALK);
    // The goal is held by plain pointer and used here, so it has to outlive the behaviour.
    // Clearing the request keeps this order's stop-on-combat setting from applying to whatever the
    // goal runs next.
    if (m_pxGoal != nullptr) {
        m_pxGoal->SetStopScriptingOnCombat(false);
    }
}

void KX_AI_Behaviour_Scr_GetToPosition::GetParamsFromMessage(void* message) {
    // A payload shorter than the order's layout is an order without one.
    if (!KX_AI_Behaviour_Scripted::ReadOrder(message, m_xOrder)) {
        // Puts back the default order so that no partly read field is left in m_xOrder.
        m_xOrder = KX_Msg_AI_ScrGetToPosition();
        m_bFinished = true;
    }
}

// Speed 1 runs, speed 2 sprints, and any other value walks.
void KX_AI_Behaviour_Scr_GetToPosition::SetMovementModeFromSpeed() {
    KX_AI_Movement_Mode mode = KX_AI_MOVE_WALK;
    if (m_xOrder.m_uSpeed == 1) {
        mode = KX_AI_MOVE_RUN;
    } else if (m_xOrder.m_uSpeed == 2) {
        mode = KX_AI_MOVE_SPRINT;
    }
    m_pxOwner->GetMovementSystem().SetMovementMode(mode);
}

// Each horizontal coordinate moves by a quarter of the radius up to the whole radius, its sign drawn
// first; x before z.
Tavik_Vector_3 KX_AI_Behaviour_Scr_GetToPosition::Scatter(const Tavik_Vector_3& point) const {
    // With a radius of 4 and a draw of 0.5 the offset on one axis is 1 + 1.5 = 2.5, to either
    // side. The radius applies to each axis separately, so the corners of the area lie farther out
    // than the radius itself. A radius of 0 returns the point unchanged but still uses up the
    // random draws, and the height is never altered.
    Tavik_Vector_3 scattered = point;
    const float radius = m_xOrder.m_fScatterRadius;
    const float signX = RandomBit() ? -1.0f : 1.0f;
    scattered.x += signX * (0.25f * radius + 0.75f * radius * KX_AI_Behaviour_Scripted::Uniform());
    const float signZ = RandomBit() ? -1.0f : 1.0f;
    scattered.z += signZ * (0.25f * radius + 0.75f * radius * KX_AI_Behaviour_Scripted::Uniform());
    return scattered;
}

// Runs for a new order, for a restored one and again when a holding NPC has been displaced. Each
// run scatters the point anew, so a second trip usually ends at a slightly different spot.
void KX_AI_Behaviour_Scr_GetToPosition::StartGetTo() {
    const uint32_t flags = m_xOrder.m_uFlags;
    m_bShootWhileMoving = (flags & KX_Msg_AI_ScrGetToPosition::FLAG_SHOOT_WHILE_MOVING) != 0;
    m_bStopOnCombat = (flags & KX_Msg_AI_ScrGetToPosition::FLAG_STOP_ON_COMBAT) != 0;
    if (m_bStopOnCombat && m_pxGoal != nullptr) {
        m_pxGoal->SetStopScriptingOnCombat(true);
    }
    KX_AI_Behaviour_Scripted::Speak(*m_pxOwner, KX_AI_Behaviour_Scripted::kSpeechOrderTaken);
    const Tavik_Vector_3 ordered(m_xOrder.m_fX, m_xOrder.m_fY, m_xOrder.m_fZ);
    if ((flags & KX_Msg_AI_ScrGetToPosition::FLAG_FACE_HEADING) != 0) {
        // A heading without a position flag scatters around the NPC's own place, so with a radius
        // of 0 it turns where it stands.
        const Tavik_Vector_3 base =
            (flags & KX_Msg_AI_ScrGetToPosition::FLAG_GO_TO_POSITION) != 0 ? ordered : m_pxOwner->GetPosition();
        KX_AI_PointAndFacing block;
        block.m_xPosition = Scatter(base);
        // The heading is an angle in radians measured from the z axis: 0 faces (0, 0, 1) and a
        // quarter turn faces (1, 0, 0).
        block.m_xFacing = Tavik_Vector_3(std::sin(m_xOrder.m_fHeading), 0.0f, std::cos(m_xOrder.m_fHeading));
        block.m_bPreciseArrival = false;
        SetMovementModeFromSpeed();
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0, &block);
        m_iState = STATE_GOING_AND_TURNING;
    } else if ((flags & KX_Msg_AI_ScrGetToPosition::FLAG_GO_TO_POSITION) != 0) {
        SetMovementModeFromSpeed();
        Tavik_Vector_3 point = Scatter(ordered);
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
        m_iState = STATE_GOING;
    } else {
        // With neither flag there is nowhere to go and nothing to face, so the order ends here and
        // its arrival action is not run.
        m_bFinished = true;
    }
}

void KX_AI_Behaviour_Scr_GetToPosition::PlayArrivalAnimation() {
    const uint32_t kind = m_xOrder.m_uAnimationKind;
    // Kinds are numbered from 1 while the request table starts at 0; the range test also protects
    // the table from other values.
    if (kind >= 1 && kind <= 4) {
        m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimationRequests[kind - 1]);
        m_fAnimationTimer = kAnimationPause;
    }
    // Counted even when the kind matched no animation, so an order with a limited repeat count
    // still comes to its end.
    ++m_uAnimationsPlayed;
}

// Called once per arrival, after the move action has been deleted. STATE_DONE alone does not
// finish the behaviour: after the alert, guard, use and goal actions it stays idle, whereas
// deactivating and restarting the goal also set m_bFinished.
void KX_AI_Behaviour_Scr_GetToPosition::SwitchToOnArrivalAction() {
    KX_AI_System& ai = *m_pxOwner;
    const uint32_t subject = m_xOrder.m_uSubjectGuid;
    uint32_t action = m_xOrder.m_uArrivalAction;
    // Unknown actions become a hold. The bound takes ARRIVAL_SHOOT_OBJECT as the highest value, so
    // an action numbered above it would be turned into a hold until this test is changed, and the
    // default case below relies on the same bound.
    if (action > ARRIVAL_SHOOT_OBJECT) {
        action = ARRIVAL_HOLD;
    }
    switch (action) {
        case ARRIVAL_HOLD:
            // Keeps the place where the NPC really stopped, not the ordered point, so neither
            // scatter nor an inexact arrival counts as having been displaced.
            m_xHoldPoint = ai.GetPosition();
            m_iState = STATE_HOLDING;
            return;
        case ARRIVAL_ALERT: {
            // The NPC sends the request to its own goal, naming itself as sender and its present
            // position as the place to investigate.
            KX_AI_TM_StateRequest request;
            request.m_uSenderGuid = ai.GetGuid();
            request.m_eState = KX_AI_STATE_INVESTIGATE;
            request.m_uTargetGuid = 1000;
            request.m_xPosition = ai.GetPosition();
            request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
            m_pxGoal->RequestStateChange(request);
            m_pxGoal->SetIsBeingScripted(false);
            m_iState = STATE_DONE;
            return;
        }
        case ARRIVAL_ANIMATION:
            PlayArrivalAnimation();
            m_iState = STATE_ANIMATING;
            return;
        case ARRIVAL_GUARD: {
            KX_AI_GuardParameters& guard = ai.GetGuardParameters();
            // The old route and guard settings are cleared first, so that nothing from an earlier
            // post mixes with the new one.
            ai.ClearPatrolRoute();
            guard.m_bReserved = false;
            guard.m_uGuardZoneGuid = 999;
            guard.m_xOccupiedGuardPoint = KX_AI_GuardPointHandle();
            // A subject that is a guard zone becomes the NPC's zone. Otherwise the NPC guards the
            // spot where it stands, through a route of one point that keeps its present facing and
            // lets it look all the way round. If that allocation fails, the guard state is
            // requested without a point.
            if (KX_ServerEntity_AI_GuardZone::FindEntity(subject) != nullptr) {
                guard.m_uGuardZoneGuid = subject;
            } else if (KX_AI_PatrolPoint* const point = new (std::nothrow) KX_AI_PatrolPoint()) {
                point->m_xPosition = ai.GetPosition();
                point->m_xFacing = ai.GetMovementSystem().GetOrientation().GetColumn(2);
                point->m_fLookConeAngle = kFullTurn;
                point->m_fStandTime = kGuardStandTime;
                guard.m_pxPatrolPoints = point;
            }
            KX_AI_TM_StateRequest request;
            request.m_uSenderGuid = ai.GetGuid();
            request.m_eState = KX_AI_STATE_GUARD;
            request.m_uTargetGuid = 999;
            request.m_eAlertSource = KX_AI_ALERT_NONE;
            m_pxGoal->RequestStateChange(request);
            m_pxGoal->SetIsBeingScripted(false);
            m_iState = STATE_DONE;
            return;
        }
        case ARRIVAL_DEACTIVATE:
            if (KX_ServerActor_NPC* const npc = ai.GetOwnerNPC()) {
                npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, false);
            }
            m_bFinished = true;
            m_iState = STATE_DONE;
            return;
        case ARRIVAL_USE_OBJECT:
            // There is a single attempt: an object that is gone or refuses use is passed over, and
            // the order still counts as done.
            if (KX_ServerEntity_UsableObject* const usable = KX_ServerEntity_UsableObject::s_xList.FindObject(subject)) {
                if (usable->CanUse(ai.GetGuid())) {
                    usable->Use(ai.GetGuid());
                }
            }
            m_iState = STATE_DONE;
            return;
        case ARRIVAL_WATCH_ACTOR:
            m_iState = STATE_WATCHING;
            return;
        case ARRIVAL_GOAL_ACTION:
            m_pxGoal->ProcessArrivalAction(ARRIVAL_GOAL_ACTION);
            m_iState = STATE_DONE;
            return;
        case ARRIVAL_RESTART_GOAL:
            m_pxGoal->Restart();
            m_bFinished = true;
            m_iState = STATE_DONE;
            return;
        default:  // ARRIVAL_SHOOT_OBJECT
            ai.GetWeaponManager().AbortAllCommands();
            // A timer of 0 puts UpdateShootingObject in its waiting branch, so the first burst
            // comes after a normal pause and not at the moment of arrival.
            m_fBurstTimer = 0.0f;
            m_iState = STATE_SHOOTING_OBJECT;
            return;
    }
}

// Fires repeated bursts at the subject, one step per update, using m_fBurstTimer both as a
// countdown and as a phase marker. Above 0 it is counting down to the next burst; at 0 or below it
// is waiting for the weapon manager to become idle.
void KX_AI_Behaviour_Scr_GetToPosition::UpdateShootingObject() {
    KX_AI_System& ai = *m_pxOwner;
    const uint32_t subject = m_xOrder.m_uSubjectGuid;
    const Tavik_ServerEntity_PhysicalObject* const object = Tavik_ServerEntity_PhysicalObject::s_xList.FindObject(subject);
    // The subject is looked up by guid on each update, so its disappearance is noticed on the next
    // one and ends the order as failed.
    if (object == nullptr) {
        m_bFinished = true;
        m_bFailed = true;
        m_iState = STATE_OBJECT_GONE;
        return;
    }
    const Tavik_Vector_3 objectPosition = object->GetPosition();
    // The object's position is the fallback aim; a hittable object replaces it with its head
    // position.
    Tavik_Vector_3 aim = objectPosition;
    if (const KX_ServerEntity_HittableObject* const hittable = KX_ServerEntity_HittableObject::s_xList.FindObject(subject)) {
        hittable->GetHeadPosition(aim);
    }
    ai.GetMovementSystem().RotateToPosition(aim, false);
    KX_AI_Weapon_Manager& weapons = ai.GetWeaponManager();
    // With a pause of 1.0 and a slice of 0.25, one update loads the timer, three bring it down to
    // 0.25 and the fourth reaches 0 and fires. The timer then stays at 0, so the next update lands
    // here again and waits for the burst to end before loading a new pause.
    if (m_fBurstTimer <= 0.0f) {
        if (weapons.GetStatus() != KX_AI_Weapon_Manager::STATUS_RUNNING) {
            m_fBurstTimer = weapons.GetBurstPauseTime();
        }
        return;
    }
    m_fBurstTimer -= ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fBurstTimer > 0.0f) {
        return;
    }
    const KX_ServerActor_NPC* const npc = ai.GetOwnerNPC();
    const int32_t charType = npc != nullptr ? npc->GetCharType() : 0;
    if (charType == kCharTypesFiringAtPosition[0] || charType == kCharTypesFiringAtPosition[1]) {
        weapons.SetWeaponTargetPosition(objectPosition);
        weapons.ShootBurst(subject, nullptr);
    } else {
        weapons.ShootBurstAtEntity(subject, nullptr);
    }
    KX_AI_Behaviour_Scripted::Speak(ai, KX_AI_Behaviour_Scripted::kSpeechBark);
}

// Starts a restored order if needed, checks for combat, sets the facing, steps the state and
// lastly updates the shooting. The finished test follows the late start because StartGetTo can end
// an order that has nothing to do.
void KX_AI_Behaviour_Scr_GetToPosition::Update() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_System& ai = *m_pxOwner;
    if (m_iState == STATE_RESTORED) {
        StartGetTo();
    }
    if (m_bFinished) {
        return;
    }
    if (m_bShootWhileMoving || m_bStopOnCombat) {
        m_xTarget.Refresh(ai);
        // Here a known enemy at any distance ends the script; there is no range test.
        if (m_bStopOnCombat && m_xTarget.IsKnown()) {
            KX_AI_Behaviour_Scripted::StopScripting(ai, m_pxGoal, m_xTarget);
            m_bFinished = true;
            m_iState = STATE_DONE;
            return;
        }
    }
    // If an enemy is known while the NPC shoots at its object, neither branch runs, which leaves
    // the turning to UpdateShootingObject.
    if (m_xTarget.IsKnown() && m_iState != STATE_SHOOTING_OBJECT) {
        KX_AI_Behaviour_Scripted::FaceTarget(ai, m_xTarget);
    } else if (!m_xTarget.IsKnown()) {
        KX_AI_Behaviour_Scripted::FaceTravelDirection(ai);
    }
    switch (m_iState) {
        case STATE_GOING:
        case STATE_GOING_AND_TURNING: {
            // Has to name the same action that StartGetTo created for this state, as it is used
            // both for the finish test and for the deletion.
            const KX_AI_ACTION_ID action =
                m_iState == STATE_GOING ? KX_AI_ACTION_GET_TO_POINT : KX_AI_ACTION_GET_TO_POINT_ORIENT;
            if (KX_AI_Behaviour_Scripted::ActionFinished(ai, action)) {
                // The messages go out before the arrival action, which may deactivate the NPC or
                // hand it over to another goal state. A negative index means there are none to
                // send.
                if ((m_xOrder.m_uFlags & KX_Msg_AI_ScrGetToPosition::FLAG_SEND_STATIC_MESSAGES) != 0 &&
                    m_xOrder.m_iStaticMessageIndex > -1) {
                    if (KX_ServerActor_NPC* const npc = ai.GetOwnerNPC()) {
                        npc->SendAITriggeredStaticMessages(m_xOrder.m_iStaticMessageIndex);
                    }
                }
                ai.DeleteAction(action, KX_AI_SLOT_0);
                SwitchToOnArrivalAction();
            }
            break;
        }
        case STATE_HOLDING:
            // An NPC moved too far from its hold point goes through the whole order again,
            // including the walk and the arrival step, and then holds at its new stopping place.
            if ((ai.GetPosition() - m_xHoldPoint).LengthSquared() > kHoldDistanceSq) {
                StartGetTo();
            }
            break;
        case STATE_ANIMATING:
            m_fAnimationTimer -= ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
            // The next one waits for the pause and for the last to have played out on the client half.
            if (m_fAnimationTimer < 0.0f && TwinOneShotFinished(ai.GetGuid())) {
                // A repeat count of 0 goes on without end. With a count of 2, the first animation
                // plays on arrival and the second after the pause; once that has played out, 2 >=
                // 2 finishes the behaviour.
                if (m_xOrder.m_uRepeatCount != 0 && m_uAnimationsPlayed >= m_xOrder.m_uRepeatCount) {
                    m_iState = STATE_DONE;
                    m_bFinished = true;
                } else {
                    PlayArrivalAnimation();
                }
            }
            break;
        case STATE_WATCHING:
            // If the actor cannot be found the NPC just keeps its state and looks again on the
            // next update, so the watch resumes if the actor reappears.
            if (const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_xOrder.m_uSubjectGuid)) {
                ai.GetCurrentAnimRequests().AddFlag(kWatchRequest);
                Tavik_Vector_3 head = actor->GetPosition();
                actor->GetHeadPosition(head);
                ai.GetMovementSystem().RotateToPosition(head, false);
            }
            break;
        case STATE_SHOOTING_OBJECT:
            UpdateShootingObject();
            break;
        case STATE_DONE:
        case STATE_RESTORED:
            break;
        default:
            m_bFinished = true;
            break;
    }
    // UpdateShootState works on the same m_fBurstTimer and weapon manager as UpdateShootingObject,
    // so only one of them may run in an update.
    if (m_iState != STATE_SHOOTING_OBJECT) {
        KX_AI_System* owner = m_pxOwner;
        KX_AI_CodeWidgets::UpdateShootState(owner, m_eShootingState, m_fBurstTimer, m_fMeleeTimer, m_xTarget.m_uGuid,
                                            m_xTarget.m_bSighted, m_bShootWhileMoving, false,
                                            m_bShootWhileMoving &&
                                                KX_AI_Behaviour_Scripted::IsInMeleeRange(ai, m_xTarget));
    }
}

// Saves the order and nothing about progress, so a restored NPC walks to its point again and
// repeats the arrival action from the start. The order of the fields must match the reader's.
bool KX_AI_Behaviour_Scr_GetToPosition::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer << kChunkVersion;
    // Words 1 to 12 of the order, as received.
    const KX_Msg_AI_ScrGetToPosition& order = m_xOrder;
    writer << order.m_fX << order.m_fY << order.m_fZ << order.m_fHeading << order.m_fScatterRadius << order.m_uFlags
           << order.m_uSpeed << order.m_uArrivalAction << order.m_uRepeatCount << order.m_uAnimationKind
           << order.m_uSubjectGuid << order.m_iStaticMessageIndex;
    return !writer.IsInError();
}

bool KX_AI_Behaviour_Scr_GetToPosition::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // Nothing records how long a block of another version is: the read stops rather than misread.
    if (version > kChunkVersion) {
        reader.SetError();
        return false;
    }
    // Filled separately and copied to m_xOrder only when the whole read succeeded, so a damaged
    // block does not leave a mixed order behind.
    KX_Msg_AI_ScrGetToPosition order;
    reader >> order.m_fX >> order.m_fY >> order.m_fZ >> order.m_fHeading >> order.m_fScatterRadius >> order.m_uFlags >>
        order.m_uSpeed >> order.m_uArrivalAction >> order.m_uRepeatCount >> order.m_uAnimationKind >> order.m_uSubjectGuid;
    // Blocks of version 0 end before the message index; the -1 given instead fails the test made
    // on arrival, so no messages are sent for them.
    if (version >= 1) {
        reader >> order.m_iStaticMessageIndex;
    } else {
        order.m_iStaticMessageIndex = -1;
    }
    if (reader.IsInError()) {
        return false;
    }
    m_xOrder = order;
    return true;
}
