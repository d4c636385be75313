// The long-term goal every fighting soldier shares: a state machine that owns the soldier's state, a
// deferred state request from its team or behaviours, and the scripting flags. It makes the switches
// every soldier must make whatever its kind (catching fire, a leaking air tank, a scrambler or sticky
// grenade, a dangerous team-mate or a live grenade nearby) and runs the per-state update of its kind;
// which behaviours a state runs is the kind's business in SwitchToState.
#pragma once

#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"

class KX_AI_LTG_Soldier : public KX_AI_LongTermGoal {
public:
    enum STATE : int32_t {
        STATE_NONE = 0,
        STATE_GUARD = 1,
        STATE_INVESTIGATE = 2,
        STATE_ATTACK = 3,
        STATE_SUSPICIOUS = 4,
        STATE_DEFENDING = 5,
        STATE_FLEEING = 6,
        STATE_SCRAMBLED = 7,
        STATE_LEAKING = 8,
        STATE_STICKY = 9,
        STATE_SCRIPTED = 10,
    };
    static constexpr int32_t kNumStates = 11;

    // Flags.
    static constexpr uint8_t FLAG_RESTART = 0x08;
    static constexpr uint8_t FLAG_STOP_SCRIPTING_ON_COMBAT = 0x10;
    static constexpr uint8_t FLAG_BEING_SCRIPTED = 0x20;
    static constexpr uint8_t FLAG_HAS_ATTACKED = 0x40;
    static constexpr uint8_t FLAG_CAME_FROM_ATTACK = 0x80;
    static constexpr uint8_t FLAGS_ALL = 0xF8;

    static constexpr uint32_t kChunkVersion = 4;
    static constexpr uint32_t kChunkBytes = 12;

    // Classifications of the projectiles a soldier fears.
    static constexpr uint16_t kFragGrenade = 0x8002;
    static constexpr uint16_t kScramblerGrenade = 0x801E;
    static constexpr uint16_t kFragmentMortarShell = 0x801F;
    static constexpr uint16_t kFragmentMortarBomblet = 0x8020;
    // A dangerous team-mate closer than this (squared, 5 m) makes the soldier flee.
    static constexpr float kDangerousMateDistanceSq = 25.0f;

    KX_AI_LTG_Soldier(KX_AI_System* owner, KX_AI_LTG_TYPE type);

    // The restart happens at the next Update.
    void Restart() override;
    // Never finishes.
    bool Update() override;
    bool HandleMessage(KX_AI_Team_Message* message) override;
    void ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) override;
    void NPCHasDied(bool alertsTeam, uint32_t killerGuid) override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;
    bool CanBeScrambled() const override { return true; }
    bool IsAfraidOfGrenades() const override { return true; }
    bool HasAirTank() const override { return true; }
    bool RunsAboutWhenBurning() const override { return true; }
    bool IsDangerous() const override { return m_iState == STATE_LEAKING || m_iState == STATE_STICKY; }
    bool IsScrambled() const override { return m_iState == STATE_SCRAMBLED; }
    KX_OBJ_STATUS GetStatus() const override;
    // The 12-byte block; reading fails (reader in error) when the block is short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }
    void SetIsBeingScripted(bool scripted) override { SetFlag(FLAG_BEING_SCRIPTED, scripted); }
    bool GetIsBeingScripted() const override { return (m_ucFlags & FLAG_BEING_SCRIPTED) != 0; }
    void SetStopScriptingOnCombat(bool stop) override { SetFlag(FLAG_STOP_SCRIPTING_ON_COMBAT, stop); }
    bool GetStopScriptingOnCombat() const override { return (m_ucFlags & FLAG_STOP_SCRIPTING_ON_COMBAT) != 0; }
    // A later request replaces one not yet handled.
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override { m_xPendingRequest = request; }

    // ---- What each kind of soldier decides.
    virtual void HandleStateRequestMessage() = 0;
    virtual void CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) = 0;
    virtual void CheckForGuardBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForInvestigateBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForAttackingBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForSuspiciousBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForDefendingBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForFleeingBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForScrambledBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForLeakingBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForStickyBehaviourChange(KX_AI_Team_Event /*event*/) {}
    virtual void CheckForScriptedBehaviourChange(KX_AI_Team_Event /*event*/) {}
    // Hands a polled event to the check of the current state; a soldier in no state yet checks as a
    // guard when told to, else does nothing.
    void CheckForStateBehaviourChange(KX_AI_Team_Event event, bool noStateAsGuard);
    // Burning soldiers run about in panic.
    virtual void CheckForFlamingDeath();
    virtual void CheckForAirTankLeak();
    virtual void CheckForGrenades();
    virtual void UpdateGuardState() = 0;
    virtual void UpdateInvestigateState() = 0;
    virtual void UpdateAttackState() = 0;
    virtual void UpdateSuspiciousState() = 0;
    virtual void UpdateDefendingState() = 0;
    virtual void UpdateFleeingState() = 0;
    virtual void UpdateScrambledState() = 0;
    virtual void UpdateLeakingState() = 0;
    virtual void UpdateStickyState() = 0;
    virtual void UpdateScriptedState() = 0;
    virtual void SwitchToState(KX_AI_TM_SwitchState* message) = 0;

    int32_t GetState() const { return m_iState; }
    const KX_AI_TM_StateRequest& GetPendingRequest() const { return m_xPendingRequest; }
    bool IsRequestPending() const { return m_xPendingRequest.m_eState != KX_AI_STATE_NONE; }
    uint8_t GetFlags() const { return m_ucFlags; }

    // The team's state bit and the clients' status of a soldier state.
    static uint32_t StateToAIState(int32_t state);
    // The alert source a soldier files for something it heard, by the sound's AI type.
    static uint32_t HeardAlertSource(uint16_t soundType);

