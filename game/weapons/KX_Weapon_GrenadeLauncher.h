// The grenade launcher (weapon 9): it lobs fragment mortar shells that burst into bomblets. The firing
// copy only spends a round and reports where it left the muzzle and what auto-aim holds; the server's
// copy solves an arc to that target under the shell's half gravity and launches the shell with a fuse
// that bursts it over the target. The rifle's underslung launcher is the same weapon with upgrades.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_WeaponID.h"

class KX_Weapon_GrenadeLauncher : public virtual KX_Weapon {
public:
    static constexpr uint32_t s_uClipSize = 6;
    static constexpr float s_fRange = 0.0f;
    static constexpr float s_fReloadTime = 1.5f;
    static constexpr float s_fRateOfFire = 1.5f;
    static constexpr float s_fMaxRecoil = 0.0f;
    static constexpr float s_fRecoilIncreasePerRound = 0.0f;
    static constexpr float s_fRecoilCoolOffRate = 0.0f;
    static constexpr float s_fIdealCombatRange = 17.0f;
    static constexpr float s_fMaxCombatRange = 25.0f;
    static constexpr float s_fNPCBurstPause = 3.5f;
    static constexpr float s_fBaseLaunchSpeed = 20.0f;
    static constexpr uint32_t kSkin = 0xAA854794u;
    static constexpr uint32_t kMuzzleFlashEffect = 0x4CC3EA8Cu;
    static constexpr uint16_t kShellType = 0x801F;
    static constexpr uint32_t kNumBomblets = 5;
    static constexpr int32_t kRumbleEffect = 2;
    // The arc search gives up at this speed; the shell then leaves along the default arc.
    static constexpr float kMaxSearchSpeed = 100.0f;
    static constexpr float kSearchSpeedStep = 8.0f;
    // Without a target the shell flies this long.
    static constexpr float kDefaultFlightTime = 1.5f;
    // The fuse runs this much longer than the flight, so a shell that falls short still bursts.
    static constexpr float kFuseMargin = 1.1f;
    // The aim point is lifted above the target (y points down): from its body, or from its auto-aim point.
    static constexpr float kBodyAimLift = 4.0f;
    static constexpr float kAimPointLift = 2.0f;
    static constexpr float kDistanceToSpeed = 0.75f;
    // How far ahead of where the weapon is held its muzzle lies, for owners whose model has no muzzle marker.
    static constexpr float kMuzzleReach = 1.0f;

    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axWeaponSounds[NUM_BASE_STATES];
    // Every entity auto-aim may pick, kept beside the general list; the rifle searches it while the
    // launcher below it is selected.
    static Tavik_Hashed_List<KX_ClientEntity_HittableObject> s_xGrenadeLauncherTargetList;

    // The launcher's sound and model tables; the underslung form replaces them after.
    explicit KX_Weapon_GrenadeLauncher(uint32_t ownerGuid);
    ~KX_Weapon_GrenadeLauncher() override = default;

    uint32_t GetAnimState(bool alternative) const override { return alternative ? 2u : 1u; }
    // The local player's reserve is his pack's launcher shells (0 without a pack); every other copy,
    // the server's included, has an endless one and never touches a pack of the same GUID.
    uint32_t GetAmmoInInventory() const override;
    void SetAmmoInInventory(uint32_t rounds) override;
    uint32_t GetClipSize() const override { return s_uClipSize; }
    float GetRange() const override { return s_fRange; }
    float GetReloadTime() const override { return s_fReloadTime; }
    float GetRateOfFire() const override { return s_fRateOfFire; }
    float GetMaxRecoil() const override { return s_fMaxRecoil; }
    float GetRecoilIncreasePerRound() const override { return s_fRecoilIncreasePerRound; }
    uint32_t GetType() const override { return KX_WEAPON_GRENADE_LAUNCHER; }
    uint32_t GetSkinHash() const override { return kSkin; }
    const KX_DamageBlock* GetDamage() const override { return &s_xDamage; }
    float GetRecoilCoolOffRate() const override { return s_fRecoilCoolOffRate; }
    float GetIdealCombatRange() const override { return s_fIdealCombatRange; }
    float GetMaxCombatRange() const override { return s_fMaxCombatRange; }
    // One round; the draw keeps the shared generator in step with the other launchers.
    int32_t GetNPCBurstLength() const override;
    float GetNPCBurstPause() const override { return s_fNPCBurstPause; }
    uint32_t GetMuzzleFlashEffectHash() const override { return kMuzzleFlashEffect; }
    virtual uint32_t GetNumBomblets() const { return kNumBomblets; }
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    int32_t GetRecoilRumbleTemplate() const override { return kRumbleEffect; }

    // Spends a round and reports the launch point and the auto-aim target (0x8049); false on an empty clip.
    bool FireRound() override;
    // Solves the arc and launches the shell; a report that is short or not finite launches nothing.
    bool HandleHitMessage(const Tavik_Message* message) override;

    // Where a shell for this target leaves and how fast, and how long it flies. Without a target the
    // default arc along the weapon's tilted forward axis. Exposed for the server's launch and its tests.
    struct Launch {
        Tavik_Vector_3 m_xVelocity;
        Tavik_Vector_3 m_xAimPoint;
        float m_fFlightTime = kDefaultFlightTime;
        bool m_bHasTarget = false;
    };
    Launch SolveLaunch(const Tavik_Vector_3& launchPoint, uint32_t targetGuid) const;
    // The speeds the arc search asks about, in order, for a target d away and h below (+y down); the
    // last one reached, or none. Half the world's gravity applies during the search.
    static bool FindLaunchSpeed(float distance, float height, float& speed, float& elevation);

    // Adds the entity to the launcher's list once; removal takes it off.
    static void AddToGrenadeLauncherTargetList(KX_ClientEntity_HittableObject* target);
    static void RemoveFromGrenadeLauncherTargetList(KX_ClientEntity_HittableObject* target);

};
