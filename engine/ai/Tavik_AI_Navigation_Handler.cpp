/*
 * Answers route and position queries over a graph of waypoints joined by directed links.
 * InitialiseAStarStorage must follow the filling of the graph, because a search without its node
 * array ends at once with length 0. AStarSearch clears the marks and the open list, then
 * alternates GetOpenListNode and PushOpenListEntry, which keep the list, its heap and the heap
 * index in step, and finally reads the route back through parent pointers. Nearest-waypoint and
 * box queries go through the box tree and hand their context to its callbacks in static variables,
 * so two of them must not run on different threads at once.
 */
#include "engine/ai/Tavik_AI_Navigation_Handler.h"

#include <new>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_AABB_Tree.h"

namespace {

// The distance to beat when the caller of the tree search gives none.
constexpr float kNoBestDistance = 1.0e30f;
// Half the size of the box around a position in which the tree search looks for waypoints.
constexpr Tavik_Vector_3 kSearchHalfExtent{0.5f, 1.0f, 0.5f};

// Takes the pointer by reference so that it ends up null: a second call then deletes null, which
// does nothing. The delete runs under the same resource type as the allocations.
template <class T>
void FreeNavigationArray(T*& pxArray) {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AI_NAVIGATION);
    delete[] pxArray;
    Tavik_ResourceAllocator::PopResource();
    pxArray = nullptr;
}

// The user's callback of the TestWaypointsInBB in progress (the tree's callbacks carry no context).
Tavik_AI_Navigation_Handler::WaypointCallback s_pfnTestWaypointsCallback = nullptr;

// Narrowing the tree's object number loses nothing for waypoint indices, which fit 16 bits. The
// user's answer goes back unchanged, so false from it stops the tree walk.
bool TestWaypointsTreeCallback(uint32_t uObject) {
    return s_pfnTestWaypointsCallback(static_cast<unsigned short>(uObject));
}

// Adapts the tree's callback signature; the position, best distance and result travel in the
// statics that FindNearestWaypoint_TreeSearch sets beforehand.
bool NearestWaypointTreeCallback(uint32_t uObject) {
    return Tavik_AI_Navigation_System::WaypointTreeCallback(static_cast<unsigned short>(uObject));
}

// Distance to the sphere's surface, negative inside it. A centre 3 away with radius 5 gives -2 and
// so counts as nearer than one 1 away with radius 0.5, which gives 0.5.
float DistanceOutsideWaypoint(const Tavik_Vector_3& xPosition, const Tavik_AI_NavVertex& xWaypoint) {
    return (xPosition - xWaypoint.m_xPosition).Length() - xWaypoint.m_fRadius;
}

}  // namespace

// The link and cover-point pointers held per waypoint point into the shared arrays, so each shared
// array is deleted once and those pointers are not. Assigning a fresh graph at the end nulls every
// pointer, which makes a repeated call harmless.
void Tavik_AI_NavigationGraph::Free() {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AI_NAVIGATION);
    delete[] m_pxWaypoints;
    delete[] m_pxConnections;
    delete[] m_pxPerVertexCoverpointData;
    delete[] m_puCoverpointIndices;
    delete[] m_pxCoverpoints;
    delete m_pxWaypointTree;
    delete[] m_pucWeights;
    Tavik_ResourceAllocator::PopResource();
    *this = Tavik_AI_NavigationGraph();
}

Tavik_AI_Navigation_Handler::~Tavik_AI_Navigation_Handler() { Reset(); }

// The search storage goes together with the graph because its arrays are sized by the graph's
// waypoint count. With that count at 0, later searches and lookups find no valid waypoint index.
void Tavik_AI_Navigation_Handler::Reset() {
    FreeAStarStorage();
    m_xGraph.Free();
    m_bLoaded = false;
    m_bGoalKnown = false;
    m_uGoalWaypoint = 0;
    m_fWeightScale = DEFAULT_WEIGHT_SCALE;
    m_bBlockedLinksChanged = false;
    m_fAIValue = 0.0f;
    m_xAIVector = Tavik_Vector_3();
    m_ucAIValueA = 0;
    m_ucAIValueB = 0;
}

