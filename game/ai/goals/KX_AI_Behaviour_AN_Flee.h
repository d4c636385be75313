// A heavy armoured suit does not run: its fleeing behaviour is finished as soon as it is made, so the
// goal sends the suit back to guard at its next update.
#pragma once

#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_AN_Flee : public KX_AI_Behaviour {
public:
    KX_AI_Behaviour_AN_Flee(KX_AI_System* owner, void* /*parameter*/) : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_AN_FLEE) {
        m_bFinished = true;
    }

    void Update() override {}
    void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) override {}
};
