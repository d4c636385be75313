// Owns the level's single AI navigation graph (s_xHandler) and the default functions its route search
// uses: the straight-line estimate to the goal, the link cost plus the weight of the waypoint being
// left, reaching the goal waypoint, and the link test on blocked and restricted links.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/ai/Tavik_AI_Navigation_Handler.h"

class Tavik_AI_Navigation_System {
public:
    // Reset the handler and the waypoint-test statics; Initialise also registers the NAV1 reader.
    static void Initialise();
    static void Shutdown();
    static void Reset();

    // Distance from the waypoint's position to the goal waypoint's.
    static float DefaultGoalCostEstimateFunction(int iWaypoint);
    // Weight scale × the weight of the waypoint being left + the link's cost.
    static float DefaultTraversalCostFunction(int iWaypoint, int iConnection);
    static bool DefaultGoalAchievedFunction(int iWaypoint);
    // True rejects the link: blocked (0x0001); 0x0004 without allowed 0x2; 0x0002 without allowed 0x1;
    // 0x0010 without allowed 0x4.
    static bool DefaultLinkFlagsTestFunction(unsigned short uLinkFlags, unsigned uAllowed);

    // The nearest-waypoint tree callback: keeps the waypoint with links whose distance minus radius is
    // strictly below the best so far. Always goes on.
    static bool WaypointTreeCallback(unsigned short uWaypoint);

    static Tavik_AI_Navigation_Handler s_xHandler;
    // What TestWaypointsInBB returns; its callbacks may set it. -1 after start-up and reset.
    static int32_t s_iTestWaypointsResult;
    // 30.0 after start-up and reset.
    static float s_fTestWaypointsRange;

    // The nearest-waypoint search in progress.
    static const Tavik_Vector_3* s_pxWaypointCallbackTestPosition;
    static float s_fWaypointCallbackMinDistance;
    static int32_t s_iWaypointCallbackWaypointID;
    static Tavik_AI_Navigation_Handler* s_pxWaypointCallbackHandler;
};
