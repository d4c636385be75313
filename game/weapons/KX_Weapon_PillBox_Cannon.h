// The pill box's cannon (weapon id 14): an endless hitscan gun that is part of the pill box. Its copies
// fire while the pill box's update says so, and never during a kill move on the pill box.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_PillBox_Cannon : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static const uint32_t s_auWeaponAnims[NUM_BASE_STATES];
    static constexpr uint16_t kMessagePillBoxUpdate = 84;

    explicit KX_Weapon_PillBox_Cannon(uint32_t ownerGuid);

    // The model is the pill box's own gun.
    void SetupAttachment() override {}
    void RemoveAttachment() override {}
    void HideAttachment(bool /*hide*/) override {}
    // The owning pill box's gun: its animations are this weapon's model animations.
    Tavik_Animation* GetAnimation() const override;
    bool GetLoopAnim(bool /*flag*/) const override { return GetState() == STATE_FIRING; }
    // The pill box's update sets the requested state; anything else goes to the base.
    bool HandleMessage(const Tavik_Message* message) override;
};
