// The part of an NPC's AI that moves and turns its body over the level's waypoint graph. It asks the
// engine's graph for routes with its own costs and link tests, tracks the waypoint the NPC stands in,
// straightens routes, follows them, moves freely, turns the body within its turn rate, pushes it away
// from nearby actors, and keeps the level-wide registry of dangerous waypoints that damage volumes and
// mine areas switch on and off. It is the only code that moves an NPC.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_Dynamic_Object;
struct Tavik_AI_NavVertex;

enum KX_AI_Movement_Mode : int32_t {
    KX_AI_MOVE_WALK = 0,
    KX_AI_MOVE_RUN = 1,
    KX_AI_MOVE_CROUCH_STILL = 2,
    KX_AI_MOVE_CROUCH_WALK = 3,
    KX_AI_MOVE_CROUCH_RUN = 4,
    KX_AI_MOVE_SPRINT = 5,
};

// What MoveAlongRoute and MoveInDirection report.
enum KX_AI_Move_Result : int32_t {
    KX_AI_MOVE_ARRIVED = 0,
    KX_AI_MOVE_STUCK = 1,
    KX_AI_MOVE_MOVING = 2,
    KX_AI_MOVE_NO_ROUTE = 3,
    KX_AI_MOVE_REACHED_ROUTE_POINT = 4,
};

// The state of one route search and the callbacks handed to the engine's A*; cleared after each search.
class KX_AI_Route_Find_Helper {
public:
    static float GoalCostEstimateFunction(int waypoint);
    static bool GoalAchievedFunction(int waypoint);
    // True bars the link.
    static bool LinkFlagsTestFunction(unsigned short linkFlags, unsigned int pathfinderFlags);
    static float AwayFromThreatGoalCostEstimate(int waypoint);
    static bool AwayFromThreatGoalAchievedFunction(int waypoint);

    static int32_t s_iDestinationWaypointIndex;
    static Tavik_Vector_3 s_xDestinationWaypointPosition;
    static Tavik_Vector_3 s_xThreatPosition;
    static float s_fRequiredRange;
};

class KX_AI_Movement_System {
public:
    // The dynamic object's flag that freezes the body.
    static constexpr uint16_t kFrozenFlag = 0x400;

    // State word.
    static constexpr uint32_t FLAG_AVOIDANCE = 0x800000;
    static constexpr uint32_t FLAG_FACE_TRAVEL = 0x400000;
    static constexpr uint32_t FLAG_PRECISE_ARRIVAL = 0x200000;
    static constexpr uint32_t FLAG_CROUCHED = 0x100000;
    static constexpr uint32_t FLAG_DIRECTIONAL_ANIMS = 0x80000;
    static constexpr uint32_t FLAG_TURNING = 0x40000;
    static constexpr uint32_t FLAG_LAST_SEARCH_FAILED = 0x20000;
    static constexpr uint32_t FLAG_LOCKED_OUT = 0x10000;
    static constexpr uint32_t FLAG_ANIMATION_DRIVEN = 0x8000;
    static constexpr uint32_t kFailureCounterShift = 24;

    // Pathfinder flags: movement-mode bits and the restriction classes of the big movers.
    static constexpr uint32_t PATHFINDER_RUN = 0x1;
    static constexpr uint32_t PATHFINDER_SPRINT = 0x2;
    static constexpr uint32_t PATHFINDER_RESTRICTION_MASK = 0x70000;

    static constexpr int32_t kMaxRouteLength = 64;
    static constexpr int32_t kMaxNearby = 25;
    static constexpr float kNearbyRange = 15.0f;
    static constexpr float kNeighbourRefreshPeriod = 2.0f;
    static constexpr float kProgressPeriod = 4.0f;
    static constexpr float kLockoutSeconds = 10.0f;
    static constexpr int32_t kMaxDangerousWaypoints = 512;
    static constexpr int32_t kMaxDangerousSets = 32;
    static constexpr int32_t kMaxTestWaypoints = 64;
    // The weapon id a felt avoidance push is reported with.
    static constexpr uint32_t kAvoidanceWeaponId = 79;

