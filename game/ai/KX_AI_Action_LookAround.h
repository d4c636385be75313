// Action 6: look about for 8 to 12 s, first towards a position when given one, never towards a wall:
// a look more than 45 degrees off every long link of the nearest waypoint turns to the best such link.
#pragma once

#include "game/ai/KX_AI_Action.h"

class KX_AI_Action_LookAround : public KX_AI_Action {
public:
    // The parameter is a position to look at first, or null to look about at random.
    KX_AI_Action_LookAround(KX_AI_System* owner, void* parameters);
    void Restart(void* parameters) override;
    void Update() override;

    // The look direction after the wall test.
    Tavik_Vector_3 LookAwayFromAnyWalls(const Tavik_Vector_3& proposed) const;
    const Tavik_Vector_3& GetLookDirection() const { return m_xLookDirection; }

    static float s_fCosMaxLinkLookAngle;
    static bool s_bLinkLookAngleInit;
    // Links at least this costly count as long ones (open lines of sight).
    static constexpr float kLongLinkCost = 5.0f;

private:
    void Start(const Tavik_Vector_3* position);

    float m_fTotalTimer = 0.0f;
    float m_fLookTimer = 0.0f;
    Tavik_Vector_3 m_xFirstDirection;
    Tavik_Vector_3 m_xLookDirection;
};
