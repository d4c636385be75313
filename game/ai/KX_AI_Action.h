// The smallest unit of an NPC's behaviour: an action runs in one of its AI's three action slots, built
// in place by a behaviour, and moves and turns the NPC only through the movement system.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_Movement_System;
class KX_AI_System;

enum KX_AI_ACTION_ID : int32_t {
    KX_AI_ACTION_STAND_GUARD = 0,
    KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT = 1,
    KX_AI_ACTION_STAND_ON_PATROL = 2,
    KX_AI_ACTION_RETURN_TO_PATROL = 3,
    KX_AI_ACTION_WALK_TO_NEXT_PATROL_POINT = 4,
    KX_AI_ACTION_STAND_GUARD_DISCREET = 5,
    KX_AI_ACTION_LOOK_AROUND = 6,
    KX_AI_ACTION_GET_TO_POINT = 7,
    KX_AI_ACTION_GET_TO_POINT_ORIENT = 8,
    KX_AI_ACTION_GET_AWAY_FROM_POINT = 9,
    KX_AI_ACTION_RANDOM_MOVEMENT = 10,
    KX_AI_ACTION_GET_TO_POINT_USING_COVER = 11,
    KX_AI_ACTION_LAST = 11,
};

class KX_AI_Action {
public:
    // Every action sets its id, name and owner and starts neither finished nor failed.
    KX_AI_Action(KX_AI_System* owner, KX_AI_ACTION_ID id, const char* name)
        : m_eId(id), m_szName(name), m_pxOwner(owner) {}
    virtual ~KX_AI_Action() = default;

    KX_AI_Action(const KX_AI_Action&) = delete;
    KX_AI_Action& operator=(const KX_AI_Action&) = delete;

    // Reuse a running action with new parameters.
    virtual void Restart(void* /*parameters*/) {}
    virtual void Update() = 0;
    virtual void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) {}

    KX_AI_ACTION_ID GetId() const { return m_eId; }
    const char* GetName() const { return m_szName; }
    KX_AI_System* GetOwner() const { return m_pxOwner; }
    bool IsFinished() const { return m_bFinished; }
    bool HasFailed() const { return m_bFailed; }

    // Makes the classes of ids 0 to 11 known to the slot factory.
    static void RegisterClasses();

protected:
    KX_AI_Movement_System& Movement() const;
    float ActionSlice() const;
    float BehaviourSlice() const;
    // The NPC's facing: the third column of its orientation.
    Tavik_Vector_3 Facing() const;
    // One step of an action that walks a route: arrival finishes it, being stuck or routeless fails it.
    void UpdateRouteFollowing();
    void FinishAndFail() {
        m_bFinished = true;
        m_bFailed = true;
    }
    // How a look timer that has run out starts again: the new period added to what it overran, or set to it.
    enum class LookRestart { kAddPeriod, kSetPeriod };
    // The timers' part of one step of looking about, on the action slice: the stand timer (null: no time
    // limit) counts down and, once it has run out, finishes the action; the look timer counts down and,
    // once it has run out, restarts with a new look period. True when a new look direction is due.
    bool StepLookingAbout(float* standTimer, float& lookTimer, LookRestart restart);
    // A look period of 2 to 4 s, one draw.
    static float NewLookPeriod();
    // A direction within half the cone around the base, levelled and then tilted slightly upwards
    // (y points down).
    static Tavik_Vector_3 NewLookDirection(const Tavik_Vector_3& base, float cone);

    KX_AI_ACTION_ID m_eId;
    const char* m_szName;
    KX_AI_System* m_pxOwner;
    bool m_bFinished = false;
    bool m_bFailed = false;
};
