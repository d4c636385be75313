// The Vizaz shot's launch: the player plays the launch animation with the weapon put away, and on the
// animation's launch frame the weapon comes back and the rifle's Vizaz launcher fires. Switching to the
// rifle's own fire mode (or losing the launcher) during the animation aborts it without a shot.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_ShootVizaz : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2E90;
    static constexpr uint32_t kSlotShootVizaz = 71;
    // The animation frame flag on which the creature leaves.
    static constexpr uint32_t kLaunchFrameFlag = 0x00020000u;
    static constexpr uint32_t kVizazLauncherType = 5;

    explicit KX_Player_Move_ShootVizaz(KX_Player_Movement_System* system);
    // Stops hugging, then plays the launch.
    bool Start() override;
    KX_Player_Move* Update() override;

protected:
    // The frame flags the player's animations raised in the last frame.
    virtual uint32_t GetLastFrameFlags() const;
};
