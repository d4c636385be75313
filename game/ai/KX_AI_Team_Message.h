// What an AI team and its members' goals and behaviours tell one another: the member states as bits,
// the team messages (never queued: the sender hands them to the member's AI directly), what alerted an
// NPC and the team events that make members re-check their behaviour.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

// One bit per state, so that queries can take masks.
enum KX_AI_State : uint32_t {
    KX_AI_STATE_NONE = 1,
    KX_AI_STATE_GUARD = 2,
    KX_AI_STATE_INVESTIGATE = 4,
    KX_AI_STATE_ATTACK = 8,
    KX_AI_STATE_SUSPICIOUS = 16,
    KX_AI_STATE_DEFENDING = 32,
    KX_AI_STATE_FLEEING = 64,
    KX_AI_STATE_SCRAMBLED = 128,
    KX_AI_STATE_LEAKING = 256,
    KX_AI_STATE_STICKY = 512,
    KX_AI_STATE_SCRIPTED = 1024,
    KX_AI_STATE_DEAD = 2048,
};

enum KX_AI_AlertSource : uint32_t {
    KX_AI_ALERT_FALLEN_TEAM_MATE = 0,
    KX_AI_ALERT_DANGEROUS_TEAM_MATE = 1,
    KX_AI_ALERT_HIT_OR_GRENADE = 2,
    KX_AI_ALERT_BULLET_IMPACT = 3,
    KX_AI_ALERT_MELEE = 4,
    KX_AI_ALERT_NONE = 6,
    KX_AI_ALERT_EXPLOSION = 7,
    KX_AI_ALERT_GUNFIRE = 8,
    KX_AI_ALERT_MOVEMENT = 9,
    KX_AI_ALERT_SIGHTING = 10,
};

enum KX_AI_Team_Event : uint32_t {
    KX_AI_TEAM_EVENT_GUARD_NOTICED = 1,
    KX_AI_TEAM_EVENT_THREAT_DROPPED = 2,
    KX_AI_TEAM_EVENT_LEADER_KILLED = 3,
    KX_AI_TEAM_EVENT_MEMBER_KILLED = 4,
    KX_AI_TEAM_EVENT_THREAT_POSTED = 5,
    KX_AI_TEAM_EVENT_PLAYER_POSTED = 6,
};

struct KX_AI_Team_Message {
    static constexpr uint32_t kTypeStateRequest = 1;
    static constexpr uint32_t kTypeSwitchState = 2;
    static constexpr uint32_t kTypeBehaviourPollRequest = 4;

    uint32_t m_uType = 0;
    uint32_t m_uSenderGuid = 999;  // 999: the team itself
};

// A behaviour asks its own goal for a state change, acted on at the goal's next update.
struct KX_AI_TM_StateRequest : KX_AI_Team_Message {
    KX_AI_TM_StateRequest() { m_uType = kTypeStateRequest; }
    uint32_t m_eState = KX_AI_STATE_GUARD;
    uint32_t m_uTargetGuid = 999;
    Tavik_Vector_3 m_xPosition;
    uint32_t m_eAlertSource = KX_AI_ALERT_NONE;
};

// Tells a goal to switch state now.
struct KX_AI_TM_SwitchState : KX_AI_Team_Message {
    KX_AI_TM_SwitchState() { m_uType = kTypeSwitchState; }
    uint32_t m_eState = KX_AI_STATE_NONE;
    uint32_t m_uTargetGuid = 999;
    uint32_t m_eAlertSource = KX_AI_ALERT_NONE;
    Tavik_Vector_3 m_xPosition;
};

// Asks a member's goal to re-check its behaviour in the light of a team event.
struct KX_AI_TM_BehaviourPollRequest : KX_AI_Team_Message {
    KX_AI_TM_BehaviourPollRequest() { m_uType = kTypeBehaviourPollRequest; }
    uint32_t m_eEvent = KX_AI_TEAM_EVENT_GUARD_NOTICED;
};
