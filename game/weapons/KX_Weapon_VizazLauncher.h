// The Vizaz launcher under the rifle (weapon 5): one round, a creature that rides on the owner's gear
// until it is fired. The rifle's auto-aim locks the launcher on while the rifle aims it; the firing copy
// reports the launch point, direction, target and target point (0x8049), and the server's copy sends
// the creature off as a Vizaz projectile that homes on that point.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Underslung.h"

class KX_Weapon_VizazLauncher : public KX_Weapon_Underslung, public KX_Upgradeable_Object {
public:
    static constexpr uint32_t s_uClipSize = 1;
    static constexpr float s_fRange = 0.0f;
    static constexpr float s_fReloadTime = 3.0f;
    static constexpr float s_fRateOfFire = 2.0f;
    static constexpr float s_fIdealCombatRange = 17.0f;
    static constexpr float s_fMaxCombatRange = 25.0f;
    static constexpr float s_fNPCBurstPause = 1.5f;
    static constexpr uint32_t kSkin = 0xAA854794u;
    static constexpr uint32_t kUpgradeType = 6;
    static constexpr uint32_t kHighLevel = 2;
    static constexpr int32_t kRumbleEffect = 2;
    static constexpr uint16_t kProjectileType = 0x801C;
    static constexpr float kLaunchSpeed = 10.0f;
    static constexpr uint32_t kSaveVersion = 0;
    // The creature riding on the owner, and its animations.
    static constexpr uint32_t kCreatureAttachment = 0x06824DCBu;
    static constexpr uint32_t kCreatureMarker = 0x7D50D4F9u;
    static constexpr uint32_t kCreatureRestAnim = 0x581FF49Au;
    static constexpr uint32_t kCreatureReloadAnim = 0x8706268Du;
    static constexpr uint32_t kBackpackReloadAnim = 0x1A983812u;
    static constexpr uint32_t kRifleReloadAnim = 0xD67102EDu;
    static constexpr uint32_t kNumStates = 9;

    static const KX_DamageBlock s_xLowDamage;
    static const KX_DamageBlock s_xHighDamage;
    static const StateSoundData s_axWeaponSounds[kNumStates];
    static const uint32_t s_auVizazWeaponAnims[kNumStates];
    static const uint32_t s_auVizazTolvoAnims[kNumStates];
    // The large targets (armoured suits, vehicles, machines) the rifle locks the launcher on to.
    static Tavik_Hashed_List<KX_ClientEntity_HittableObject> s_xVizazTargetList;

    KX_Weapon_VizazLauncher(uint32_t ownerGuid, KX_Weapon_Dodeza* parent);
    ~KX_Weapon_VizazLauncher() override;

    // Adds the entity once; a destructor's removal takes it off wholly.
    static void AddToVizazTargetList(KX_ClientEntity_HittableObject* target);
    static void RemoveFromVizazTargetList(KX_ClientEntity_HittableObject* target);

    bool IsLockedOn() const override { return m_ucLockedOn != 0; }
    void SetLockedOn(bool on) override { m_ucLockedOn = on ? 1 : 0; }

    void Reset() override;
    void ResetToIdle() override;
    bool UseAutoReload() const override { return false; }
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillLoadRow(0x4AA9D2B1u, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0xD5880AE8u, weapon, rifle, ownerState, backpack);
    }

    uint32_t GetAnimState(bool alternative) const override { return alternative ? 2u : 1u; }
    uint32_t GetClipSize() const override { return s_uClipSize; }
    float GetRange() const override { return s_fRange; }
    float GetReloadTime() const override { return s_fReloadTime; }
    float GetRateOfFire() const override { return s_fRateOfFire; }
    float GetMaxRecoil() const override { return 0.0f; }
    float GetRecoilIncreasePerRound() const override { return 0.0f; }
    float GetRecoilCoolOffRate() const override { return 0.0f; }
    uint32_t GetSkinHash() const override { return kSkin; }
    // 150 in component 4, 300 from level 2 of feature 0.
    const KX_DamageBlock* GetDamage() const override;
    float GetIdealCombatRange() const override { return s_fIdealCombatRange; }
    float GetMaxCombatRange() const override { return s_fMaxCombatRange; }
    int32_t GetNPCBurstLength() const override;
    float GetNPCBurstPause() const override { return s_fNPCBurstPause; }
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    int32_t GetRecoilRumbleTemplate() const override { return kRumbleEffect; }

    // The weapon's model, then the creature on the owner (client copies with an attachment system only).
    void SetupAttachment() override;
    void RemoveAttachment() override;
    void HideAttachment(bool hide) override;

    // Clears the lock, spends the round and reports launch point, direction, target and point; false
    // on an empty clip.
    bool FireRound() override;
    // Sends the creature off at 10 units a second plus the owner's velocity; a short or not finite
    // report launches nothing.
    bool HandleHitMessage(const Tavik_Message* message) override;

    uint32_t GetChunkBufferSize() const override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const override;
    bool InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& /*reader*/) override { return true; }

protected:
    // The creature leaves the owner's gear as the round is fired.
    bool EnterState_Firing() override;
    // The reload shows the creature climbing back on, once per stay in Reloading.
    void UpdateAnimation() override;

private:
    uint8_t m_ucLockedOn = 0;
};
