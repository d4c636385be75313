// Behaviour 39, the order "go to a position" (0x800A): walk (or turn) to a point, scattered by the
// order's radius, and carry out its arrival action: hold the point, alert, play an animation, guard,
// stand down, use an object, watch an actor, hand back to the goal, or shoot at an object.
#pragma once

#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_Msg_AI_Orders.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"

class KX_AI_Behaviour_Scr_GetToPosition : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_GOING = 1,
        STATE_GOING_AND_TURNING = 2,
        STATE_HOLDING = 3,
        STATE_ANIMATING = 4,
        STATE_WATCHING = 5,
        STATE_SHOOTING_OBJECT = 6,
        STATE_DONE = 7,
        STATE_RESTORED = 8,
        STATE_OBJECT_GONE = 9,
    };
    enum ArrivalAction : uint32_t {
        ARRIVAL_HOLD = 0,
        ARRIVAL_ALERT = 1,
        ARRIVAL_ANIMATION = 2,
        ARRIVAL_GUARD = 3,
        ARRIVAL_DEACTIVATE = 4,
        ARRIVAL_USE_OBJECT = 5,
        ARRIVAL_WATCH_ACTOR = 6,
        ARRIVAL_GOAL_ACTION = 7,
        ARRIVAL_RESTART_GOAL = 8,
        ARRIVAL_SHOOT_OBJECT = 9,
    };
    static constexpr uint32_t kChunkVersion = 1;
    static constexpr uint32_t kChunkBytes = 52;
    // The animation requests of arrival animation kinds 1 to 4, and the watching request.
    static constexpr uint32_t kAnimationRequests[4] = {62, 63, 36, 18};
    static constexpr uint32_t kWatchRequest = 55;
    static constexpr float kAnimationPause = 0.5f;
    // A holding NPC shoved further than this (squared, 1 m) walks back.
    static constexpr float kHoldDistanceSq = 1.0f;

    KX_AI_Behaviour_Scr_GetToPosition(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Scr_GetToPosition() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override { m_xTarget.SwitchGuid(a, b); }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }

    void GetParamsFromMessage(void* message);
    void StartGetTo();
    void SwitchToOnArrivalAction();

    int32_t GetState() const { return m_iState; }
    const KX_Msg_AI_ScrGetToPosition& GetOrder() const { return m_xOrder; }
    const Tavik_Vector_3& GetHoldPoint() const { return m_xHoldPoint; }
    uint32_t GetAnimationsPlayed() const { return m_uAnimationsPlayed; }
    const KX_AI_ScriptedTarget& GetTarget() const { return m_xTarget; }

private:
    void SetMovementModeFromSpeed();
    Tavik_Vector_3 Scatter(const Tavik_Vector_3& point) const;
    void PlayArrivalAnimation();
    void UpdateShootingObject();

    int32_t m_iState = STATE_NONE;
    KX_AI_CodeWidgets::ShootingState m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    KX_Msg_AI_ScrGetToPosition m_xOrder;
    bool m_bStopOnCombat = false;
    KX_AI_ScriptedTarget m_xTarget;
    bool m_bShootWhileMoving = false;
    float m_fBurstTimer = 0.0f;
    float m_fMeleeTimer = 0.0f;
    uint32_t m_uAnimationsPlayed = 0;
    float m_fAnimationTimer = 0.0f;
    Tavik_Vector_3 m_xHoldPoint;
};
