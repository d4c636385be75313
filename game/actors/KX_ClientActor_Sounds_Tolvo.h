// The player character's sound set: footsteps whose volume can follow the running speed and soften
// when sneaking, a gear rattle under each step, and the player's own voices, grunts and body noises.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_Tolvo : public KX_ClientActor_Sounds {
public:
    // Movement flags, set or cleared by the player's actor every frame before its animation bits.
    static constexpr uint8_t kMovementFollowSpeed = 0x20u;
    static constexpr uint8_t kMovementRunning = 0x40u;
    static constexpr uint8_t kMovementQuiet = 0x80u;

    static constexpr Tavik_Sound_ID kBodyFallSID = 1016;
    static constexpr Tavik_Sound_ID kFloorScuffSID = 1200;
    // Four gear rattles, under each footstep and as the movement jangle.
    static constexpr Tavik_Sound_ID kGearSID = 1201;
    // Never quieter than this, however slow or quiet the step.
    static constexpr float kMinimumFootstepVolume = 0.1f;

    explicit KX_ClientActor_Sounds_Tolvo(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}

    Tavik_Sound_ID GetHurtSID() override;
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
    void PlayFootstepSound(short material) override;
    void PlayBodyFallSound() override;
    void PlayFloorScuffSound() override;
    void PlayMovementJangleSound() override;
    void PlayGruntJumpSound() override;
    void PlayGruntLandSound() override;

    void SetMovementFlag(uint8_t flag, bool set) {
        m_ucMovementFlags = static_cast<uint8_t>(set ? (m_ucMovementFlags | flag) : (m_ucMovementFlags & ~flag));
    }
    uint8_t GetMovementFlags() const { return m_ucMovementFlags; }
    // The horizontal speed at which footsteps reach full volume.
    void SetReferenceSpeed(float speed) { m_fReferenceSpeed = speed; }
    float GetReferenceSpeed() const { return m_fReferenceSpeed; }

private:
    bool IsQuiet() const { return (m_ucMovementFlags & kMovementQuiet) != 0; }
    float GetGruntVolume() const { return IsQuiet() ? 0.5f : 1.0f; }

    uint8_t m_ucMovementFlags = 0;
    float m_fReferenceSpeed = 1.0f;
};
