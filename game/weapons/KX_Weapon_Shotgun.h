// The shotgun (weapon id 6), the shotgun man's gun: every shot is a blast of pellets, each its own hitscan
// line with its own impact and hit report. The underslung shotgun shares it through the virtual weapon
// base, so under the rifle it stays one weapon.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_Weapon.h"

struct Tavik_LOS_InputData;

class KX_Weapon_Shotgun : public virtual KX_Weapon {
public:
    static const float s_fRange;
    static const uint32_t s_uClipSize;
    static const float s_fReloadTime;
    static const float s_fRateOfFire;
    static const float s_fMaxRecoil;
    static const float s_fRecoilIncreasePerRound;
    static const float s_fRecoilCoolOffRate;
    static const float s_fBurstFireDelay;
    static const float s_fIdealCombatRange;
    static const float s_fMaxCombatRange;
    static const float s_fNPCBurstPause;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axWeaponSounds[NUM_BASE_STATES];
    static const uint32_t s_auShotgunWeaponAnims[NUM_BASE_STATES];
    static const uint32_t g_auShotgunSecondaries[NUM_BASE_STATES];
    static constexpr uint32_t kSkin = 0xDCFBFF8Au;
    static constexpr uint32_t kPellets = 8;
    static constexpr float kSpreadAngle = 0.06283186f;  // 3.6 degrees
    static constexpr int32_t kRumbleTemplate = 1;

    explicit KX_Weapon_Shotgun(uint32_t ownerGuid);
    ~KX_Weapon_Shotgun() override = default;

    uint32_t GetAnimState(bool alternative) const override { return alternative ? 2u : 1u; }
    // The local player's shells (inventory item 2; none without his inventory); every other copy has an
    // endless reserve.
    uint32_t GetAmmoInInventory() const override;
    // Only the local player's copy refills his inventory, past the item's maximum if need be.
    void SetAmmoInInventory(uint32_t rounds) override;
    uint32_t GetClipSize() const override { return s_uClipSize; }
    float GetRange() const override { return s_fRange; }
    float GetReloadTime() const override { return s_fReloadTime; }
    float GetRateOfFire() const override { return s_fRateOfFire; }
    float GetMaxRecoil() const override { return s_fMaxRecoil; }
    float GetRecoilIncreasePerRound() const override { return s_fRecoilIncreasePerRound; }
    uint32_t GetType() const override { return 6; }
    uint32_t GetSkinHash() const override { return kSkin; }
    const KX_DamageBlock* GetDamage() const override { return &s_xDamage; }
    float GetRecoilCoolOffRate() const override { return s_fRecoilCoolOffRate; }
    uint32_t GetBurstFireRounds() const override { return 2; }
    float GetBurstFireDelay() const override { return s_fBurstFireDelay; }
    float GetIdealCombatRange() const override { return s_fIdealCombatRange; }
    float GetMaxCombatRange() const override { return s_fMaxCombatRange; }
    int32_t GetNPCBurstLength() const override { return 1; }
    float GetNPCBurstPause() const override { return s_fNPCBurstPause; }
    uint32_t GetMuzzleFlashEffectHash() const override { return 0xCA040FFCu; }
    float GetMuzzleFlashDisplayTime() const override { return 0.2f; }
    virtual uint32_t GetNumPelletsInBlast() const { return kPellets; }
    // The half-angle of the cone the pellets fly in, in radians.
    virtual float GetBlastSpreadAngle() const { return kSpreadAngle; }
    // One shot, one round: a blast of pellets with a hit report for each that struck something.
    bool FireRound() override;
    // One pellet's line: the round's own direction, then a random one within the blast's cone.
    void GetRoundTrajectory(Tavik_Vector_3& direction) override;
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    int32_t GetRecoilRumbleTemplate() const override { return kRumbleTemplate; }

protected:
    // One pellet's line of sight (a seam for the tests).
    virtual Tavik_LOS_OutputData CastPellet(const Tavik_LOS_InputData& input);
};