    // Animation requests raised here.
    static constexpr uint32_t ANIM_CROUCHED = 0;
    static constexpr uint32_t ANIM_LANDED = 4;
    static constexpr uint32_t ANIM_SIDEWAYS_A = 9;
    static constexpr uint32_t ANIM_SIDEWAYS_B = 10;
    static constexpr uint32_t ANIM_FORWARDS = 11;
    static constexpr uint32_t ANIM_BACKWARDS = 12;
    static constexpr uint32_t ANIM_TURN_A = 13;
    static constexpr uint32_t ANIM_TURN_B = 14;
    static constexpr uint32_t ANIM_WALK = 16;
    static constexpr uint32_t ANIM_RUN = 17;

    static constexpr float s_fAvoidanceConstantPlayer = 1.0f;
    static constexpr float s_fAvoidanceConstantNPC = 1.0f;
    static constexpr float s_fDefaultSpeedMin = 1.0f;
    static constexpr float s_fDefaultSpeedMax = 4.0f;

    KX_AI_Movement_System();
    ~KX_AI_Movement_System();
    KX_AI_Movement_System(const KX_AI_Movement_System&) = delete;
    KX_AI_Movement_System& operator=(const KX_AI_Movement_System&) = delete;

    void SetOwner(KX_AI_System* owner) { m_pxOwner = owner; }
    KX_AI_System* GetOwner() const { return m_pxOwner; }
    // The NPC's body, and its raw dynamics handle (which placement tests ignore).
    void SetDynamicObject(Tavik_Dynamic_Object* dynamicObject) { m_pxDynamicObject = dynamicObject; }
    Tavik_Dynamic_Object* GetDynamicObject() const { return m_pxDynamicObject; }

