// The Virud dropship's nose cannon (weapon id 11): long hitscan bursts that never empty the clip, longer
// still on a dropship whose data asks for them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_VirudCannon : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static constexpr uint32_t kLongBurstFlag = 0x00400000u;
    static constexpr uint32_t kLongBurstRounds = 136;
    static constexpr float kLongBurstDelay = 0.7f;

    explicit KX_Weapon_VirudCannon(uint32_t ownerGuid);

    uint32_t GetAmmoUsagePerShot() const override { return 0; }
    uint32_t GetAttachmentID() const override { return 0xbbb08d8eu; }
    uint32_t GetMuzzleFlashMarker() const override { return 0xc0a4509cu; }
    uint32_t GetMuzzleFlashEffectFlags() const override { return KX_Weapon_Tabled::GetMuzzleFlashEffectFlags() | 0x20u; }
    uint32_t GetBurstFireRounds() const override;
    float GetBurstFireDelay() const override;

private:
    // Whether the owner is a dropship whose flag word asks for the long bursts.
    bool HasLongBursts() const;
};