// Length and capacity must drop to 0 with the arrays, since they are what the push and pop code
// trusts before touching a slot.
void Tavik_AI_Navigation_Handler::FreeAStarStorage() {
    FreeNavigationArray(m_pxAStarNodes);
    FreeNavigationArray(m_pucOpenClosed);
    FreeNavigationArray(m_pxOpenList);
    FreeNavigationArray(m_pxOpenHeap);
    FreeNavigationArray(m_puOpenHeapIndex);
    m_uOpenListLength = 0;
    m_uOpenListCapacity = 0;
    m_bOpenListScanned = false;
}

// All or nothing: old storage is freed first, so repeated calls do not leak, and a failure leaves
// no arrays behind. An empty graph succeeds without allocating.
bool Tavik_AI_Navigation_Handler::InitialiseAStarStorage() {
    FreeAStarStorage();
    const uint32_t uCount = m_xGraph.m_uNumWaypoints;
    if (uCount == 0) {
        return true;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AI_NAVIGATION);
    m_pxAStarNodes = new (std::nothrow) Tavik_AI_AStarNode[uCount];
    m_pucOpenClosed = new (std::nothrow) uint8_t[uCount * 2]();
    m_pxOpenList = new (std::nothrow) Tavik_AI_OpenListEntry[uCount];
    m_pxOpenHeap = new (std::nothrow) OpenHeapEntry[uCount];
    m_puOpenHeapIndex = new (std::nothrow) uint32_t[uCount];
    Tavik_ResourceAllocator::PopResource();
    // The nothrow allocations report failure as null. Releasing a partial set keeps the rule that
    // a non-null m_pxAStarNodes means all five arrays exist, which is the one pointer AStarSearch
    // checks.
    if (m_pxAStarNodes == nullptr || m_pucOpenClosed == nullptr || m_pxOpenList == nullptr ||
        m_pxOpenHeap == nullptr || m_puOpenHeapIndex == nullptr) {
        FreeAStarStorage();
        return false;
    }
    // The index is stamped once here and not rewritten by searches; it turns a popped node or a
    // parent pointer back into a waypoint number.
    for (uint32_t uWaypoint = 0; uWaypoint < uCount; ++uWaypoint) {
        m_pxAStarNodes[uWaypoint].m_uIndex = static_cast<uint16_t>(uWaypoint);
    }
    m_uOpenListCapacity = uCount;
    return true;
}

// All three new arrays are obtained before the old ones are released, so a failure leaves the
// current list usable. The new capacity must be at least the current length.
bool Tavik_AI_Navigation_Handler::GrowOpenList(uint32_t uCapacity) {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AI_NAVIGATION);
    Tavik_AI_OpenListEntry* const pxList = new (std::nothrow) Tavik_AI_OpenListEntry[uCapacity];
    OpenHeapEntry* const pxHeap = new (std::nothrow) OpenHeapEntry[uCapacity];
    uint32_t* const puHeapIndex = new (std::nothrow) uint32_t[uCapacity];
    Tavik_ResourceAllocator::PopResource();
    if (pxList == nullptr || pxHeap == nullptr || puHeapIndex == nullptr) {
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AI_NAVIGATION);
        delete[] pxList;
        delete[] pxHeap;
        delete[] puHeapIndex;
        Tavik_ResourceAllocator::PopResource();
        return false;
    }
    // Entries keep their positions, so the slot numbers stored in the heap and the positions
    // stored in the index stay valid after the copy.
    for (uint32_t uEntry = 0; uEntry < m_uOpenListLength; ++uEntry) {
        pxList[uEntry] = m_pxOpenList[uEntry];
        pxHeap[uEntry] = m_pxOpenHeap[uEntry];
        puHeapIndex[uEntry] = m_puOpenHeapIndex[uEntry];
    }
    FreeNavigationArray(m_pxOpenList);
    FreeNavigationArray(m_pxOpenHeap);
    FreeNavigationArray(m_puOpenHeapIndex);
    m_pxOpenList = pxList;
    m_pxOpenHeap = pxHeap;
    m_puOpenHeapIndex = puHeapIndex;
    m_uOpenListCapacity = uCapacity;
    return true;
}

