// The local player's climb onto an obstacle, vault over it or climb up into the hang, chosen by the
// obstacle's heights. The animation is made for a nominal height; the difference (the excess) is taken
// up by moving the start at 2 units a second while the climb plays.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_Mantel : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0xCC80;
    static constexpr float kBlend = 0.1f;
    static constexpr float kTurnBlend = 0.75f;
    static constexpr float kExcessRate = 2.0f;
    static constexpr float kMinHeight = 0.5f;
    static constexpr float kHangHeight = 2.5f;
    static constexpr float kTopClearance = 0.01f;

    explicit KX_Player_Move_Mantel(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    void GetPosition(Tavik_Vector_3& out) const override;
    void Finish() override;

    // The slot for the mantle height a, the far and near vault heights b and c, and the stance; the
    // excess is the height above the slot's nominal one. 0 (excess 0) when nothing is high enough.
    static uint32_t GetAnimToPlay(float a, float b, float c, bool crouched, float& excess);
    // The crouched climb onto the top for a standing one (32-34); the slot itself otherwise.
    static uint32_t CrouchedClimb(uint32_t slot);
    float GetHeightExcess() const { return m_fHeightExcess; }

private:
    // Taken up as the position is read, once a frame.
    mutable float m_fHeightExcess = 0.0f;
    mutable Tavik_Vector_3 m_xAbsorbedStart;
};
