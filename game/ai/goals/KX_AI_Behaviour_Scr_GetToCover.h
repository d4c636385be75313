// Behaviour 40, the order "take cover" (0x800B): go to a given coverpoint, or the nearest cover (from
// the enemy when one is known), and hold it, or fight from it: wait, emerge, fire for five seconds or
// throw a grenade, go back into cover, and again.
#pragma once

#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"

struct KX_AI_Coverpoint;

class KX_AI_Behaviour_Scr_GetToCover : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_GOING = 1,
        STATE_GOING_TO_NEAREST = 2,
        STATE_HOLDING = 3,
        STATE_WAITING = 4,
        STATE_EMERGING_TO_FIRE = 5,
        STATE_EMERGING_TO_THROW = 6,
        STATE_FIRING = 7,
        STATE_THROWING = 8,
        STATE_DECIDING = 9,
        STATE_RETURNING = 10,
        STATE_COVER_GONE = 11,
        STATE_RESTORED = 12,
    };
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kChunkBytes = 24;
    static constexpr float kWaitInCover = 4.0f;
    static constexpr float kFiringTime = 5.0f;
    static constexpr float kAnyCombatRange = 2000.0f;
    static constexpr float kArrivedDistanceSq = 0.25f;

    KX_AI_Behaviour_Scr_GetToCover(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Scr_GetToCover() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override { m_xTarget.SwitchGuid(a, b); }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }

    void GetParamsFromMessage(void* message);
    void StartGetToCover();
    void SetMovementSpeed(bool lowCover);

    int32_t GetState() const { return m_iState; }
    int32_t GetCoverpointIndex() const { return m_iCoverpointIndex; }
    uint32_t GetSpeed() const { return m_uSpeed; }
    uint32_t GetFightMode() const { return m_uFightMode; }
    bool GetStopOnCombat() const { return m_bStopOnCombat; }
    float GetCombatRange() const { return m_fCombatRange; }
    bool IsFiringNow() const { return m_bFiringNow; }
    float GetCoverTimer() const { return m_fCoverTimer; }

private:
    void Arrived();
    // Moves toward the point; true once there (or when the move cannot go on).
    bool MoveTo(const Tavik_Vector_3& point);

    int32_t m_iState = STATE_NONE;
    KX_AI_CodeWidgets::ShootingState m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fCoverTimer = 0.0f;
    int32_t m_iCoverpointIndex = -1;
    uint32_t m_uSpeed = 0;
    uint32_t m_uFightMode = 0;
    bool m_bStopOnCombat = false;
    float m_fCombatRange = 0.0f;
    KX_AI_ScriptedTarget m_xTarget;
    bool m_bEmerged = false;
    Tavik_Vector_3 m_xEmergePoint;
    bool m_bShootingAllowed = false;
    bool m_bFiringNow = false;
    float m_fBurstTimer = 0.0f;
    float m_fMeleeTimer = 0.0f;
};
