// How Divuro fights: from one of his own coverpoints he hides, rises and searches for the player, aims
// for his aim time with a visible aim beam, fires a burst at the mark, and then, one time in four,
// hides again where he is or else moves to another of his coverpoints. He ends only when he has no
// usable coverpoint. He saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;
class KX_AI_LTG_Divuro;

class KX_AI_Behaviour_Divuro : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_MOVING = 1,
        STATE_HIDDEN = 2,
        STATE_SEARCHING = 3,
        STATE_AIMING = 4,
        STATE_FIRING = 5,
    };
    // The first player's GUID: Divuro hunts him alone.
    static constexpr uint32_t kThreatGuid = 1000;
    static constexpr uint32_t kAnimUp = 54;
    static constexpr uint32_t kAnimAim = 55;
    static constexpr float kMinExposureBeforeAim = 1.0f;
    static constexpr int kMaxCoverpointDraws = 20;

    KX_AI_Behaviour_Divuro(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Divuro() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetExposureTimer() const { return m_fExposureTimer; }
    float GetAimTimer() const { return m_fAimTimer; }
    float GetHideTimer() const { return m_fHideTimer; }
    int32_t GetCurrentIndex() const { return m_iCurrentIndex; }
    const Tavik_Vector_3& GetAimPoint() const { return m_xAimPoint; }

private:
    KX_AI_LTG_Divuro* Goal() const;
    void MoveToNewCoverpoint();
    void RelocateOrHide();
    void Hide();

    int32_t m_iState = STATE_NONE;
    float m_fExposureTimer = 0.0f;
    float m_fAimTimer = 0.0f;
    float m_fHideTimer = 0.0f;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    int32_t m_iCurrentIndex = 0;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xAimPoint;
};
