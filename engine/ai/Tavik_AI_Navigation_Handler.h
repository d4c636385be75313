// The level's AI navigation graph: waypoints (spheres of free space) joined by directed links with a
// cost and flags, cover points along the graph, and a box tree over the waypoints for finding the one
// nearest a position. Answers A* route searches with replaceable cost, goal and link-test functions,
// keeps a weight per waypoint (crowded or dangerous places cost more to leave) and lets links be
// blocked at run time. Filled by the level's NAV1 chunk (Tavik_Chunk_Navigation).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_AABB_Tree;

// One directed link of a waypoint.
struct Tavik_AI_NavConnection {
    static constexpr uint16_t FLAG_BLOCKED = 0x0001;
    // Links that only some movers may take; the default link test checks them against allowed bits.
    static constexpr uint16_t FLAG_NEEDS_ALLOWED_1 = 0x0002;  // allowed bit 0x1
    static constexpr uint16_t FLAG_NEEDS_ALLOWED_2 = 0x0004;  // allowed bit 0x2
    static constexpr uint16_t FLAG_NEEDS_ALLOWED_4 = 0x0010;  // allowed bit 0x4

    uint16_t m_uTarget = 0;
    uint16_t m_uFlags = 0;
    float m_fCost = 0.0f;
};

// A waypoint: a sphere of free space and its links.
struct Tavik_AI_NavVertex {
    Tavik_Vector_3 m_xPosition;
    float m_fRadius = 0.0f;
    // The first of this waypoint's links in the handler's link array; null when it has none.
    Tavik_AI_NavConnection* m_pxConnections = nullptr;
    uint8_t m_ucNumConnections = 0;
    // Waypoints in different zones are never connected; a search between zones fails at once.
    uint8_t m_ucZone = 0;
    // For the AI; the graph does not read them.
    uint16_t m_uFlags = 0;
};

// A waypoint's share of the cover-point index list.
struct Tavik_AI_PerVertexCoverpointData {
    uint16_t* m_puCoverpointIndices = nullptr;  // null when it has none
    uint16_t m_uNumCoverpointIndices = 0;
};

// A cover point, stored for the AI's cover logic.
struct Tavik_AI_Coverpoint {
    Tavik_Vector_3 m_xPosition;
    uint16_t m_uValue = 0;
    uint8_t m_ucValueA = 0;
    uint8_t m_ucValueB = 0;
};

// A link named by its waypoint and its number among that waypoint's links.
struct Tavik_AI_NavConnection_Index {
    uint16_t m_uWaypoint = 0;
    uint16_t m_uConnection = 0;
};

// Route-search node, one per waypoint.
struct Tavik_AI_AStarNode {
    float m_fG = 0.0f;  // cost so far
    float m_fH = 0.0f;  // estimate to the goal
    uint16_t m_uIndex = 0;
    Tavik_AI_AStarNode* m_pxParent = nullptr;
};

// An open-list entry. An improved waypoint is pushed again, so one waypoint may have several.
struct Tavik_AI_OpenListEntry {
    float m_fScore = 0.0f;
    uint16_t m_uWaypoint = 0;
};

// The graph's arrays and counts, as the level's chunk fills them and the handler keeps them. The
// holder frees them.
struct Tavik_AI_NavigationGraph {
    uint16_t m_uNumWaypoints = 0;
    Tavik_AI_NavVertex* m_pxWaypoints = nullptr;
    uint32_t m_uNumConnections = 0;
    Tavik_AI_NavConnection* m_pxConnections = nullptr;
    Tavik_AI_PerVertexCoverpointData* m_pxPerVertexCoverpointData = nullptr;
    uint32_t m_uNumCoverpointIndices = 0;
    uint16_t* m_puCoverpointIndices = nullptr;
    uint32_t m_uNumCoverpoints = 0;
    Tavik_AI_Coverpoint* m_pxCoverpoints = nullptr;
    Tavik_AABB_Tree* m_pxWaypointTree = nullptr;
    uint8_t* m_pucWeights = nullptr;

    // Frees everything under the navigation's resource type and zeroes the counts.
    void Free();
};

class Tavik_AI_Navigation_Handler {
public:
    using GoalCostFunction = float (*)(int iWaypoint);
    using TraversalCostFunction = float (*)(int iWaypoint, int iConnection);
    using GoalAchievedFunction = bool (*)(int iWaypoint);
    // True rejects the link.
    using LinkTestFunction = bool (*)(unsigned short uLinkFlags, unsigned uAllowed);
    // True to go on with the next waypoint, false to stop the tree search.
    using WaypointCallback = bool (*)(unsigned short uWaypoint);

