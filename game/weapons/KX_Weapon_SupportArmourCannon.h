// The support armour suit's arm cannon (weapon id 20): endless bursts of four hitscan rounds with heavy
// tracers and casings thrown from the suit, and six rocket tubes in two rows that launch homing rockets
// when the suit's AI or a heavy-armoured wave NPC orders one.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_ServerEntity_Projectile;

class KX_Weapon_SupportArmourCannon : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axCannonSounds[NUM_BASE_STATES];
    static constexpr uint32_t kRocketMarker = 0x3F323E0Eu;
    static constexpr uint32_t kCasingMarker = 0x05C0FCD1u;
    static constexpr uint32_t kCasingModel = 0x20822635u;
    static constexpr uint32_t kLaunchEffect = 0xDAB8DB24u;
    static constexpr uint16_t kRocketType = 0x803E;
    static constexpr uint32_t kNumTubes = 6;
    // The suit whose arm carries the muzzle flash.
    static constexpr uint32_t kSupportArmourCharacterType = 27;

    explicit KX_Weapon_SupportArmourCannon(uint32_t ownerGuid);

    uint32_t GetAmmoUsagePerShot() const override { return 0; }
    uint32_t GetMuzzleFlashMarker() const override { return 0x3F323E14u; }
    void GetTracerFireParams(float distance, uint32_t& beamTemplate, float& speed, float& streak) const override;
    void SetupAttachment() override {}
    void RemoveAttachment() override {}
    void HideAttachment(bool /*hide*/) override {}
    void Reset() override;
    void UpdateMuzzleFlashPosition() override;
    void CreateShellCasing() override;

    // A rocket from the next tube at the point (its homing aims there); null with no body to launch from
    // (the tube is not spent) or when no rocket could be made (the tube is spent).
    KX_ServerEntity_Projectile* FireRocket(const Tavik_Vector_3& target);
    // A rocket at the head of a live hittable entity, which it then follows; nothing for 999 or a GUID
    // that names none.
    void FireRocketAtTarget(uint32_t targetGuid);
    uint8_t GetRocketTube() const { return m_ucRocketTube; }
    // A casing's speed: one draw of the seeded generator, in [1.8, 2.2).
    static float DrawCasingSpeed();
    // The offset of a tube in the launch frame: two rows of three.
    static Tavik_Vector_3 GetTubeOffset(uint32_t tube);
    // Where the next rocket leaves and how it is turned; false with no body to launch from.
    bool GetRocketLaunchFrame(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;

private:
    uint8_t m_ucRocketTube = 0;
};