    // ---- Lifecycle.
    bool VerifySystem() const { return m_pxOwner != nullptr && m_pxDynamicObject != nullptr; }
    void InitialiseFromCharType(int32_t charType);
    void ResetOnRespawn();
    void Update();
    // Every occurrence of one GUID in the nearby list becomes the other, both ways.
    void SwitchAllGuidKnowledge(uint32_t first, uint32_t second);
    // Save data: a version word only; the movement restarts from scratch after a load.
    static uint32_t GetChunkBufferSize() { return 4; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

    // ---- Queries.
    // The body's position; zero without one.
    Tavik_Vector_3 GetPosition() const;
    // The body's orientation; the identity without one.
    Tavik_Matrix_3x3 GetOrientation() const;
    // The body's velocity; zero without one.
    Tavik_Vector_3 GetVelocity() const;

    // ---- Body.
    void StandStill() const;
    void DisableDynamics();
    void EnableDynamics();

    // ---- Routes.
    bool SetRoute(const Tavik_Vector_3& target, bool removeRedundant);
    bool SetRouteToAvoidThreat(const Tavik_Vector_3& threat, float range);
    bool GetCoverpointsAlongRoute(int& count, int* out, int max, const Tavik_Vector_3& target,
                                  const Tavik_Vector_3& threat);
    bool GetIsRouteGoodQuality(const Tavik_Vector_3& threat, bool checkThreat) const;
    void UpdateCurrentWaypoint();
    bool InSameWaypointZoneAs(const Tavik_Vector_3& position);
    void ResolveToNearestValidPosition(Tavik_Vector_3& position) const;
    const Tavik_AI_NavVertex* GetRandomWaypointInCone(const Tavik_Vector_3& direction, float cosLimit) const;
    void RemoveRedundantWaypointsFromRoute();
    // Whether the straight line between two waypoints (in this NPC's lane) stays inside waypoint discs
    // of zero weight. The walk is capped at twice the waypoint count: two waypoints at one place give a
    // zero direction and would otherwise cycle for ever; a capped walk counts as not straight.
    bool PathStaysInWaypointSpace(unsigned short fromIndex, const Tavik_AI_NavVertex* fromVertex,
                                  unsigned short toIndex, const Tavik_AI_NavVertex* toVertex, float margin) const;
    static bool WaypointIsValidForPathfinderFlags(int waypoint);
    void CacheClosestGuids();

    // ---- Dangerous waypoints (level-wide).
    static bool AddDangerousWaypoints(int& handle, unsigned char count, const unsigned short* waypoints,
                                      unsigned char weight);
    static void RemoveDangerousWaypoints(int& handle);
    static void SetDangerousWaypointsActive(const int& handle, bool active);
    static bool GetIsDangerousWaypoint(unsigned short waypoint);
    static bool TestWaypointCallback(unsigned short waypoint);
    bool GetIsInSameDangerousWaypointsAs(unsigned short waypoint) const;
    // Empties the registry (level start); weights are the graph's and go with it.
    static void ResetDangerousWaypoints();

    // ---- Modes, following, steering and turning.
    void SetMovementMode(KX_AI_Movement_Mode mode);
    KX_AI_Movement_Mode GetMovementMode() const { return m_eMovementMode; }
    void SetCrouched(bool crouched);
    static float GetMaxTurnDeltaFromCharType(int32_t charType);
    float GetSpeedFromMovementMode(bool backwards, bool useThirteenth) const;
    int MoveAlongRoute();
    int MoveInDirection(const Tavik_Vector_3& direction, bool stayInWaypoints);
    bool RotateToPosition(const Tavik_Vector_3& position, bool yawOnly);
    bool RotateToDirection(const Tavik_Vector_3& direction, bool yawOnly);
    void AddAvoidanceSteering() const;

    // ---- State.
    float GetImmobilisedTimer() const { return m_fImmobilisedTimer; }
    void SetImmobilisedTimer(float seconds) { m_fImmobilisedTimer = seconds; }
    uint32_t GetStateWord() const { return m_uStateWord; }
    void SetFlag(uint32_t flag, bool set) { m_uStateWord = set ? (m_uStateWord | flag) : (m_uStateWord & ~flag); }
    bool HasFlag(uint32_t flag) const { return (m_uStateWord & flag) != 0; }
    uint32_t GetFailureCount() const { return m_uStateWord >> kFailureCounterShift; }
    uint32_t GetPathfinderFlags() const { return m_uPathfinderFlags; }
    void SetPathfinderFlags(uint32_t flags) { m_uPathfinderFlags = flags; }
    float GetLaneOffset() const { return m_fLaneOffset; }
    void SetLaneOffset(float offset) { m_fLaneOffset = offset; }
    float GetTurnRate() const { return m_fTurnRate; }
    void SetTurnRate(float rate) { m_fTurnRate = rate; }
    const unsigned short* GetRoute() const { return m_ausRoute; }
    int32_t GetRouteLength() const { return m_iRouteLength; }
    int32_t GetFollowState() const { return m_iFollowState; }
    int32_t GetRouteIndex() const { return m_iRouteIndex; }
    unsigned short GetCurrentWaypoint() const { return m_usCurrentWaypoint; }
    const Tavik_Vector_3& GetFinalPoint() const { return m_xFinalPoint; }
    const Tavik_Vector_3& GetTargetPoint() const { return m_xTargetPoint; }
    float GetSpeed() const { return m_fSpeed; }
    float GetProgressTimer() const { return m_fProgressTimer; }
    float GetFallTimer() const { return m_fFallTimer; }
    int32_t GetNearbyCount() const { return m_iNearbyCount; }
    const uint32_t* GetNearbyGuids() const { return m_auNearbyGuids; }
    void SetNeighbourRefreshCountdown(float seconds) { m_fNeighbourRefreshCountdown = seconds; }
    void SetLastPosition(const Tavik_Vector_3& position) { m_xLastPosition = position; }

    // Level-wide statics.
    static unsigned short s_ausTestWaypoints[kMaxTestWaypoints];
    static uint8_t s_ucTestWaypointCount;
    static uint32_t s_uPathfinderFlagsToTest;
    static uint32_t s_uUCWCalls;
    static uint32_t s_uUCWFullSearches;

    struct DangerousWaypointEntry {
        static constexpr uint8_t kInUse = 0x80;
        static constexpr uint8_t kActive = 0x40;
        int32_t m_iFirst = 0;
        uint8_t m_ucCount = 0;
        uint8_t m_ucWeight = 0;
        uint8_t m_ucFlags = 0;
    };
    static unsigned short s_ausDangerousWaypoints[kMaxDangerousWaypoints];
    static int32_t s_iNumberOfDangerousWaypoints;
    static DangerousWaypointEntry s_axDangerousWaypointEntries[kMaxDangerousSets];
    static uint8_t s_ucDangerousWaypointEntryCount;
    // The owner NPC's character type (0 without an NPC).
    int32_t GetCharType() const;

private:
    bool IsRestricted() const { return (m_uPathfinderFlags & PATHFINDER_RESTRICTION_MASK) != 0; }
    // The graph's waypoint count: the value meaning no waypoint.
    static unsigned short NoWaypoint();
    static unsigned short NearestWaypoint(const Tavik_Vector_3& position);
    // The nearest waypoint a restricted mover may use: the nearest one, else the nearest usable one within
    // eight route steps of it, else the nearest one after all.
    unsigned short FindUsableWaypointFor(const Tavik_Vector_3& position) const;
    void RestartFollower();
    void ReleaseFollower();
    Tavik_Vector_3 EstimateVelocity() const;
    void ProgressReset();
    bool ProgressCheck(const Tavik_Vector_3& position, bool counting);
    float GetAnimationSpeed() const;
    void AddAnimRequest(uint32_t request) const;
    void SetVelocity(const Tavik_Vector_3& velocity) const;
    void RecordRouteFailure(unsigned short start, unsigned short destination);

    KX_AI_System* m_pxOwner = nullptr;
    Tavik_Dynamic_Object* m_pxDynamicObject = nullptr;
    uint32_t m_uPathfinderFlags = 0;
    KX_AI_Movement_Mode m_eMovementMode = KX_AI_MOVE_WALK;
    float m_fLaneOffset = 0.0f;
    float m_fTurnRate = 3.14159265f;
    Tavik_Vector_3 m_xLastPosition;
    unsigned short m_usFailedStartWaypoint = 0;
    unsigned short m_usFailedDestinationWaypoint = 0;
    float m_fLockoutStart = 0.0f;
    uint32_t m_uStateWord = FLAG_AVOIDANCE | FLAG_FACE_TRAVEL;
    unsigned short m_ausRoute[kMaxRouteLength] = {};
    int32_t m_iRouteLength = 0;
    int32_t m_iFollowState = 0;
    int32_t m_iRouteIndex = 0;
    unsigned short m_usCurrentWaypoint = 0;
    Tavik_Vector_3 m_xFinalPoint;
    Tavik_Vector_3 m_xTargetPoint;
    Tavik_Vector_3 m_xProgressPosition;
    float m_fProgressDistance = 1e30f;
    float m_fSpeed = 0.0f;
    uint32_t m_uDirectMoveFrame = 0;
    float m_fProgressTimer = 0.0f;
    float m_fImmobilisedTimer = 0.0f;
    float m_fFallTimer = 0.0f;
    int32_t m_iOwnDangerousSet = -1;
    float m_fNeighbourRefreshPeriod = kNeighbourRefreshPeriod;
    float m_fNeighbourRefreshCountdown = 0.0f;
    uint32_t m_auNearbyGuids[kMaxNearby];
    int32_t m_iNearbyCount = 0;
    // Bit i: nearby GUID i was a player when cached, so avoidance looks it up in that registry first
    // (a GUID names one entity; a miss there still tries the other registry).
    uint32_t m_uNearbyPlayerBits = 0;
    static_assert(kMaxNearby <= 32, "one bit per nearby GUID");
};