    static constexpr uint16_t NO_WAYPOINT = 0xFFFF;
    static constexpr uint32_t MAX_WAYPOINTS = 65535;
    static constexpr float DEFAULT_WEIGHT_SCALE = 5.0f;
    // The open list grows by doubling as re-pushes need it. One search pushes at most this many
    // entries: only a caller's cost function that can return negative costs gets near it (a loop of
    // negative links would improve its waypoints for ever), and such a search ends with no route.
    static constexpr uint32_t MAX_PUSHES_PER_SEARCH = 1u << 23;

    Tavik_AI_Navigation_Handler() = default;
    ~Tavik_AI_Navigation_Handler();
    Tavik_AI_Navigation_Handler(const Tavik_AI_Navigation_Handler&) = delete;
    Tavik_AI_Navigation_Handler& operator=(const Tavik_AI_Navigation_Handler&) = delete;

    // ---- Routes -------------------------------------------------------------------------------------
    // Sets the goal and searches from start with the default functions and the caller's allowed-link
    // bits. Length 0 when there is no route, when start or goal is not a waypoint, when they lie in
    // different zones, or when the route would hold iMaximum or more waypoints.
    void FindRoute(unsigned short* puRoute, int& iLength, int iMaximum, unsigned short uStart, unsigned short uGoal,
                   unsigned uAllowed);
    // Searches with the caller's functions; no goal is known.
    void FindRouteCustom(unsigned short* puRoute, int& iLength, int iMaximum, unsigned short uStart, unsigned uAllowed,
                         GoalCostFunction pfnGoalCost, TraversalCostFunction pfnTraversalCost,
                         GoalAchievedFunction pfnGoalAchieved, LinkTestFunction pfnLinkTest);
    // Writes the route as waypoint indices from start (first) to the goal (last) and its length, or
    // length 0 when there is none.
    void AStarSearch(unsigned short* puRoute, int& iLength, int iMaximum, unsigned short uStart, unsigned uAllowed,
                     GoalCostFunction pfnGoalCost, TraversalCostFunction pfnTraversalCost,
                     GoalAchievedFunction pfnGoalAchieved, LinkTestFunction pfnLinkTest);
    // Removes and returns the open node with the strictly lowest score (the earliest entry wins a tie;
    // the last entry takes the popped one's place), or null when the list is empty.
    Tavik_AI_AStarNode* GetOpenListNode();
    // (Re)allocates the search storage for the current waypoint count; false when it cannot.
    bool InitialiseAStarStorage();

    // ---- Nearest waypoint ------------------------------------------------------------------------------
    // The waypoint nearest the position (least distance minus radius): the tree search, else every
    // waypoint in index order. NO_WAYPOINT when there are none. The second argument has no effect.
    unsigned short FindWaypointNearestTo(const Tavik_Vector_3& xPosition, unsigned char ucUnused = 0);
    // The tree search alone, over the waypoints with links whose search box holds the position; -1
    // when it finds none. *pfBestDistance (when given) is the distance to beat and is handed back.
    int FindNearestWaypoint_TreeSearch(const Tavik_Vector_3& xPosition, float* pfBestDistance);
    bool IsPositionInWaypoint(const Tavik_Vector_3& xPosition, int iWaypoint) const;
    // Against the nearest waypoint; false when there are no waypoints.
    bool IsPositionInWaypoint(const Tavik_Vector_3& xPosition);

    // ---- Weights and blocked links ------------------------------------------------------------------------
    // Saturate at 255 and 0; nothing without a graph or for an index that is not a waypoint.
    void AddWaypointWeight(unsigned short uWaypoint, unsigned char ucAmount);
    void RemoveWaypointWeight(unsigned short uWaypoint, unsigned char ucAmount);
    unsigned char GetWaypointWeight(unsigned short uWaypoint) const;
    // Calls the callback for every waypoint whose tree box may touch the box; returns
    // Tavik_AI_Navigation_System::s_iTestWaypointsResult (the callbacks may set it).
    int TestWaypointsInBB(const Tavik_Bounding_Box& xBox, WaypointCallback pfnCallback);
    // Ignores a waypoint or link number out of range; only a change of state marks blocked links changed.
    void MarkConnectionAsBlocked(Tavik_AI_NavConnection_Index xConnection, bool bBlocked);

    // Frees the graph and the search storage and zeroes everything (the weight scale stays 5.0).
    void Reset();

