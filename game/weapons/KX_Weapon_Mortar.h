// The NPC mortar (weapon id 24): lobs mortar rounds at the AI's target point from its bearer's muzzle. Its
// firing sound, when heard at all, is heard at least at half level.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Zovadaz.h"

class KX_Weapon_Mortar : public KX_Weapon_Zovadaz {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const StateSoundData s_axWeaponSounds[NUM_BASE_STATES];
    static constexpr uint16_t kRound = 0x8048;
    static constexpr uint32_t kFiringSound = 1373;

    explicit KX_Weapon_Mortar(uint32_t ownerGuid);

    uint32_t GetSkinHash() const override { return KX_Weapon_Tabled::GetSkinHash(); }
    // Without its bearer's body nothing is fired (false).
    bool FireRound() override;
    bool HandleHitMessage(const Tavik_Message* message) override;
    bool PlaySound(const StateSoundData& record) override;
    // Whether a listener range value calls for the wider radius: heard, but below half level.
    static bool ShouldWidenSound(float rangeValue) { return rangeValue > 0.0f && rangeValue < 0.5f; }
};
