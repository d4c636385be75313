// The long-term goal of an ordinary enemy soldier: which behaviour carries each soldier state, how a
// guard weighs what it perceives (go and look while fewer than the team's limit pursue that threat,
// else hold back suspicious), how it answers the team's polls and state requests, and the spoken
// stand-down when an alert behaviour has run its course. The shotgun-man and emplacement-man goals
// build on it through the second constructor.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Soldier.h"

class KX_ServerEntity_AITeam;
struct KX_AI_Knowledge;

class KX_AI_LTG_Infantryman : public KX_AI_LTG_Soldier {
public:
    // Poll flags: live only inside one behaviour poll.
    static constexpr uint8_t POLL_GOING_ITSELF = 0x80;
    static constexpr uint8_t POLL_BODY_ALERT = 0x40;

    // The target GUID of an alert that has a position but no entity (a fallen team-mate's body).
    static constexpr uint32_t kPositionOnlyTarget = 1000;

    // Speech categories and team lines of the goal.
    static constexpr uint32_t kLineGoing = 0;
    static constexpr uint32_t kLineSpotted = 3;
    static constexpr uint32_t kLineNothingAfterInvestigate = 13;
    static constexpr uint32_t kLineBodyPoll = 14;
    static constexpr uint32_t kLineNothingAfterAttack = 20;
    static constexpr uint32_t kLineLeaderAnswer = 26;
    static constexpr uint32_t kLineLeaderDown = 28;
    static constexpr uint32_t kLineBody = 31;
    static constexpr uint32_t kLineTargetCall = 32;
    static constexpr uint32_t kLineGasp = 33;
    static constexpr uint32_t kLineMateDown = 35;

    explicit KX_AI_LTG_Infantryman(KX_AI_System* owner);
    KX_AI_LTG_Infantryman(KX_AI_System* owner, KX_AI_LTG_TYPE type);

    // Registers goal type 0 and behaviours 13 to 16.
    static void RegisterClasses();

    void HandleStateRequestMessage() override;
    void CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) override;
    void CheckForGuardBehaviourChange(KX_AI_Team_Event event) override;
    void CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) override;
    void CheckForDefendingBehaviourChange(KX_AI_Team_Event event) override;
    void UpdateGuardState() override;
    void UpdateInvestigateState() override;
    void UpdateAttackState() override;
    void UpdateSuspiciousState() override;
    void UpdateDefendingState() override;
    void UpdateFleeingState() override;
    void UpdateScrambledState() override;
    void UpdateLeakingState() override {}
    void UpdateStickyState() override {}
    void UpdateScriptedState() override {}
    void SwitchToState(KX_AI_TM_SwitchState* message) override;

    // Stand down from an alert (the "nothing to report" line when the team has not just heard one)
    // and return to guard. Nothing without a team.
    void SwitchToGuardAsLastResort();

    uint8_t GetPollFlags() const { return m_ucPollFlags; }
    // The log's name of a soldier state.
    static const char16_t* StateName(int32_t state);

protected:
    // The members other than the leader, of soldier kinds, investigating or attacking the target.
    uint32_t CountOn(uint32_t target) const;
    // The alert source a guard files for what it perceived.
    static uint32_t GuardAlertSource(const KX_AI_Knowledge& knowledge);
    int32_t MemberLimit() const;
    // Investigate (or be suspicious of, at the limit) the least-attended threat; false with none.
    bool JoinThreat(uint32_t alertSource, bool entryAlert);
    // Stands down (StandDown) once the behaviour in slot 0 has finished or is gone.
    void ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_ID id);
    // What this kind says and does when an alert behaviour has run its course.
    virtual void StandDown() { SwitchToGuardAsLastResort(); }
    void TeamLine(uint32_t line) const;
    void Speak(uint32_t category) const;

    // What the kinds built on this goal change in a switch: the attack behaviour, what is said on
    // entering attack or investigate, whether the team hears of switches made while scripted, and what
    // the team is told of the scripted state itself.
    virtual KX_AI_BEHAVIOUR_ID AttackBehaviourId() const { return KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES; }
    virtual void AnnounceAttack(const KX_AI_TM_SwitchState& message);
    virtual void AnnounceInvestigate(const KX_AI_TM_SwitchState& /*message*/) {}
    virtual bool TellsTeamWhileScripted() const { return false; }
    virtual void TellTeamOfScripting(const KX_AI_TM_SwitchState& /*message*/) {}

    uint8_t m_ucPollFlags = 0;
};
