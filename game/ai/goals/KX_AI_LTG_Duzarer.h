// The Duzarer's long-term goal: a grazing beast that wanders and grazes at the free points of its guard
// zone, turns on a player who hurts it (and from then on on every player) or on an enemy it sees, and
// goes back to grazing when the fight is over or a scripted walk ends with arrival action 7.
#pragma once

#include "game/ai/goals/KX_AI_LongTermGoal.h"

class KX_AI_LTG_Duzarer : public KX_AI_LongTermGoal {
public:
    enum STATE : int32_t { STATE_NONE = 0, STATE_GRAZING = 1, STATE_ATTACKING = 2, STATE_SCRIPTED = 3 };
    static constexpr uint32_t kArrivalActionGraze = 7;
    static constexpr uint32_t kPlayerGroup = 2;

    explicit KX_AI_LTG_Duzarer(KX_AI_System* owner);

    // Registers goal type 18 and the graze and attack behaviours.
    static void RegisterClasses();

    // Never finishes.
    bool Update() override;
    // Takes orders whether or not it has a team.
    void ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) override;
    void ProcessArrivalAction(uint32_t action) override;

    int32_t GetState() const { return m_iState; }
    bool HasArrived() const { return m_bArrived; }

private:
    void Attack();
    // Grazing again (when it has a guard zone), then the alerted flag and status refreshed.
    void BackToGrazing();

    int32_t m_iState = STATE_NONE;
    bool m_bArrived = false;
};