// Carries the entry upwards as a hole: later-ordered parents move down, and the entry is written
// once at the end, with the index updated for each move. With scores 2, 5, 3, 9 and a new 1 at
// position 4, the 5 moves to 4, the 2 moves to 1 and the 1 lands at 0.
void Tavik_AI_Navigation_Handler::SiftOpenHeapUp(uint32_t uAt) {
    const OpenHeapEntry xEntry = m_pxOpenHeap[uAt];
    while (uAt > 0) {
        const uint32_t uParent = (uAt - 1) / 2;
        const OpenHeapEntry& xParent = m_pxOpenHeap[uParent];
        if (!xEntry.ComesBefore(xParent)) {
            break;
        }
        m_pxOpenHeap[uAt] = xParent;
        m_puOpenHeapIndex[xParent.m_uSlot] = uAt;
        uAt = uParent;
    }
    m_pxOpenHeap[uAt] = xEntry;
    m_puOpenHeapIndex[xEntry.m_uSlot] = uAt;
}

// Takes the heap's size from m_uOpenListLength, so a caller that removes an entry must lower the
// length first.
void Tavik_AI_Navigation_Handler::SiftOpenHeapDown(uint32_t uAt) {
    const uint32_t uSize = m_uOpenListLength;
    const OpenHeapEntry xEntry = m_pxOpenHeap[uAt];
    while (true) {
        uint32_t uChild = uAt * 2 + 1;
        if (uChild >= uSize) {
            break;
        }
        // The child that comes first has to move up; otherwise it would end up below its
        // later-ordered sibling.
        if (uChild + 1 < uSize && m_pxOpenHeap[uChild + 1].ComesBefore(m_pxOpenHeap[uChild])) {
            ++uChild;
        }
        const OpenHeapEntry& xChild = m_pxOpenHeap[uChild];
        if (!xChild.ComesBefore(xEntry)) {
            break;
        }
        m_pxOpenHeap[uAt] = xChild;
        m_puOpenHeapIndex[xChild.m_uSlot] = uAt;
        uAt = uChild;
    }
    m_pxOpenHeap[uAt] = xEntry;
    m_puOpenHeapIndex[xEntry.m_uSlot] = uAt;
}

bool Tavik_AI_Navigation_Handler::PushOpenListEntry(float fScore, uint16_t uWaypoint) {
    // An improved waypoint is pushed again while its older entries stay, so the list can need more
    // than one entry per waypoint: it grows rather than writing past its end.
    if (m_uPushesThisSearch >= MAX_PUSHES_PER_SEARCH) {
        return false;
    }
    if (m_uOpenListLength == m_uOpenListCapacity) {
        // Doubling, capped at the push limit, still gives room: the length cannot exceed the
        // pushes made, which are below the limit here, so the capped value is larger than the
        // current capacity.
        uint32_t uCapacity = m_uOpenListCapacity == 0 ? 16 : m_uOpenListCapacity * 2;
        if (uCapacity > MAX_PUSHES_PER_SEARCH) uCapacity = MAX_PUSHES_PER_SEARCH;
        if (!GrowOpenList(uCapacity)) {
            return false;
        }
    }
    const uint32_t uSlot = m_uOpenListLength;
    m_pxOpenList[uSlot].m_fScore = fScore;
    m_pxOpenList[uSlot].m_uWaypoint = uWaypoint;
    ++m_uOpenListLength;
    ++m_uPushesThisSearch;
    // Only a NaN differs from itself. From here until the next search the heap is left alone, and
    // pops scan the list, which still holds every open entry.
    if (fScore != fScore) {
        m_bOpenListScanned = true;
    }
    if (!m_bOpenListScanned) {
        // List and heap have equal length, so the new slot number is also the heap's first free
        // position. The sift records the entry's final position in the index.
        m_pxOpenHeap[uSlot] = OpenHeapEntry{fScore, uSlot};
        SiftOpenHeapUp(uSlot);
    }
    return true;
}