    // ---- The graph ------------------------------------------------------------------------------------------
    bool IsLoaded() const { return m_bLoaded; }
    uint16_t GetNumWaypoints() const { return m_xGraph.m_uNumWaypoints; }
    const Tavik_AI_NavVertex* GetWaypoints() const { return m_xGraph.m_pxWaypoints; }
    const Tavik_AI_NavVertex* GetWaypoint(uint32_t uWaypoint) const {
        return uWaypoint < m_xGraph.m_uNumWaypoints ? &m_xGraph.m_pxWaypoints[uWaypoint] : nullptr;
    }
    uint32_t GetNumConnections() const { return m_xGraph.m_uNumConnections; }
    const Tavik_AI_NavConnection* GetConnections() const { return m_xGraph.m_pxConnections; }
    const Tavik_AI_PerVertexCoverpointData* GetPerVertexCoverpointData() const {
        return m_xGraph.m_pxPerVertexCoverpointData;
    }
    uint32_t GetNumCoverpointIndices() const { return m_xGraph.m_uNumCoverpointIndices; }
    const uint16_t* GetCoverpointIndices() const { return m_xGraph.m_puCoverpointIndices; }
    uint32_t GetNumCoverpoints() const { return m_xGraph.m_uNumCoverpoints; }
    const Tavik_AI_Coverpoint* GetCoverpoints() const { return m_xGraph.m_pxCoverpoints; }
    const Tavik_AABB_Tree* GetWaypointTree() const { return m_xGraph.m_pxWaypointTree; }
    bool IsGoalKnown() const { return m_bGoalKnown; }
    uint16_t GetGoalWaypoint() const { return m_uGoalWaypoint; }
    float GetWeightScale() const { return m_fWeightScale; }
    bool HaveBlockedLinksChanged() const { return m_bBlockedLinksChanged; }
    // Entries the open list can hold before it must grow (the waypoint count after loading).
    uint32_t GetOpenListCapacity() const { return m_uOpenListCapacity; }

private:
    friend class Tavik_Chunk_Navigation;

    // Frees the search storage only.
    void FreeAStarStorage();
    // Appends an entry, growing the list when it is full; false when it cannot grow or the search has
    // pushed its most.
    bool PushOpenListEntry(float fScore, uint16_t uWaypoint);
    // The order kept beside the open list so that a pop need not scan it: a binary heap of the list's
    // slots by (score, slot), which picks the very entry the scan would (the lowest score, the earliest
    // slot among equals) and follows the last entry into the popped one's place.
    struct OpenHeapEntry {
        float m_fScore;
        uint32_t m_uSlot;
        // The scan's choice as an order: the lower score, the earlier slot among equal scores.
        bool ComesBefore(const OpenHeapEntry& other) const {
            return m_fScore < other.m_fScore || (m_fScore == other.m_fScore && m_uSlot < other.m_uSlot);
        }
    };
    bool GrowOpenList(uint32_t uCapacity);
    void SiftOpenHeapUp(uint32_t uAt);
    void SiftOpenHeapDown(uint32_t uAt);

    bool m_bLoaded = false;
    Tavik_AI_NavigationGraph m_xGraph;

    Tavik_AI_AStarNode* m_pxAStarNodes = nullptr;
    // Two marks per waypoint: [2w] open, [2w + 1] closed.
    uint8_t* m_pucOpenClosed = nullptr;
    Tavik_AI_OpenListEntry* m_pxOpenList = nullptr;
    // As long as the open list; the heap holds m_uOpenListLength entries.
    OpenHeapEntry* m_pxOpenHeap = nullptr;
    // Per open-list slot, where its heap entry is.
    uint32_t* m_puOpenHeapIndex = nullptr;
    // A score that is not a number has no place in the heap's order: the search that pushes one
    // falls back to scanning the list for the rest of its pops, as the scan orders such scores.
    bool m_bOpenListScanned = false;
    uint32_t m_uOpenListLength = 0;
    uint32_t m_uOpenListCapacity = 0;
    uint32_t m_uPushesThisSearch = 0;

    bool m_bGoalKnown = false;
    uint16_t m_uGoalWaypoint = 0;
    float m_fWeightScale = DEFAULT_WEIGHT_SCALE;
    bool m_bBlockedLinksChanged = false;

    // Kept for the AI.
    float m_fAIValue = 0.0f;
    Tavik_Vector_3 m_xAIVector;
    uint8_t m_ucAIValueA = 0;
    uint8_t m_ucAIValueB = 0;
};
