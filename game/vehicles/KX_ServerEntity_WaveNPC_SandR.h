// The SandR of a wave (a Duzarer and its rider): shoots bursts of its rifle at the local player when he is
// within range, every few seconds while firing is enabled, and takes half damage on the Duzarer's body.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

class KX_ServerEntity_WaveNPC_SandR : public KX_ServerEntity_WaveNPC {
public:
    static constexpr int32_t kKind = KX_WAVENPC_SANDR;
    static constexpr uint32_t kWeaponID = 1;
    static constexpr float kRange = 40.0f;
    static constexpr float kMuzzleHeight = 3.0f;
    // Hit locations of the Duzarer's body, where the damage is halved.
    static constexpr int32_t kFirstArmouredLocation = 15;
    static constexpr int32_t kLastArmouredLocation = 29;

    KX_ServerEntity_WaveNPC_SandR(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex,
                                  uint32_t animationMode, float animationStart, uint32_t guid);

    void Update() override;
    void ProcessDamageMessage(const KX_Msg_Damage& damage) override;
    void StateDefault() override;

    float GetFireTimer() const { return m_fFireTimer; }

private:
    float m_fFireTimer = 0.0f;
};
