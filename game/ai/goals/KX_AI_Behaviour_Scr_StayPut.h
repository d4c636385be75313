// Behaviour 42, the order "stay put" (0x800D): hold the spot where the order found the NPC, walking
// back when shoved more than a metre off it, looking about, and (with bit 0 of the order) shooting.
#pragma once

#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"

class KX_AI_Behaviour_Scr_StayPut : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_STANDING = 1,
        STATE_RETURNING = 2,
        STATE_RESTORED = 3,
    };
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kChunkBytes = 8;
    static constexpr float kStayDistanceSq = 1.0f;

    KX_AI_Behaviour_Scr_StayPut(KX_AI_System* owner, void* parameter);
    // Its walk back to the stay point must not outlive it.
    ~KX_AI_Behaviour_Scr_StayPut() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override { m_xTarget.SwitchGuid(a, b); }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }

    int32_t GetState() const { return m_iState; }
    const Tavik_Vector_3& GetStayPoint() const { return m_xStayPoint; }
    bool IsShootingAllowed() const { return m_bShootingAllowed; }
    const KX_AI_ScriptedTarget& GetTarget() const { return m_xTarget; }
    const Tavik_Vector_3& GetLookDirection() const { return m_xLookDirection; }

private:
    void ChooseLookDirection();

    int32_t m_iState = STATE_NONE;
    KX_AI_CodeWidgets::ShootingState m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    float m_fLookTimer = 0.0f;
    Tavik_Vector_3 m_xLookDirection;
    Tavik_Vector_3 m_xStayPoint;
    uint32_t m_uFlags = 0;
    KX_AI_ScriptedTarget m_xTarget;
    bool m_bShootingAllowed = false;
    float m_fBurstTimer = 0.0f;
    float m_fMeleeTimer = 0.0f;
};
