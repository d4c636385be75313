// The emplacement gunner on guard: he walks to his gun's use place, arrives facing along it, then stands
// there looking about. He does not take the gun; that waits for a threat.
#pragma once

#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_EM_Guard : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_WALKING_TO_GUN = 1,
        STATE_STANDING_GUARD = 2,
    };
    static constexpr float kLookCone = 1.5707964f;

    // The parameter is the AI's guard parameters; without them, or without a preset emplacement that
    // exists, the behaviour is finished at once.
    KX_AI_Behaviour_EM_Guard(KX_AI_System* owner, void* parameter);

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) override {}

    int32_t GetState() const { return m_iState; }

private:
    int32_t m_iState = STATE_NONE;
};
