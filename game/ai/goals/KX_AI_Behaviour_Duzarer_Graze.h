// How a Duzarer grazes: it wanders from waypoint to waypoint ahead of it, now and then walks to the
// nearest free point of its guard zone and grazes there for 10 to 15 s, holding the point meanwhile.
#pragma once

#include "game/ai/KX_AI_Behaviour.h"
#include "game/ai/KX_AI_GuardPointHandle.h"

struct KX_AI_GuardPoint;
class KX_ServerEntity_AI_GuardZone;

class KX_AI_Behaviour_Duzarer_Graze : public KX_AI_Behaviour {
public:
    enum State : int32_t { STATE_WANDERING = 0, STATE_WALKING_TO_POINT = 1, STATE_GRAZING = 2 };
    static constexpr uint32_t kAnimGraze = 59;
    static constexpr uint32_t kAnimIdle = 60;
    static constexpr uint32_t kAnimOtherIdle = 61;

    KX_AI_Behaviour_Duzarer_Graze(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Duzarer_Graze() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) override {}
    void SwitchToState(int32_t state);

    int32_t GetState() const { return m_iState; }
    float GetTimer() const { return m_fTimer; }
    // The point it holds while its zone lives; null otherwise.
    const KX_AI_GuardPoint* GetOccupiedPoint() const;

private:
    KX_ServerEntity_AI_GuardZone* Zone() const;
    void ReleasePoint();
    static uint32_t DrawInteger();
    static float Draw();
    // A random bit: bit 1 of a fresh draw.
    static bool RandomBit();

    KX_AI_GuardPointHandle m_xOccupiedPoint;
    int32_t m_iState = STATE_WANDERING;
    float m_fTimer = 0.0f;
};
