/*
 * Keeps an NPC standing on one spot, turning it toward a target or an idle look direction and
 * running its shooting from the same Update. The constructor fixes the spot and reads the order's
 * flags; Update then switches between standing and walking back, starting and deleting a
 * get-to-point action as it goes. The target, look timer and shooting timers carry over from one
 * Update to the next. Just the flags are saved, so a restored behaviour needs its chunk read
 * before the first Update.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scr_StayPut.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Msg_AI_Orders.h"

namespace {
constexpr float kLookPeriodMin = 2.0f;
constexpr float kLookPeriodRange = 2.0f;
// Compared with one Uniform() draw each time a new look direction is due.
constexpr float kLookAtActorChance = 0.2f;
}  // namespace

KX_AI_Behaviour_Scr_StayPut::KX_AI_Behaviour_Scr_StayPut(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SCR_STAY_PUT) {
    // Taken before the parameter is looked at, so a restored behaviour gets a stay point too: the
    // chunk does not hold one, and the NPC's position at construction serves instead.
    if (owner != nullptr) {
        m_xStayPoint = owner->GetPosition();
    }
    // A null parameter means the flags will come from the chunk, so nothing is derived from them
    // yet.
    if (parameter == nullptr) {
        m_iState = STATE_RESTORED;
        return;
    }
    KX_Msg_AI_ScrStayPut order;
    if (KX_AI_Behaviour_Scripted::ReadOrder(parameter, order)) {
        m_uFlags = order.m_uFlags;
    } else {
        // A failed read leaves m_uFlags at 0, so shooting stays off as well.
        m_bFinished = true;
    }
    m_bShootingAllowed = (m_uFlags & KX_Msg_AI_ScrStayPut::FLAG_SHOOT) != 0;
    m_iState = STATE_STANDING;
}

KX_AI_Behaviour_Scr_StayPut::~KX_AI_Behaviour_Scr_StayPut() {
    if (m_pxOwner != nullptr) {
        m_pxOwner->DeleteAllActions();
    }
}

// One time in five the NPC looks at the nearest other live actor; otherwise into a random direction of
// the quarter with non-negative x and z.
void KX_AI_Behaviour_Scr_StayPut::ChooseLookDirection() {
    KX_AI_System& ai = *m_pxOwner;
    if (KX_AI_Behaviour_Scripted::Uniform() < kLookAtActorChance) {
        const Tavik_Vector_3 position = ai.GetPosition();
        const KX_ServerEntity_Actor* nearest = nullptr;
        float nearestDistanceSq = 0.0f;
        for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
             it.Next(false)) {
            const KX_ServerEntity_Actor* const actor = it.GetCurrent();
            // The list holds the NPC itself too, at distance zero, so without this test it would
            // always be its own nearest actor.
            if (actor->GetGuid() == ai.GetGuid() || actor->GetHealth() <= 0.0f) {
                continue;
            }
            const float distanceSq = (actor->GetPosition() - position).LengthSquared();
            // Squared distances order the same as real ones and save the square root. On a tie the
            // actor met first stays.
            if (nearest == nullptr || distanceSq < nearestDistanceSq) {
                nearest = actor;
                nearestDistanceSq = distanceSq;
            }
        }
        if (nearest != nullptr) {
            const Tavik_Vector_3 toActor = nearest->GetPosition() - position;
            // An actor on the very same spot gives no direction to normalise, so the old look
            // direction stays.
            if (toActor.LengthSquared() > 0.0f) {
                m_xLookDirection = toActor.Normalised();
            }
        }
        // Returns even when no actor was found; the NPC then keeps its last look direction until
        // the timer runs out again.
        return;
    }
    const float x = KX_AI_Behaviour_Scripted::Uniform();
    const float z = KX_AI_Behaviour_Scripted::Uniform();
    // With y at 0 the look stays level. Draws of 0.3 and 0.4 have length 0.5 and give the
    // direction (0.6, 0, 0.8).
    const Tavik_Vector_3 direction(x, 0.0f, z);
    if (direction.LengthSquared() > 0.0f) {
        m_xLookDirection = direction.Normalised();
    }
}

void KX_AI_Behaviour_Scr_StayPut::Update() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_System& ai = *m_pxOwner;
    if (m_iState == STATE_RESTORED) {
        m_iState = STATE_STANDING;
        // The constructor ran before the flags were loaded, so the shooting permission is worked
        // out here, on the first Update.
        m_bShootingAllowed = (m_uFlags & KX_Msg_AI_ScrStayPut::FLAG_SHOOT) != 0;
    }
    if (m_bShootingAllowed) {
        m_xTarget.Refresh(ai);
    }
    const float slice = ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fLookTimer > 0.0f) {
        m_fLookTimer -= slice;
    }
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    switch (m_iState) {
        case STATE_STANDING:
            // Best knowledge first: the aim point of a target in sight, then the last position of
            // a known one, then idle looking.
            if (m_xTarget.m_bSighted) {
                movement.RotateToPosition(m_xTarget.GetAimPosition(), false);
            } else if (m_xTarget.IsKnown()) {
                movement.RotateToDirection(m_xTarget.m_xPosition - ai.GetPosition(), false);
            } else {
                if (m_fLookTimer <= 0.0f) {
                    // A draw of 0.5 gives 2 + 2 * 0.5 = 3 until the next change. The timer starts
                    // at 0, so the first idle Update picks a direction at once.
                    m_fLookTimer = kLookPeriodMin + kLookPeriodRange * KX_AI_Behaviour_Scripted::Uniform();
                    ChooseLookDirection();
                }
                movement.RotateToDirection(m_xLookDirection, false);
            }
            // Compared squared: a shove of 0.8 by 0.7 gives 0.64 + 0.49 = 1.13 and starts the walk
            // back, while 0.6 by 0.7 gives 0.85 and is ignored.
            if ((ai.GetPosition() - m_xStayPoint).LengthSquared() > kStayDistanceSq) {
                movement.SetMovementMode(KX_AI_MOVE_WALK);
                Tavik_Vector_3 point = m_xStayPoint;
                ai.CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
                m_iState = STATE_RETURNING;
            }
            break;
        case STATE_RETURNING:
            // The end of the action is enough, wherever the NPC stands; the next standing Update
            // measures the distance again and starts another walk if it is still too far off.
            if (KX_AI_Behaviour_Scripted::ActionFinished(ai, KX_AI_ACTION_GET_TO_POINT)) {
                ai.DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_iState = STATE_STANDING;
            }
            break;
        default:
            m_iState = STATE_STANDING;
            break;
    }
    KX_AI_System* owner = m_pxOwner;
    // Shooting is updated in both states, so the NPC can also fire while walking back. The range
    // test is skipped when shooting is not allowed.
    const bool melee = m_bShootingAllowed && KX_AI_Behaviour_Scripted::IsInMeleeRange(ai, m_xTarget);
    if (KX_AI_CodeWidgets::UpdateShootState(owner, m_eShootingState, m_fBurstTimer, m_fMeleeTimer, m_xTarget.m_uGuid,
                                            m_xTarget.m_bSighted, m_bShootingAllowed, false, melee)) {
        KX_AI_Behaviour_Scripted::BarkAfterBurst(ai, m_xTarget.m_uGuid);
    }
}

bool KX_AI_Behaviour_Scr_StayPut::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Version and flags, four bytes each, make up the 8 bytes of kChunkBytes. The reader takes
    // them in this order, so a change here needs the same change there and a new version.
    writer << kChunkVersion << m_uFlags;
    return !writer.IsInError();
}

bool KX_AI_Behaviour_Scr_StayPut::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    uint32_t flags = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version != kChunkVersion) {
        reader.SetError();
        return false;
    }
    if (!reader.ReadU32(flags)) {
        return false;
    }
    // Stored after both reads have succeeded, so a short or mismatched chunk leaves the member as
    // it was.
    m_uFlags = flags;
    return true;
}
