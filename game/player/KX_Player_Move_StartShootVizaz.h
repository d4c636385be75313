// The start of the Vizaz shot: on the release of the fire key (or of the shot's own key), with the rifle's
// Vizaz launcher locked on and ready, the player turns on the spot to the camera's heading; the launch
// itself follows as KX_Player_Move_ShootVizaz.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_StartShootVizaz : public KX_Player_Move_Position {
public:
    static constexpr uint16_t kProperties = 0x2ED0;
    // Key entries of the profile: the fire key, the shot's key and the key that, when bound, takes the
    // shot's key over.
    static constexpr uint32_t kEntryFire = 9;
    static constexpr uint32_t kEntryShoot = 10;
    static constexpr uint32_t kEntryShootOverride = 11;
    static constexpr uint32_t kFlagFiringBlocked = 0x80;
    static constexpr uint32_t kRifleType = 3;
    static constexpr uint32_t kSniperRifleType = 4;
    static constexpr uint32_t kVizazLauncherType = 5;

    explicit KX_Player_Move_StartShootVizaz(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    KX_Player_Move* Update() override;

    // Whether the key of a profile entry went up this frame; identifiers past the input snapshot never do.
    static bool IsEntryReleased(const KX_ClientActor_Player& player, uint32_t entry);
    // The camera's orientation with its pitch taken out (yaw and roll kept).
    static Tavik_Quat HeadingOf(const Tavik_Quat& camera);
};
