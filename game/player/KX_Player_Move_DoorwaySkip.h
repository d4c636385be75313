// The local player's skip across a doorway from a held peek on the action key: only where the cover
// behind the player is marked as a doorway's side.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_DoorwaySkip : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2490;
    // The probe: from chest height into the wall, testing only cover polygons, looking for a doorway.
    static constexpr float kProbeRaise = 0.5f;
    static constexpr float kProbeLength = 0.6f;
    static constexpr uint16_t kPolyFlagCover = 0x100;
    static constexpr uint16_t kPolyFlagDoorway = 0x800;

    explicit KX_Player_Move_DoorwaySkip(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;

    // The skip slot for a held peek slot; 0 for any other.
    static uint32_t SkipSlotFor(uint32_t heldSlot);
};
