// The Daz Ezidiv bomber of a wave. On a train level it drops one train-seeking bomb each time the cutscene
// enables firing; elsewhere it looks for a living player below it once a second and drops a bomb that
// seeks him, re-arming every five seconds. Its wreck falls from its engine when its death ends.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

class KX_ServerEntity_WaveNPC_SunLegion : public KX_ServerEntity_WaveNPC {
public:
    static constexpr int32_t kKind = KX_WAVENPC_SUNLEGION;
    static constexpr uint16_t kTrainBombType = 0x803C;
    static constexpr uint16_t kPlayerBombType = 0x802D;
    static constexpr uint16_t kWreckType = 0x804D;
    static constexpr uint32_t kEngineMarker = 0xA32CE648u;
    // Squared horizontal distance within which a player is seen.
    static constexpr float kVisionRangeSquared = 1500.0f;
    static constexpr float kVisionInterval = 1.0f;
    static constexpr float kRearmTime = 5.0f;
    // The actor's mark of a bomber on a train level.
    static constexpr uint32_t kActorTrainMode = 0x2000;

    KX_ServerEntity_WaveNPC_SunLegion(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                      int32_t animationIndex, uint32_t animationMode, float animationStart,
                                      uint32_t guid);

    void EnableFiring(bool enable) override;
    void StateDefault() override;
    void StateDead() override;

    // The first living server player within sight, or none (999).
    void UpdateVision();
    bool IsTrainMode() const;
    uint32_t GetTargetGuid() const { return m_uTargetGuid; }
    bool IsBombDropped() const { return m_bBombDropped; }

private:
    float m_fVisionTimer;
    float m_fRearmTimer = kRearmTime;
    uint32_t m_uTargetGuid = 999;
    bool m_bBombDropped = false;
    bool m_bTrainMode = false;
};
