// The local player's run-up to a climb on the action key: the walk to the foot of an obstacle that can
// be climbed onto or vaulted, facing it, once it is known that the climb or the vault's landing ends
// somewhere the player can stand.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_StartMantel : public KX_Player_Move_Position {
public:
    static constexpr uint16_t kProperties = 0x2CD0;
    static constexpr uint32_t kAllowMantle = 0x100;
    // From this mantle height on the climb goes up into the hang: no place on top is checked.
    static constexpr float kHangHeight = 2.5f;
    static constexpr float kTopClearance = 0.01f;
    // A far vault treated as near starts this far out from the wall.
    static constexpr float kNearVaultStandOff = 0.3f;
    static constexpr float kLongDropTime = 0.8f;

    explicit KX_Player_Move_StartMantel(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
};
