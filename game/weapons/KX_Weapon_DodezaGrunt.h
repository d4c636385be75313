// The GI grunt's rifle (weapon id 23): the player's rifle model with its magazine as a second model, fired
// as a plain hitscan gun. Norther carriers hold it in the rifle poses, other humans one pose lower.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_DodezaGrunt : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static constexpr uint32_t kMagazineAttachment = 0x6077b7f4u;
    static constexpr uint32_t kMagazineSkin = 0x05d8497bu;
    static constexpr uint32_t kMagazineMarker = 0x0001a553u;

    explicit KX_Weapon_DodezaGrunt(uint32_t ownerGuid);

    uint32_t GetAnimState(bool alternative) const override;
    void SetupAttachment() override;
    void HideAttachment(bool hide) override;
    void RemoveAttachment() override;
};
