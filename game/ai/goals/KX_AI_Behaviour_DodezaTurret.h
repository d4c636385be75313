// The planted rifle as a turret: it turns to its best-known threat (the threat's aim point when it is
// found, else where it was last known) and fires a burst whenever the threat is in sight, pausing 0.75 to
// 1.5 s between bursts and telling the rifle chip's companion each update that it fires. With no threat
// it sweeps about 34° either side of its rest facing, one swing every 4π seconds. It saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_DodezaTurret : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_PAUSING = 1,
        STATE_READY = 2,
        STATE_FIRING = 3,
    };
    static constexpr float kSweepRate = 0.5f;
    static constexpr float kSweepForward = 1.5f;
    static constexpr float kPauseBase = 0.75f;
    static constexpr float kPauseSpread = 0.75f;
    static constexpr float kAimHeightFactor = 0.8f;

    KX_AI_Behaviour_DodezaTurret(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_DodezaTurret() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetPauseTimer() const { return m_fPauseTimer; }
    float GetSweepPhase() const { return m_fSweepPhase; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    const Tavik_Vector_3& GetRestFacing() const { return m_xRestFacing; }
    // Where it turned to in its last update (the aim point, or the sweep's direction from its position).
    const Tavik_Vector_3& GetLastAim() const { return m_xLastAim; }

private:
    int32_t m_iState = STATE_READY;
    Tavik_Vector_3 m_xRestFacing;
    float m_fPauseTimer = 0.0f;
    float m_fSweepPhase = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTime = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    Tavik_Vector_3 m_xLastAim;
};
