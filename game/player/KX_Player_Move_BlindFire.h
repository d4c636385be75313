// The local player's blind fire from cover on the fire key: the weapon held out around an edge or over
// the top without aiming. Once the raise has finished it fires every frame; it lasts at least two
// seconds (the movement system's blind-fire timer) and then as long as entry 18 is held.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_BlindFire : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x9C14;
    static constexpr float kMinimumTime = 2.0f;

    explicit KX_Player_Move_BlindFire(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    KX_Player_Move* Update() override;
    void Finish() override;
    void LoopAtEnd_Finish() override;
    void Abort() override;

    // The blind-fire slot by the edge found (left first) or over the top, and the stance.
    static uint32_t ChooseSlot(bool leftEdge, bool rightEdge, bool crouched);
};
