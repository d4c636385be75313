// The heavy armoured Rivu soldier of a wave: his arm cannon turns smoothly towards the local player while
// the player is within 60 degrees of his facing (and back to his facing otherwise), and fires a homing
// rocket at him every two seconds of enabled fire.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

class KX_ServerEntity_WaveNPC_HeavyArmouredRivu : public KX_ServerEntity_WaveNPC {
public:
    static constexpr int32_t kKind = KX_WAVENPC_HEAVY_ARMOURED_RIVU;
    static constexpr uint32_t kWeaponID = 20;
    static constexpr float kRocketInterval = 2.0f;
    // cos 60 degrees: the widest angle from his facing at which he aims and fires.
    static constexpr float kAimCone = 0.5f;
    static constexpr float kTurnRate = 8.0f;

    KX_ServerEntity_WaveNPC_HeavyArmouredRivu(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                              int32_t animationIndex, uint32_t animationMode, float animationStart,
                                              uint32_t guid);

    void Update() override;
    void StateDefault() override;

    float GetRocketTimer() const { return m_fRocketTimer; }

private:
    float m_fRocketTimer = kRocketInterval;
};
