// The local player's return from an aimed shot out of cover, once no fire request is pending; the
// pistol waits half a second without one, so that single shots keep the aim.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_UnpeekFiring : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x94D0;
    static constexpr float kPistolReleaseDelay = 0.5f;
    static constexpr uint32_t kPistolType = 8;
    // Hip angles straighten at this many radians a second.
    static constexpr float kHipStraightenRate = 2.5f;

    explicit KX_Player_Move_UnpeekFiring(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    KX_Player_Move* Update() override;
    void Finish() override;
    void Abort() override;

    float GetReleaseDelay() const { return m_fReleaseDelay; }
    // The return slot from an aim-out slot; 0 for any other.
    static uint32_t ReturnSlotFor(uint32_t aimSlot);

private:
    float m_fReleaseDelay = 0.0f;
};
