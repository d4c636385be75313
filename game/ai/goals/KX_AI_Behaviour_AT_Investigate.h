// The tactical armour suit goes to look where a threat was reported: to the place itself, or, for a hit
// or a dangerous team-mate, to a point drawn short of or beyond it; there, or when a friend already
// stands at the end of its route, or when it leaves its combat zone, it looks around and is done. News
// restarts the walk; a sighting (or a walk that cannot start) asks to defend.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_AT_Investigate : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NOT_STARTED = 0,
        STATE_MOVING = 1,
        STATE_LOOKING_AROUND = 2,
        STATE_DONE = 3,
    };
    static constexpr float kConeAngle = 0.7853982f;
    static constexpr float kNewsDistanceSq = 2.0f;

    // The parameter is the switch message that made the goal investigate.
    KX_AI_Behaviour_AT_Investigate(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_AT_Investigate() override;

    // A new message starts the investigation again; none changes nothing.
    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    const Tavik_Vector_3& GetDestination() const { return m_xDestination; }
    uint32_t GetAlertSource() const { return m_eAlertSource; }

private:
    void Start(void* parameter);
    void StartMoving();
    void StoreThreatDetails();
    bool UpdateThreatDetails();
    void RequestDefending();
    void MovingStep();

    int32_t m_iState = STATE_NOT_STARTED;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    bool m_bDestinationDangerous = false;
    uint16_t m_usDestinationWaypoint = 0;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xDestination;
    float m_fThreatTimeStamp = 0.0f;
    uint32_t m_eAlertSource = 6;
    Tavik_Vector_3 m_xReportedPosition;
    uint32_t m_uPendingGuid = 999;
    Tavik_Vector_3 m_xPendingPosition;
    uint32_t m_ePendingAlertSource = 6;
};