// Pops the best entry and closes the gap with the last slot. With scores 4, 2, 7 in slots 0 to 2,
// slot 1 is popped, the 7 moves into it and the list becomes 4, 7. The node returned carries its
// current cost, which may be lower than the one an older entry was scored with.
Tavik_AI_AStarNode* Tavik_AI_Navigation_Handler::GetOpenListNode() {
    if (m_uOpenListLength == 0) {
        return nullptr;
    }
    const uint32_t uLast = m_uOpenListLength - 1;
    uint32_t uBest = 0;
    if (m_bOpenListScanned) {
        // The strict comparison keeps the earliest of equal scores. A NaN in slot 0 stays chosen,
        // as nothing compares below it, while a NaN in a later slot is never picked.
        for (uint32_t uEntry = 1; uEntry < m_uOpenListLength; ++uEntry) {
            if (m_pxOpenList[uEntry].m_fScore < m_pxOpenList[uBest].m_fScore) {
                uBest = uEntry;
            }
        }
    } else {
        uBest = m_pxOpenHeap[0].m_uSlot;
        // The heap's last entry fills the root; then the list's last slot moves into the popped slot,
        // which can only bring it forward among equal scores.
        m_pxOpenHeap[0] = m_pxOpenHeap[uLast];
        // Lowered before the sift, which would otherwise still count the entry just moved to the
        // root at its old position.
        m_uOpenListLength = uLast;
        if (uLast > 0) {
            m_puOpenHeapIndex[m_pxOpenHeap[0].m_uSlot] = 0;
            SiftOpenHeapDown(0);
        }
        // If the popped slot was the last one, no list entry moves and the heap holds nothing for
        // that slot any more. Otherwise the entry naming the last slot is renamed to the popped
        // slot; its smaller slot number can win a tie against its parent, hence the sift up.
        if (uBest != uLast) {
            const uint32_t uMoved = m_puOpenHeapIndex[uLast];
            m_pxOpenHeap[uMoved].m_uSlot = uBest;
            SiftOpenHeapUp(uMoved);
        }
        m_uOpenListLength = uLast + 1;
    }
    // Read before the last entry overwrites this slot.
    const uint16_t uWaypoint = m_pxOpenList[uBest].m_uWaypoint;
    m_uOpenListLength = uLast;
    m_pxOpenList[uBest] = m_pxOpenList[uLast];
    return &m_pxAStarNodes[uWaypoint];
}

void Tavik_AI_Navigation_Handler::FindRoute(unsigned short* puRoute, int& iLength, int iMaximum,
                                            unsigned short uStart, unsigned short uGoal, unsigned uAllowed) {
    // The goal lives in the handler because the search callbacks receive no goal argument. It is
    // recorded before the range check, so GetGoalWaypoint also reports a goal that was refused.
    m_bGoalKnown = true;
    m_uGoalWaypoint = uGoal;
    // The default estimate reads the goal's position: a goal that is not a waypoint has no route.
    if (uGoal >= m_xGraph.m_uNumWaypoints) {
        iLength = 0;
        return;
    }
    AStarSearch(puRoute, iLength, iMaximum, uStart, uAllowed, &Tavik_AI_Navigation_System::DefaultGoalCostEstimateFunction,
                &Tavik_AI_Navigation_System::DefaultTraversalCostFunction,
                &Tavik_AI_Navigation_System::DefaultGoalAchievedFunction,
                &Tavik_AI_Navigation_System::DefaultLinkFlagsTestFunction);
}

void Tavik_AI_Navigation_Handler::FindRouteCustom(unsigned short* puRoute, int& iLength, int iMaximum,
                                                  unsigned short uStart, unsigned uAllowed,
                                                  GoalCostFunction pfnGoalCost,
                                                  TraversalCostFunction pfnTraversalCost,
                                                  GoalAchievedFunction pfnGoalAchieved, LinkTestFunction pfnLinkTest) {
    // Turns off the zone check in AStarSearch. The old goal number stays in place and means
    // nothing while IsGoalKnown is false.
    m_bGoalKnown = false;
    AStarSearch(puRoute, iLength, iMaximum, uStart, uAllowed, pfnGoalCost, pfnTraversalCost, pfnGoalAchieved,
                pfnLinkTest);
}

