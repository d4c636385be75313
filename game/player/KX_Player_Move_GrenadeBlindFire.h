// The local player's blind grenade throw from the hug on the grenade key: over cover low enough, or
// around an edge of the wall.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_GrenadeBlindFire : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x8C10;
    static constexpr float kMaxStandingCover = 2.5f;
    static constexpr float kMaxCrouchedCover = 1.5f;
    static constexpr int32_t kHintThrow = 14;
    static constexpr int32_t kHintThrown = 101;
    static constexpr int32_t kCheatEndlessGrenades = 3;

    explicit KX_Player_Move_GrenadeBlindFire(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    void Finish() override;

    // The throw slot from the hug slot (10 or 19) by the edge found, left first; 0 for another slot.
    static uint32_t ChooseSlot(uint32_t hugSlot, bool leftEdge, bool rightEdge);
    // Whether the player has a grenade of its selected kind to throw (or the endless-grenades cheat).
    static bool HasGrenadeToThrow(const KX_ClientActor_Player& player);
};
