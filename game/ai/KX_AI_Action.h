// The smallest unit of an NPC's behaviour: an action runs in one of its AI's three action slots, built
// in place by a behaviour, and moves and turns the NPC only through the movement system.
#pragma once

#include "engine/core/Tavik_Base.h"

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

protected:
    KX_AI_ACTION_ID m_eId;
    const char* m_szName;
    KX_AI_System* m_pxOwner;
    bool m_bFinished = false;
    bool m_bFailed = false;
};
