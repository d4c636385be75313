// The local player's lean back into cover: the lean-out animation played backwards from wherever the
// lean has got to, once the stick pulls back towards the wall's middle.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_Unpeek : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x2890;
    static constexpr float kMinStartTime = 0.01f;
    static constexpr float kFiringHold = 0.1f;

    explicit KX_Player_Move_Unpeek(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    KX_Player_Move* Update() override;

    // The leaning-out slot that is reversed from a peek slot; 0 for any other.
    static uint32_t LeanSlotFor(uint32_t currentSlot);
    // Where the reversed lean starts from the current slot and time.
    static float StartTimeFor(uint32_t currentSlot, float currentTime);
};
