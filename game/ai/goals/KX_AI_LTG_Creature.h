// The long-term goal of a creature (an animal NPC): it guards, attacks what comes close or hurts it, and
// returns to guarding when the fight is over. A creature of character type 19 notices what it sees at
// any range and never joins a team-mate's fight.
#pragma once

#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"

class KX_AI_LTG_Creature : public KX_AI_LongTermGoal {
public:
    enum STATE : int32_t { STATE_NONE = 0, STATE_GUARD = 1, STATE_ATTACK = 2, STATE_SCRIPTED = 3 };

    static constexpr uint8_t FLAG_RESTART = 0x08;
    static constexpr uint8_t FLAG_STOP_SCRIPTING_ON_COMBAT = 0x10;
    static constexpr uint8_t FLAG_BEING_SCRIPTED = 0x20;
    static constexpr uint8_t FLAG_SAVED_40 = 0x40;
    static constexpr uint8_t FLAG_SAVED_80 = 0x80;
    static constexpr uint8_t FLAGS_ALL = 0xF8;

    static constexpr uint32_t kCreatureChunkVersion = 0;
    // The base goal's version from which the creature's own part follows it.
    static constexpr uint32_t kFirstBaseVersionWithPart = 2;
    static constexpr int32_t kWatchfulCharType = 19;
    // An ordinary creature reacts to what it sees only nearer than 5 m.
    static constexpr float kSightAlarmDistanceSq = 25.0f;

    explicit KX_AI_LTG_Creature(KX_AI_System* owner);

    // Registers goal type 14 and the creature's attack behaviour.
    static void RegisterClasses();

    void Restart() override { SetFlag(FLAG_RESTART, true); }
    // Never finishes.
    bool Update() override;
    bool HandleMessage(KX_AI_Team_Message* message) override;
    void ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) override;
    void NPCHasDied(bool alertsTeam, uint32_t killerGuid) override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;
    KX_OBJ_STATUS GetStatus() const override { return m_iState == STATE_ATTACK ? 5 : 1; }
    // The base's version word, then (from base version 2 on) the creature's version and its flags (a
    // later creature version is read for the flags word it begins with).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return 12; }
    void SetIsBeingScripted(bool scripted) override { SetFlag(FLAG_BEING_SCRIPTED, scripted); }
    bool GetIsBeingScripted() const override { return (m_ucFlags & FLAG_BEING_SCRIPTED) != 0; }
    void SetStopScriptingOnCombat(bool stop) override { SetFlag(FLAG_STOP_SCRIPTING_ON_COMBAT, stop); }
    bool GetStopScriptingOnCombat() const override { return (m_ucFlags & FLAG_STOP_SCRIPTING_ON_COMBAT) != 0; }
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override { m_xPendingRequest = request; }

    virtual void HandleStateRequestMessage();
    virtual void SwitchToState(KX_AI_TM_SwitchState* message);
    void UpdateGuardState();
    void OnTeamMemberDeath();

    int32_t GetState() const { return m_iState; }
    uint8_t GetFlags() const { return m_ucFlags; }
    const KX_AI_TM_StateRequest& GetPendingRequest() const { return m_xPendingRequest; }

private:
    void ClearPendingRequest();
    // A switch sent through the AI system, as the team would send it.
    void SendSwitch(uint32_t state, uint32_t target, uint32_t alertSource, const Tavik_Vector_3& position);
    void SetFlag(uint8_t flag, bool set) {
        m_ucFlags = static_cast<uint8_t>(set ? (m_ucFlags | flag) : (m_ucFlags & ~flag));
    }

    int32_t m_iState = STATE_NONE;
    KX_AI_TM_StateRequest m_xPendingRequest;
    uint8_t m_ucFlags = 0;
};
