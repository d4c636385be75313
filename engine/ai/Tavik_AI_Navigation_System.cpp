/*
 * Answers a route search's cost, goal and link questions from one shared handler, so results
 * follow whichever graph and goal it holds at the time of the call. Initialise clears the state
 * and registers the reader through which a NAV1 chunk fills that handler. The nearest-waypoint
 * callback takes its query from statics and leaves its result there, so searches cannot overlap.
 */
#include "engine/ai/Tavik_AI_Navigation_System.h"

#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_AI_Navigation_Handler Tavik_AI_Navigation_System::s_xHandler;
int32_t Tavik_AI_Navigation_System::s_iTestWaypointsResult = -1;
float Tavik_AI_Navigation_System::s_fTestWaypointsRange = 30.0f;
const Tavik_Vector_3* Tavik_AI_Navigation_System::s_pxWaypointCallbackTestPosition = nullptr;
float Tavik_AI_Navigation_System::s_fWaypointCallbackMinDistance = 0.0f;
int32_t Tavik_AI_Navigation_System::s_iWaypointCallbackWaypointID = -1;
Tavik_AI_Navigation_Handler* Tavik_AI_Navigation_System::s_pxWaypointCallbackHandler = nullptr;

void Tavik_AI_Navigation_System::Initialise() {
    Reset();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("NAV1"), &Tavik_RunChunkReader<Tavik_Chunk_Navigation>);
}

void Tavik_AI_Navigation_System::Shutdown() { s_xHandler.Reset(); }

// The NAV1 reader refuses a chunk while the handler reports a loaded graph, so a reset has to come
// before another graph is read.
void Tavik_AI_Navigation_System::Reset() {
    s_xHandler.Reset();
    s_iTestWaypointsResult = -1;
    s_fTestWaypointsRange = 30.0f;
}

float Tavik_AI_Navigation_System::DefaultGoalCostEstimateFunction(int iWaypoint) {
    const Tavik_AI_NavVertex* const pxWaypoint = s_xHandler.GetWaypoint(static_cast<uint32_t>(iWaypoint));
    const Tavik_AI_NavVertex* const pxGoal = s_xHandler.GetWaypoint(s_xHandler.GetGoalWaypoint());
    if (pxWaypoint == nullptr || pxGoal == nullptr) {
        // Zero never overestimates a route of non-negative costs, so a missing waypoint or goal
        // gives no guidance rather than wrong guidance.
        return 0.0f;
    }
    return pxWaypoint->m_xPosition.DistanceTo(pxGoal->m_xPosition);
}

float Tavik_AI_Navigation_System::DefaultTraversalCostFunction(int iWaypoint, int iConnection) {
    const Tavik_AI_NavVertex* const pxWaypoint = s_xHandler.GetWaypoint(static_cast<uint32_t>(iWaypoint));
    // m_pxConnections points into a list shared by the whole graph; an index past this waypoint's
    // count would reach links that belong to others.
    if (pxWaypoint == nullptr || iConnection < 0 || iConnection >= pxWaypoint->m_ucNumConnections) {
        return 0.0f;
    }
    // The weight of the waypoint being left: crowded or dangerous places cost more to pass through.
    return s_xHandler.GetWeightScale() * static_cast<float>(s_xHandler.GetWaypointWeight(static_cast<unsigned short>(iWaypoint))) +
           pxWaypoint->m_pxConnections[iConnection].m_fCost;
}

bool Tavik_AI_Navigation_System::DefaultGoalAchievedFunction(int iWaypoint) {
    return iWaypoint == static_cast<int>(s_xHandler.GetGoalWaypoint());
}

bool Tavik_AI_Navigation_System::DefaultLinkFlagsTestFunction(unsigned short uLinkFlags, unsigned uAllowed) {
    if ((uLinkFlags & Tavik_AI_NavConnection::FLAG_BLOCKED) != 0) return true;
    // Restrictions add up: link flags 0x0006 with uAllowed 0x2 are rejected for want of 0x1, while
    // uAllowed 0x3 lets the link pass.
    if ((uLinkFlags & Tavik_AI_NavConnection::FLAG_NEEDS_ALLOWED_2) != 0 && (uAllowed & 0x2u) == 0) return true;
    if ((uLinkFlags & Tavik_AI_NavConnection::FLAG_NEEDS_ALLOWED_1) != 0 && (uAllowed & 0x1u) == 0) return true;
    if ((uLinkFlags & Tavik_AI_NavConnection::FLAG_NEEDS_ALLOWED_4) != 0 && (uAllowed & 0x4u) == 0) return true;
    return false;
}

bool Tavik_AI_Navigation_System::WaypointTreeCallback(unsigned short uWaypoint) {
    const Tavik_AI_Navigation_Handler* const pxHandler = s_pxWaypointCallbackHandler;
    if (pxHandler == nullptr || s_pxWaypointCallbackTestPosition == nullptr) {
        return true;
    }
    const Tavik_AI_NavVertex* const pxWaypoint = pxHandler->GetWaypoint(uWaypoint);
    // A waypoint without links leads nowhere, so the search does not offer it.
    if (pxWaypoint == nullptr || pxWaypoint->m_ucNumConnections == 0) {
        return true;
    }
    // A waypoint 10 away with radius 4 scores 6 and beats one 7 away with radius 0.5; inside the
    // radius the score is negative.
    const float fDistance = s_pxWaypointCallbackTestPosition->DistanceTo(pxWaypoint->m_xPosition) - pxWaypoint->m_fRadius;
    // The starting minimum acts as the search limit, so it must be set before the walk; on a tie
    // the earlier waypoint stays.
    if (fDistance < s_fWaypointCallbackMinDistance) {
        s_fWaypointCallbackMinDistance = fDistance;
        s_iWaypointCallbackWaypointID = uWaypoint;
    }
    return true;
}
