// The hell cannon emplacement's gun (weapon id 18): bolts from two barrels in turn, straight along the aim
// at 300 units a second. The copy that fires only reports the barrel's muzzle and direction; the server's
// copy launches the bolt. Its target list holds the vehicles the HUD's reticle marks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_ClientEntity_HittableObject;

class KX_Weapon_HellCannon : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axWeaponSounds[NUM_BASE_STATES];
    static Tavik_Hashed_List<KX_ClientEntity_HittableObject> s_xHellCannonTargetList;
    static constexpr uint16_t kBoltType = 0x803A;
    static constexpr float kBoltSpeed = 300.0f;
    static constexpr int32_t kRumbleTemplate = 1;

    explicit KX_Weapon_HellCannon(uint32_t ownerGuid);

    uint32_t GetAmmoUsagePerShot() const override { return 0; }
    float GetMuzzleFlashDisplayTime() const override { return 0.166f; }
    // Mounted guns: the gunner sees his own muzzle flash too.
    uint32_t CalculatePFXVisibilityFlags() const override { return 0xFu; }
    // Draws one number of the shared generator and answers 1.
    int32_t GetNPCBurstLength() const override;
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    int32_t GetRecoilRumbleTemplate() const override { return kRumbleTemplate; }
    void SetupAttachment() override {}
    void RemoveAttachment() override {}
    void HideAttachment(bool /*hide*/) override {}
    uint8_t GetBarrel() const { return m_ucBarrel; }
    virtual Tavik_Hashed_List<KX_ClientEntity_HittableObject>& GetAutoAimTargetList() const {
        return s_xHellCannonTargetList;
    }

    bool FireRound() override;
    // The server's copy launches the bolt from the reported muzzle.
    bool HandleHitMessage(const Tavik_Message* message) override;
    void UpdateMuzzleFlashPosition() override;

private:
    uint8_t m_ucBarrel = 0;
};
