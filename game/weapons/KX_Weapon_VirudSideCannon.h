// The Virud side gun emplacement's cannon (weapon id 21): the sentry gun's machine gun with a longer reach
// whose rounds burst where they land (radius 3), and casings thrown with the moving dropship's speed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_SentryGun_Cannon.h"

class KX_Weapon_VirudSideCannon : public KX_Weapon_SentryGun_Cannon {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static constexpr float kHeatPerRound = 0.025f;
    static constexpr float kBlastRadius = 3.0f;
    static constexpr uint32_t kImpactEffect = 0x2c7ec6ceu;
    static constexpr uint32_t kCasingShape = 0xbe42e06cu;

    explicit KX_Weapon_VirudSideCannon(uint32_t ownerGuid);

    float GetCannonHeatIncreasePerRound() const override { return kHeatPerRound; }
    void CreateShellCasing() override;
    // The server's half: a small blast where the round landed.
    bool HandleHitMessage(const Tavik_Message* message) override;
};
