// The long-term goal of a squad leader. It fights as an infantryman does, but it makes its NPC the
// team's leader, and when something is noticed it weighs how many of its men are free against the
// team's member limit: with enough of them it stays back, suspicious, signals and sends them, else it
// goes itself. It gives its orders as lines in the team's conversation.
#pragma once

#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"

class KX_AI_LTG_Sergeant : public KX_AI_LTG_Infantryman {
public:
    // Sergeant flags. Going itself and staying back live only inside one poll; a pending signal lasts
    // until the next ApplyFlags.
    static constexpr uint8_t SERGEANT_SIGNAL_PENDING = 0x80;
    static constexpr uint8_t SERGEANT_STAYING_BACK = 0x40;
    static constexpr uint8_t SERGEANT_GOING_ITSELF = 0x20;

    // The hand signal to the men.
    static constexpr uint32_t kAnimSignal = 36;

    // Team lines.
    static constexpr uint32_t kLineGoingMyself = 14;
    static constexpr uint32_t kLineMenGo = 23;
    static constexpr uint32_t kLineStayBack = 26;

    explicit KX_AI_LTG_Sergeant(KX_AI_System* owner);

    // Registers goal type 5.
    static void RegisterClasses();

    // Claims the leadership while the goal has not started guarding, then the soldier's update.
    bool Update() override;
    void ApplyFlags() override;

    void HandleStateRequestMessage() override;
    void CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) override;
    void CheckForGuardBehaviourChange(KX_AI_Team_Event event) override;
    void CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) override;
    void CheckForDefendingBehaviourChange(KX_AI_Team_Event event) override;
    void UpdateGuardState() override;

    uint8_t GetSergeantFlags() const { return m_ucSergeantFlags; }

protected:
    void AnnounceAttack(const KX_AI_TM_SwitchState& message) override;
    bool TellsTeamWhileScripted() const override { return true; }
    void TellTeamOfScripting(const KX_AI_TM_SwitchState& message) override;
    void StandDown() override;

private:
    bool IsLeader() const;
    uint32_t Available() const;
    void SetSergeantFlag(uint8_t flag) { m_ucSergeantFlags |= flag; }
    void ClearPollFlags() {
        m_ucSergeantFlags = static_cast<uint8_t>(m_ucSergeantFlags & ~(SERGEANT_STAYING_BACK | SERGEANT_GOING_ITSELF));
    }
    // The shared decision of the guard check and the dropped-threat check: a leader goes itself while
    // fewer than the limit are available, else stays back (signalling when asked); others count the
    // members already on the threat.
    // Nothing without a threat.
    void DecideOnThreat(const KX_ServerEntity_AITeam::ThreatPosition* entry, uint32_t count, bool signal);
    void SwitchOnThreat(uint32_t state, const KX_ServerEntity_AITeam::ThreatPosition& entry);

    uint8_t m_ucSergeantFlags = 0;
};
