/*
 * Picks a total looking time and a series of look directions, and turns the NPC towards the
 * current one on each update until the action is finished. The constructor and Restart both go
 * through Start, which leaves either a first direction or a zero vector. Update reads that zero as
 * "look anywhere" and otherwise keeps to a cone around the first direction. Each new direction
 * passes through LookAwayFromAnyWalls before it is stored.
 */
#include "game/ai/KX_AI_Action_LookAround.h"

#include <cmath>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_System.h"

float KX_AI_Action_LookAround::s_fCosMaxLinkLookAngle = 0.0f;
bool KX_AI_Action_LookAround::s_bLinkLookAngleInit = false;

KX_AI_Action_LookAround::KX_AI_Action_LookAround(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_LOOK_AROUND, "Look Around") {
    // The limit is shared by all instances, so only the first constructor works it out: the cosine
    // of 45 degrees, about 0.707.
    if (!s_bLinkLookAngleInit) {
        s_fCosMaxLinkLookAngle = std::cos(3.14159265f / 4.0f);
        s_bLinkLookAngleInit = true;
    }
    Start(static_cast<const Tavik_Vector_3*>(parameters));
}

void KX_AI_Action_LookAround::Restart(void* parameters) { Start(static_cast<const Tavik_Vector_3*>(parameters)); }

void KX_AI_Action_LookAround::Start(const Tavik_Vector_3* position) {
    m_fTotalTimer = KX_AI_Tactical_System::s_fTotalLookPeriodMin +
                    (KX_AI_Tactical_System::s_fTotalLookPeriodMax - KX_AI_Tactical_System::s_fTotalLookPeriodMin) *
                        Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    if (position != nullptr) {
        m_xFirstDirection = (*position - Movement().GetPosition()).Normalised();
        m_xLookDirection = m_xFirstDirection;
        m_fLookTimer = 4.0f;
    } else {
        // The zero vector is the mark for "no position given"; Update tests its length.
        m_xFirstDirection = Tavik_Vector_3();
        m_xLookDirection = Tavik_Vector_3();
        m_fLookTimer = 0.0f;
    }
}

void KX_AI_Action_LookAround::Update() {
    if (m_bFinished) {
        return;
    }
    // The total time plays the stand timer's part.
    if (StepLookingAbout(&m_fTotalTimer, m_fLookTimer, LookRestart::kAddPeriod)) {
        Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
        Tavik_Vector_3 direction;
        if (m_xFirstDirection.LengthSquared() < 1e-6f) {
            const float across = -1.0f + 2.0f * random.GetUniformFloat();
            const float along = -1.0f + 2.0f * random.GetUniformFloat();
            direction = Tavik_Vector_3(across, 0.0f, along);
            direction.Normalise();
            // The tilt is set after the first normalise, so it is measured against a level unit
            // vector: a draw of 0 gives -0.15, slightly down. The second normalise restores unit
            // length.
            direction.y = -0.15f + 0.15f * random.GetUniformFloat();
            direction.Normalise();
        } else {
            direction = m_xFirstDirection.ChooseRandomDirectionInCone(3.14159265f / 2.0f, 0.0f);
            direction.y = 0.0f;
            direction.Normalise();
            direction.y = -0.25f + 0.25f * random.GetUniformFloat();
            direction.Normalise();
        }
        m_xLookDirection = LookAwayFromAnyWalls(direction);
    }
    Movement().RotateToDirection(m_xLookDirection, false);
}

Tavik_Vector_3 KX_AI_Action_LookAround::LookAwayFromAnyWalls(const Tavik_Vector_3& proposed) const {
    Tavik_AI_Navigation_Handler& graph = Tavik_AI_Navigation_System::s_xHandler;
    if (graph.GetNumWaypoints() == 0) {
        return proposed;
    }
    const Tavik_AI_NavVertex* const nearest = graph.GetWaypoint(graph.FindWaypointNearestTo(Movement().GetPosition()));
    if (nearest == nullptr || nearest->m_pxConnections == nullptr) {
        return proposed;
    }
    // With no long link, bestDot stays at -1 and best stays the proposal, so the last line still
    // returns the proposal.
    float bestDot = -1.0f;
    Tavik_Vector_3 best = proposed;
    for (uint32_t link = 0; link < nearest->m_ucNumConnections; ++link) {
        const Tavik_AI_NavConnection& connection = nearest->m_pxConnections[link];
        const Tavik_AI_NavVertex* const linked = graph.GetWaypoint(connection.m_uTarget);
        if (linked == nullptr || connection.m_fCost < kLongLinkCost) {
            continue;
        }
        const Tavik_Vector_3 towards = (linked->m_xPosition - nearest->m_xPosition).Normalised();
        if (towards.Dot(proposed) > bestDot) {
            bestDot = towards.Dot(proposed);
            best = towards;
        }
    }
    // A smaller dot means a wider angle. A best link 60 degrees off has dot 0.5, below 0.707, and
    // replaces the proposal; one 30 degrees off has 0.866, and the proposal stands.
    return bestDot < s_fCosMaxLinkLookAngle ? best : proposed;
}