protected:
    // The states every kind of soldier enters alike: fleeing, scrambled, a leaking air tank and a sticky
    // grenade run the shared behaviour for them. True when the message asked for one of them.
    bool SwitchToSharedState(KX_AI_TM_SwitchState* message);
    // A switch with the state bit, target 999, alert source 6, position zero and the NPC as sender,
    // unless given otherwise.
    void SwitchTo(uint32_t aiState, uint32_t sender, uint32_t target, uint32_t alertSource,
                  const Tavik_Vector_3& position);
    void SwitchTo(uint32_t aiState);
    // The team's threat position nearest the NPC (the first of equally near ones); false with none or
    // without a team.
    bool NearestThreatPosition(uint32_t& guid, Tavik_Vector_3& position) const;
    // A guard told by its team (event 1: a member noticed something; event 5: a threat was posted)
    // grows suspicious of the nearest, or the newest, threat position.
    void SuspectTeamThreat(KX_AI_Team_Event event);
    // A member stopped investigating or attacking: stay while the team still has a position for this
    // soldier's threat, else grow suspicious of the nearest one, or guard when there is none.
    void ReconsiderAfterTeamMateStopped();
    // Back to guard once the behaviour of the current state has finished (or is not in its slot).
    void ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor slot = KX_AI_SLOT_0);
    // The switch table of the soldiers that neither investigate nor attack: guard, suspicious and
    // defending with the kind's own behaviours, the shared panics, scripted; the rest is ignored.
    void SwitchToGuardSuspiciousOrDefending(KX_AI_TM_SwitchState* message, KX_AI_BEHAVIOUR_ID suspicious,
                                            KX_AI_BEHAVIOUR_ID defending);
    // A guard that heeds only what it sees (alert source 10) or feels (2) grows suspicious of it and
    // polls its team; sounds leave it at its post.
    void SuspectWhatIsSeenOrFelt();
    // Logs a change of state ("NPC n: guard -> suspicious").
    void LogStateChange(int32_t previous) const;
    // The team's record of this member's state and target, when it has a team.
    void TellTeam(uint32_t aiState, uint32_t target);
    // Guard: the patrol when the AI has one, else the guard area when the guard parameters name a zone,
    // else no change; the team is told guard in every case.
    void EnterGuardState();
    // What every switch ends with: the tactical system's alerted flag (set outside guard), the NPC's
    // status for the clients, and the log of a change.
    void FinishSwitch(int32_t previous);
    // The pending request back at "none pending"; its type and sender stay.
    void ClearPendingRequest();
    void SetFlag(uint8_t flag, bool set) {
        m_ucFlags = static_cast<uint8_t>(set ? (m_ucFlags | flag) : (m_ucFlags & ~flag));
    }

    int32_t m_iState = STATE_NONE;
    KX_AI_TM_StateRequest m_xPendingRequest;
    uint8_t m_ucFlags = 0;
};
