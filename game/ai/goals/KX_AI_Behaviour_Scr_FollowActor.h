// Behaviour 41, the order "follow an actor" (0x800C): keep within a band of distances around a leader,
// backing away when he comes too close and catching up when he gets too far; look about when nothing
// threatens; with an enemy known, take cover near the leader and (with the engage flag) fight from it,
// dodge or throw grenades.
#pragma once

#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"

class KX_AI_Behaviour_Scr_FollowActor : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_BACKING_AWAY = 1,
        STATE_CATCHING_UP = 2,
        STATE_IN_BAND = 3,
        STATE_RESTORED = 4,
        STATE_TO_COVER = 5,
        STATE_IN_COVER = 6,
        STATE_EMERGING_TO_FIRE = 7,
        STATE_EMERGING_TO_THROW = 8,
        STATE_FIRING = 9,
        STATE_THROWING_FROM_COVER = 10,
        STATE_DECIDING = 11,
        STATE_RETURNING = 12,
        STATE_THROWING = 13,
        STATE_SIDESTEP = 14,
        STATE_ADVANCE = 15,
        STATE_BACK_OFF = 16,
        STATE_FAILED = 17,
    };
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kChunkBytes = 24;
    static constexpr float kRepathTime = 1.0f;
    static constexpr float kRepathDistanceSq = 1.0f;
    static constexpr float kArrivedDistanceSq = 0.25f;
    static constexpr float kLookAtLeaderChance = 0.2f;

    KX_AI_Behaviour_Scr_FollowActor(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Scr_FollowActor() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override { m_xTarget.SwitchGuid(a, b); }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }

    void DoGetToCoverChecks();
    bool SwitchToMovingToCover(int index, bool checkRoute);

    int32_t GetState() const { return m_iState; }
    int32_t GetDodgeKind() const { return m_iDodgeKind; }
    float GetCoverTimer() const { return m_fCoverTimer; }
    int32_t GetHeldCoverpoint() const { return m_iHeldCoverpoint; }
    float GetNearDistanceSq() const { return m_fNearDistanceSq; }
    float GetMiddleDistanceSq() const { return m_fMiddleDistanceSq; }
    float GetFarDistanceSq() const { return m_fFarDistanceSq; }
    const Tavik_Vector_3& GetLookDirection() const { return m_xLookDirection; }
    float GetLookTimer() const { return m_fLookTimer; }
    bool IsShootingAllowed() const { return m_bShootingAllowed; }

private:
    void FindLeader();
    void ReleaseHeldCover();
    void Dodge();
    void StopDodge();
    bool MoveTo(const Tavik_Vector_3& point);
    // The re-path rule of the two band moves: at most once a second, and only for a leader who moved a metre.
    void Repath(int32_t action, const Tavik_Vector_3& leader);
    void EnterBand(const Tavik_Vector_3& toLeader);
    // After leaving cover: try another cover from the target, else back to the band.
    void TryNewCoverOrBand();

    int32_t m_iState = STATE_NONE;
    KX_AI_CodeWidgets::ShootingState m_eShootingState = KX_AI_CodeWidgets::SHOOTING_NOT_STARTED;
    float m_fCoverTimer = 0.0f;
    uint32_t m_uFlags = 0;
    uint32_t m_uLeaderGuid = 999;
    float m_fNearDistanceSq = 0.0f;
    float m_fMiddleDistanceSq = 0.0f;
    float m_fFarDistanceSq = 0.0f;
    float m_fRepathTimer = 0.0f;
    Tavik_Vector_3 m_xLastLeaderPosition;
    KX_AI_ScriptedTarget m_xTarget;
    bool m_bShootingAllowed = false;
    bool m_bEngage = false;
    float m_fBurstTimer = 0.0f;
    float m_fMeleeTimer = 0.0f;
    int32_t m_iDodgeKind = 4;
    int32_t m_iHeldCoverpoint = -1;
    Tavik_Vector_3 m_xEmergePoint;
    bool m_bEmerged = false;
    float m_fLookTimer = 0.0f;
    Tavik_Vector_3 m_xLookDirection;
};