// Best-first search by cost so far plus estimate. A direct call uses the goal state left by the
// last FindRoute or FindRouteCustom, so the zone check may apply to that earlier goal.
void Tavik_AI_Navigation_Handler::AStarSearch(unsigned short* puRoute, int& iLength, int iMaximum,
                                              unsigned short uStart, unsigned uAllowed, GoalCostFunction pfnGoalCost,
                                              TraversalCostFunction pfnTraversalCost,
                                              GoalAchievedFunction pfnGoalAchieved, LinkTestFunction pfnLinkTest) {
    // Set first, so that each early return below reports no route.
    iLength = 0;
    if (uStart >= m_xGraph.m_uNumWaypoints || m_pxAStarNodes == nullptr || pfnGoalCost == nullptr ||
        pfnTraversalCost == nullptr || pfnGoalAchieved == nullptr || pfnLinkTest == nullptr) {
        return;
    }
    // Zones are not connected, so without this test the search would expand everything reachable
    // from the start before failing. The goal's range is tested before its waypoint is read.
    if (m_bGoalKnown &&
        (m_uGoalWaypoint >= m_xGraph.m_uNumWaypoints ||
         m_xGraph.m_pxWaypoints[uStart].m_ucZone != m_xGraph.m_pxWaypoints[m_uGoalWaypoint].m_ucZone)) {
        return;
    }

    // Clearing the marks is what invalidates the costs and parents left from an earlier search;
    // the nodes themselves are not reset.
    for (uint32_t uMark = 0; uMark < static_cast<uint32_t>(m_xGraph.m_uNumWaypoints) * 2; ++uMark) {
        m_pucOpenClosed[uMark] = 0;
    }
    m_uOpenListLength = 0;
    m_uPushesThisSearch = 0;
    m_bOpenListScanned = false;

    Tavik_AI_AStarNode& xStartNode = m_pxAStarNodes[uStart];
    xStartNode.m_fG = 0.0f;
    xStartNode.m_fH = pfnGoalCost(uStart);
    // The null parent ends the chain that is walked when the route is written.
    xStartNode.m_pxParent = nullptr;
    m_pucOpenClosed[uStart * 2] = 1;
    if (!PushOpenListEntry(xStartNode.m_fG + xStartNode.m_fH, uStart)) {
        return;
    }

    Tavik_AI_AStarNode* pxFinal = nullptr;
    while (true) {
        Tavik_AI_AStarNode* const pxNode = GetOpenListNode();
        if (pxNode == nullptr) {
            break;
        }
        const uint16_t uWaypoint = pxNode->m_uIndex;
        // Tested when a node is popped, not when it is reached, so a cheaper way found while the
        // goal waits in the list can still replace its parent. The route is the cheapest when the
        // estimate never exceeds the real remaining cost.
        if (pfnGoalAchieved(uWaypoint)) {
            pxFinal = pxNode;
            break;
        }
        const Tavik_AI_NavVertex& xVertex = m_xGraph.m_pxWaypoints[uWaypoint];
        for (uint32_t uConnection = 0; uConnection < xVertex.m_ucNumConnections; ++uConnection) {
            const Tavik_AI_NavConnection& xConnection = xVertex.m_pxConnections[uConnection];
            if (pfnLinkTest(xConnection.m_uFlags, uAllowed)) {
                continue;
            }
            const float fCost = pxNode->m_fG + pfnTraversalCost(uWaypoint, static_cast<int>(uConnection));
            const uint16_t uTarget = xConnection.m_uTarget;
            Tavik_AI_AStarNode& xTarget = m_pxAStarNodes[uTarget];
            const bool bSeen = m_pucOpenClosed[uTarget * 2] != 0 || m_pucOpenClosed[uTarget * 2 + 1] != 0;
            // The target's stored cost counts only if it was reached in this search. An equal cost
            // is rejected too, so loops of zero-cost links come to an end: a waypoint held at 7
            // ignores another 7 but accepts 6.
            if (bSeen && xTarget.m_fG <= fCost) {
                continue;
            }
            xTarget.m_pxParent = pxNode;
            xTarget.m_fG = fCost;
            xTarget.m_fH = pfnGoalCost(uTarget);
            // An already closed waypoint is opened again, because its lower cost has to be passed
            // on to its own links.
            m_pucOpenClosed[uTarget * 2] = 1;
            m_pucOpenClosed[uTarget * 2 + 1] = 0;
            if (!PushOpenListEntry(xTarget.m_fG + xTarget.m_fH, uTarget)) {
                // The list cannot grow, or the search is caught in a loop of negative costs.
                m_uOpenListLength = 0;
                return;
            }
        }
        m_pucOpenClosed[uWaypoint * 2] = 0;
        m_pucOpenClosed[uWaypoint * 2 + 1] = 1;
    }
    // Without a buffer or room the length stays 0 even if the goal was reached.
    if (pxFinal == nullptr || puRoute == nullptr || iMaximum <= 0) {
        return;
    }

    // Counting stops at the maximum, so a parent chain that a caller's negative costs bent into a
    // loop cannot hold the search.
    int iCount = 0;
    for (const Tavik_AI_AStarNode* pxStep = pxFinal; pxStep != nullptr && iCount < iMaximum; pxStep = pxStep->m_pxParent) {
        ++iCount;
    }
    // Refused before anything is written to the buffer. With a maximum of 5, a chain of 4
    // waypoints passes and a chain of 5 is turned down.
    if (iCount >= iMaximum) {
        return;
    }
    // Parents lead from goal to start, so the buffer is filled from the back: goal 9 with parent 4
    // and its parent 2 goes into slots 2, 1, 0 and reads 2, 4, 9.
    int iSlot = iCount;
    for (const Tavik_AI_AStarNode* pxStep = pxFinal; pxStep != nullptr; pxStep = pxStep->m_pxParent) {
        puRoute[--iSlot] = pxStep->m_uIndex;
    }
    iLength = iCount;
}

