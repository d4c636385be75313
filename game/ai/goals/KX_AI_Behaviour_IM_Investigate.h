// The infantryman going to look: it goes to where something was seen, heard or felt, looks around
// there, searches a few nearby spots and reports that it has finished, so that its goal can stand down.
// On the way it refines the investigation from new stimuli, takes cover when something dangerous
// happens, hides under a player's blind fire, recovers in cover while injured, and asks for the attack
// state once a seen threat has been in view long enough (at once within 20 m).
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Action.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_IM_Investigate : public KX_AI_Behaviour {
public:
    // One stimulus.
    struct ThreatDetails {
        uint32_t m_uThreatGuid = 999;
        Tavik_Vector_3 m_xPosition;
        uint32_t m_eAlertSource = 6;
        Tavik_Vector_3 m_xInvestigationPosition;
        float m_fTimeStamp = 0.0f;
        bool m_bAction = false;
        bool m_bUpdateVisionDelay = false;
        bool m_bFromTeam = false;
        bool m_bMembersEngaged = false;
    };

    enum State : int32_t {
        STATE_DECIDING = 0,
        STATE_WALKING = 1,
        STATE_RUNNING = 2,
        STATE_COVER_TO_COVERPOINT = 3,
        STATE_COVER_TO_POSITION = 4,
        STATE_WAITING_IN_COVER = 5,
        STATE_STEPPING_OUT = 6,
        STATE_LOOKING_FROM_EMERGE = 7,
        STATE_RUNNING_TO_COVER = 8,
        STATE_LOOKING_IN_COVER = 9,
        STATE_CROUCHED_LOOKING = 10,
        STATE_STOPPED_AT_BODY = 11,
        STATE_LOOKING_AROUND = 12,
        STATE_WALKING_TO_SEARCH = 13,
        STATE_RUNNING_TO_COVER_BLINDFIRE = 14,
        STATE_IN_COVER_BLINDFIRE = 15,
        STATE_CROUCHED_BLINDFIRE = 16,
        STATE_RUNNING_TO_COVER_INJURED = 17,
        STATE_RECOVERING = 18,
        STATE_FINISHED = 19,
    };

    static constexpr float kReactAtOnceDistanceSq = 400.0f;
    static constexpr float kFacePositionDistanceSq = 25.0f;
    static constexpr float kFriendAtRouteEndDistanceSq = 2.0f;
    static constexpr float kDistantNoiseDistanceSq = 225.0f;
    static constexpr uint32_t kMovementBehaviourMark = 0x4000;
    static constexpr uint32_t kAnimStopped = 51;
    static constexpr uint32_t kLineShout = 3;
    static constexpr uint32_t kLineSeen = 5;
    static constexpr uint32_t kLineSearchTogether = 7;
    static constexpr uint32_t kLineTakingCover = 12;
    static constexpr uint32_t kLineTargetCall = 32;

    // The parameter is the switch message that put the goal into the investigate state.
    KX_AI_Behaviour_IM_Investigate(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_IM_Investigate() override;

    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetVisionDelay() const { return m_fVisionDelay; }
    const ThreatDetails& GetCurrentDetails() const { return m_xCurrent; }
    int32_t GetSearchesPlanned() const { return m_cSearchesPlanned; }
    int32_t GetSearchesMade() const { return m_cSearchesMade; }
    int32_t GetStimulusCount() const { return m_iStimulusCount; }

    // The two stimulus rules, exposed for their tables; they may stamp the times and count.
    bool SetShouldUpdateVisionDelay(const ThreatDetails& details);
    bool SetShouldActionThreatDetails(const ThreatDetails& details) const;

protected:
    void Startup(void* parameter);
    void CleanUp();
    void UpdateThreatDetails(ThreatDetails& details);
    void ResolveInvestigationPosition(ThreatDetails& details) const;
    void UpdateVisionResponseDelay(const ThreatDetails& details);
    void NotifyTeam(const ThreatDetails& details, bool guidChanged);
    void ActionThreatDetails();
    void Run();
    void Walk();
    void StartCoverTracking();
    void GetCoverFromThreat();
    bool ClaimCoverpoint(int32_t index);
    void ReleaseCoverpoint();
    bool CheckForBlindfiringStateSwitch();
    bool CheckForInjuredStateSwitch();
    void RequestAttack();
    void Shout();
    bool Searching() const { return m_iState >= STATE_CROUCHED_LOOKING && m_iState <= STATE_WALKING_TO_SEARCH; }
    bool ActionFinished(KX_AI_ACTION_ID id) const;
    void LookAround(const Tavik_Vector_3* towards);
    void LookAbout();
    void MovingStep();
    void StateStep(bool injured, bool blindFired);
    float Slice() const;

    int32_t m_iState = STATE_DECIDING;
    float m_fStateTimer = 0.0f;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    ThreatDetails m_xCurrent;
    float m_fVisionDelay = 0.0f;
    float m_fLastDelayUpdateTime = 0.0f;
    float m_fLastReactionTime = 0.0f;
    int32_t m_iStimulusCount = 0;
    float m_fLookTimer = 0.0f;
    Tavik_Vector_3 m_xLookDirection;
    float m_fBlindfireLagTimer = 0.0f;
    int32_t m_iCoverpointIndex = -1;
    bool m_bCameFromAttack = false;
    float m_fShoutPause = 6.0f;
    Tavik_Vector_3 m_xEmergePosition;
    int8_t m_cSearchesPlanned = 1;
    int8_t m_cSearchesMade = 0;
};
