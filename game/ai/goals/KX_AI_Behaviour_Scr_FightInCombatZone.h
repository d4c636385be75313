// Behaviour 43, the order "fight in a combat zone" (0x800E): it only checks that the zone exists and
// holds the NPC in the scripted state; where a scripted NPC fights is bounded by its AI's combat zone.
#pragma once

#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_Scr_FightInCombatZone : public KX_AI_Behaviour {
public:
    KX_AI_Behaviour_Scr_FightInCombatZone(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Scr_FightInCombatZone() override = default;

    void Update() override {}
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}

    uint32_t GetCombatZoneGuid() const { return m_uCombatZoneGuid; }

private:
    uint32_t m_uCombatZoneGuid = 999;
};
