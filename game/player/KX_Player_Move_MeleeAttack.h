// The player's melee attack: on a melee request it plays the attack its target names (79 by default, the
// creatures' own otherwise) and keeps turning the player to face the target while the attack plays. One
// request gives one attack.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_MeleeAttack : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2CD0;
    static constexpr uint32_t kDefaultSlot = 79;
    static constexpr float kBlend = 0.1f;
    static constexpr float kTurnRate = 8.0f;

    explicit KX_Player_Move_MeleeAttack(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    // Takes the target's attack and consumes the request.
    bool Start() override;
    // Turns the start orientation towards the target, then plays on.
    KX_Player_Move* Update() override;
};
