// The local player's lean out from cover: at an edge of the hugged wall (towards the side the stick
// does not push against) or, crouched behind low cover, over its top.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_Peek : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x3890;
    static constexpr float kBlend = 0.1f;
    // Cover no higher than this can be peeked over from the crouched hug.
    static constexpr float kMaxOverHeight = 1.5f;

    explicit KX_Player_Move_Peek(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;

    // +1 at the left edge, -1 at the right edge, 0 for neither.
    float GetSide() const { return m_fSide; }
    // -1 over the top, else 0.
    float GetOver() const { return m_fOver; }
    // The leaning-out slot for the side (or over the top) from the current hug slot; 0 for none.
    static uint32_t ChooseSlot(float side, float over, uint32_t currentSlot, bool crouched);

private:
    float m_fSide = 0.0f;
    float m_fOver = 0.0f;
};