// Without a tree it returns before touching *pfBestDistance, so the caller's value survives.
int Tavik_AI_Navigation_Handler::FindNearestWaypoint_TreeSearch(const Tavik_Vector_3& xPosition, float* pfBestDistance) {
    if (m_xGraph.m_pxWaypointTree == nullptr) {
        return -1;
    }
    const Tavik_Bounding_Box xBox(xPosition - kSearchHalfExtent, xPosition + kSearchHalfExtent);
    Tavik_AI_Navigation_System::s_pxWaypointCallbackTestPosition = &xPosition;
    Tavik_AI_Navigation_System::s_fWaypointCallbackMinDistance =
        pfBestDistance != nullptr ? *pfBestDistance : kNoBestDistance;
    // Preset so that a walk in which no waypoint is accepted returns -1.
    Tavik_AI_Navigation_System::s_iWaypointCallbackWaypointID = -1;
    Tavik_AI_Navigation_System::s_pxWaypointCallbackHandler = this;
    m_xGraph.m_pxWaypointTree->TestTree(xBox, &NearestWaypointTreeCallback);
    if (pfBestDistance != nullptr) {
        *pfBestDistance = Tavik_AI_Navigation_System::s_fWaypointCallbackMinDistance;
    }
    // Points at the caller's vector, so it must not outlive this call.
    Tavik_AI_Navigation_System::s_pxWaypointCallbackTestPosition = nullptr;
    return Tavik_AI_Navigation_System::s_iWaypointCallbackWaypointID;
}

// A tree hit is returned without comparing it to waypoints outside the search box. The full scan
// yields NO_WAYPOINT just for an empty graph, and a real index cannot equal it, as the 16-bit
// count keeps indices at 65534 or below.
unsigned short Tavik_AI_Navigation_Handler::FindWaypointNearestTo(const Tavik_Vector_3& xPosition, unsigned char) {
    const int iFound = FindNearestWaypoint_TreeSearch(xPosition, nullptr);
    if (iFound >= 0) {
        return static_cast<unsigned short>(iFound);
    }
    // Nothing with links close by: every waypoint, links or not, the first of equals winning.
    unsigned short uBest = NO_WAYPOINT;
    float fBest = 0.0f;
    for (uint32_t uWaypoint = 0; uWaypoint < m_xGraph.m_uNumWaypoints; ++uWaypoint) {
        const float fDistance = DistanceOutsideWaypoint(xPosition, m_xGraph.m_pxWaypoints[uWaypoint]);
        // The first waypoint is taken unconditionally, so the initial 0 in fBest is no threshold;
        // later distances may be positive or negative.
        if (uBest == NO_WAYPOINT || fDistance < fBest) {
            uBest = static_cast<unsigned short>(uWaypoint);
            fBest = fDistance;
        }
    }
    return uBest;
}

// Comparing squares avoids a square root. The surface itself is outside: with radius 2, a squared
// distance of 4 fails, and a radius of 0 holds no position.
bool Tavik_AI_Navigation_Handler::IsPositionInWaypoint(const Tavik_Vector_3& xPosition, int iWaypoint) const {
    if (iWaypoint < 0 || iWaypoint >= static_cast<int>(m_xGraph.m_uNumWaypoints)) {
        return false;
    }
    const Tavik_AI_NavVertex& xWaypoint = m_xGraph.m_pxWaypoints[iWaypoint];
    return (xPosition - xWaypoint.m_xPosition).LengthSquared() < xWaypoint.m_fRadius * xWaypoint.m_fRadius;
}

