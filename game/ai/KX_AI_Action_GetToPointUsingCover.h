// Action 11: move to a position by hopping between coverpoints along the route (pausing in each), then
// walk the last leg; coverpoints it lists stay claimed while it runs.
#pragma once

#include "game/ai/KX_AI_Action.h"

struct KX_AI_TargetAndThreat {
    Tavik_Vector_3 m_xTarget;
    Tavik_Vector_3 m_xThreat;
};

class KX_AI_Action_GetToPointUsingCover : public KX_AI_Action {
public:
    static constexpr int32_t kMaxCoverpoints = 8;

    KX_AI_Action_GetToPointUsingCover(KX_AI_System* owner, void* parameters);
    ~KX_AI_Action_GetToPointUsingCover() override;
    void Restart(void* parameters) override;
    void Update() override;

    int32_t GetStep() const { return m_iStep; }
    int32_t GetCurrentCoverpoint() const { return m_iCurrentCoverpoint; }
    int32_t GetCoverpointCount() const { return m_iCoverpointCount; }

    // Exposed so the leg choice can be driven from a given list.
    void SetCoverpoints(const int32_t* indices, int32_t count);
    void ChooseNextLeg();

private:
    void Plan(const KX_AI_TargetAndThreat* block);
    void ReleaseCoverpoints();

    int32_t m_iStep = 0;
    float m_fPauseTimer = 0.0f;
    Tavik_Vector_3 m_xTarget;
    bool m_bCrouchedAtStart = false;
    int32_t m_aiCoverpoints[kMaxCoverpoints] = {};
    int32_t m_iCoverpointCount = 0;
    int32_t m_iCurrentCoverpoint = 0;
};
