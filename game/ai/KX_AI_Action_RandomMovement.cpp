/*
 * Moves the NPC in two alternating phases, each with a random length. In phase 1 it follows a
 * route away from a spot behind it; in phase 2 it walks in a direction that turns a little on each
 * update. The phase timer ends either phase, and a route that stops making progress ends phase 1
 * early.
 */
#include "game/ai/KX_AI_Action_RandomMovement.h"

#include <cmath>

#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_System.h"

namespace {
// Right-handed rotation of v about the unit axis by the angle.
Tavik_Vector_3 Rotated(const Tavik_Vector_3& v, const Tavik_Vector_3& axis, float angle) {
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    return v * cosine + axis.Cross(v) * sine + axis * (axis.Dot(v) * (1.0f - cosine));
}
}  // namespace

KX_AI_Action_RandomMovement::KX_AI_Action_RandomMovement(KX_AI_System* owner, void* /*parameters*/)
    : KX_AI_Action(owner, KX_AI_ACTION_RANDOM_MOVEMENT, "Random Movement") {
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    // A random bit is bit 1 of the new state word, a random integer its top 31 bits.
    m_bTurnSide = (random.Step() & 2u) != 0;
    // Remainders 1 and 2 start with a route, so about two in three NPCs do.
    if ((random.Step() >> 1) % 3u != 0) {
        StartRoutePhase();
    } else {
        StartWanderPhase();
    }
}

KX_AI_Action_RandomMovement::~KX_AI_Action_RandomMovement() { Movement().StandStill(); }

void KX_AI_Action_RandomMovement::StartRoutePhase() {
    Movement().SetRouteToAvoidThreat(Movement().GetPosition() - Facing() * 2.0f, 20.0f);
    m_iPhase = 1;
    m_fPhaseTimer = 2.5f + 1.5f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
}

void KX_AI_Action_RandomMovement::StartWanderPhase() {
    m_xWanderDirection = Facing();
    m_iPhase = 2;
    // This draw also advances the shared generator, so dropping it would shift every later draw
    // from it.
    m_bTurnSide = (Tavik_Random::s_xSharedGenerator.Step() & 2u) != 0;
    m_fPhaseTimer = 1.5f + 1.5f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
}

void KX_AI_Action_RandomMovement::Update() {
    const float slice = ActionSlice();
    if (m_iPhase == 0) {
        StartRoutePhase();
        return;
    }
    if (m_iPhase == 1) {
        m_fPhaseTimer -= slice;
        if (m_fPhaseTimer <= 0.0f) {
            StartWanderPhase();
            return;
        }
        const int result = Movement().MoveAlongRoute();
        if (result != KX_AI_MOVE_MOVING && result != KX_AI_MOVE_REACHED_ROUTE_POINT) {
            StartWanderPhase();
        }
        return;
    }
    m_fPhaseTimer -= slice;
    // There is no return here: one more wander step is taken in the update that sets the new
    // route.
    if (m_fPhaseTimer <= 0.0f) {
        StartRoutePhase();
    }
    Movement().MoveInDirection(m_xWanderDirection, true);
    Movement().RotateToDirection(m_xWanderDirection, false);
    // Half a turn per unit of time: a slice of 0.1 turns it 18 degrees. The new direction is used
    // from the next update.
    m_xWanderDirection = Rotated(m_xWanderDirection, Tavik_Vector_3(0.0f, -1.0f, 0.0f), 3.14159265f * slice);
}
