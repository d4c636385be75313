// Behaviour 9: an NPC that stays where it stands and looks towards something suspicious, glancing about
// within a quarter turn of it, for eight to twelve seconds after the last news of the threat; new news
// makes it call out now and then.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_Shared_StaticSuspicious : public KX_AI_Behaviour {
public:
    static constexpr uint32_t kSpeechSuspicious = 3;

    // The parameter is a switch-state message (or none, when the best knowledge gives the threat);
    // finished at once when there is no threat to look at.
    KX_AI_Behaviour_Shared_StaticSuspicious(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_StaticSuspicious() override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    const Tavik_Vector_3& GetThreatPosition() const { return m_xThreatPosition; }
    const Tavik_Vector_3& GetThreatDirection() const { return m_xThreatDirection; }
    const Tavik_Vector_3& GetLookDirection() const { return m_xLookDirection; }
    float GetTotalLookTimer() const { return m_fTotalLookTimer; }
    float GetLookPeriodTimer() const { return m_fLookPeriodTimer; }
    float GetShoutTimer() const { return m_fShoutTimer; }

private:
    // Faces the threat afresh and restarts both look timers.
    void AimAtThreat();

    float m_fTotalLookTimer = 0.0f;
    float m_fLookPeriodTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    Tavik_Vector_3 m_xThreatDirection;
    Tavik_Vector_3 m_xLookDirection;
    float m_fShoutTimer = 0.0f;
};