// After a full scan one test is enough: if any sphere held the position, the least distance minus
// radius would be negative and belong to such a sphere.
bool Tavik_AI_Navigation_Handler::IsPositionInWaypoint(const Tavik_Vector_3& xPosition) {
    const unsigned short uNearest = FindWaypointNearestTo(xPosition, 0);
    return uNearest != NO_WAYPOINT && IsPositionInWaypoint(xPosition, uNearest);
}

void Tavik_AI_Navigation_Handler::AddWaypointWeight(unsigned short uWaypoint, unsigned char ucAmount) {
    if (!m_bLoaded || m_xGraph.m_pucWeights == nullptr || uWaypoint >= m_xGraph.m_uNumWaypoints) {
        return;
    }
    // Summed in 32 bits so the cap sees the real total: 250 plus 10 is 260 and is stored as 255.
    // Removing the same 10 afterwards gives 245, not 250.
    const uint32_t uSum = static_cast<uint32_t>(m_xGraph.m_pucWeights[uWaypoint]) + ucAmount;
    m_xGraph.m_pucWeights[uWaypoint] = static_cast<uint8_t>(uSum > 255 ? 255 : uSum);
}

void Tavik_AI_Navigation_Handler::RemoveWaypointWeight(unsigned short uWaypoint, unsigned char ucAmount) {
    if (!m_bLoaded || m_xGraph.m_pucWeights == nullptr || uWaypoint >= m_xGraph.m_uNumWaypoints) {
        return;
    }
    const uint8_t ucWeight = m_xGraph.m_pucWeights[uWaypoint];
    // Compared before subtracting, since 5 minus 10 would be stored as 251 in eight bits.
    m_xGraph.m_pucWeights[uWaypoint] = static_cast<uint8_t>(ucWeight > ucAmount ? ucWeight - ucAmount : 0);
}

unsigned char Tavik_AI_Navigation_Handler::GetWaypointWeight(unsigned short uWaypoint) const {
    if (!m_bLoaded || m_xGraph.m_pucWeights == nullptr || uWaypoint >= m_xGraph.m_uNumWaypoints) {
        return 0;
    }
    return m_xGraph.m_pucWeights[uWaypoint];
}

int Tavik_AI_Navigation_Handler::TestWaypointsInBB(const Tavik_Bounding_Box& xBox, WaypointCallback pfnCallback) {
    if (m_xGraph.m_pxWaypointTree != nullptr && pfnCallback != nullptr) {
        // Saved and restored so that a callback may itself call TestWaypointsInBB without the
        // outer walk losing its callback.
        WaypointCallback const pfnOuter = s_pfnTestWaypointsCallback;
        s_pfnTestWaypointsCallback = pfnCallback;
        m_xGraph.m_pxWaypointTree->TestTree(xBox, &TestWaypointsTreeCallback);
        s_pfnTestWaypointsCallback = pfnOuter;
    }
    // Not reset here, so a caller that relies on the result must set the static beforehand; it is
    // returned as it stands even when no walk took place.
    return Tavik_AI_Navigation_System::s_iTestWaypointsResult;
}

// Affects one direction only; the link leading back belongs to the other waypoint and needs its
// own call.
void Tavik_AI_Navigation_Handler::MarkConnectionAsBlocked(Tavik_AI_NavConnection_Index xConnection, bool bBlocked) {
    if (xConnection.m_uWaypoint >= m_xGraph.m_uNumWaypoints) {
        return;
    }
    Tavik_AI_NavVertex& xVertex = m_xGraph.m_pxWaypoints[xConnection.m_uWaypoint];
    if (xConnection.m_uConnection >= xVertex.m_ucNumConnections) {
        return;
    }
    uint16_t& uFlags = xVertex.m_pxConnections[xConnection.m_uConnection].m_uFlags;
    const bool bWasBlocked = (uFlags & Tavik_AI_NavConnection::FLAG_BLOCKED) != 0;
    if (bWasBlocked == bBlocked) {
        return;
    }
    // Touches the blocked bit alone: flags 0x0006 become 0x0007 and return to 0x0006. The casts
    // undo the promotion to int.
    uFlags = bBlocked ? static_cast<uint16_t>(uFlags | Tavik_AI_NavConnection::FLAG_BLOCKED)
                      : static_cast<uint16_t>(uFlags & ~Tavik_AI_NavConnection::FLAG_BLOCKED);
    m_bBlockedLinksChanged = true;
}
