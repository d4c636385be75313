// The trigger finger of one NPC: behaviours give it one command at a time (a burst, a burst meant to
// miss, a burst at any entity, a panic burst, a grenade throw) plus the instant melee blow and rocket.
// It takes one of the team's shoot slots for a burst, refuses to fire through a team-mate (and asks the
// team-mate to move), aims the weapon every update, watches the burst until the weapon has fired it,
// reloads when sensible and reports the outcome in a status word behaviours poll. It also mans a gun
// emplacement and turns it towards the target within its limits.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;
class KX_ServerEntity_GunEmplacement;
class KX_ServerEntity_PhysicalObject;
class KX_Weapon;

class KX_AI_Weapon_Manager {
public:
    enum Command : int32_t {
        COMMAND_NONE = 0,
        COMMAND_BURST = 1,
        COMMAND_BURST_TO_MISS = 2,
        COMMAND_BURST_AT_ENTITY = 3,
        COMMAND_PANIC_BURST = 4,
        COMMAND_GRENADE = 5,
    };
    enum Status : int32_t {
        STATUS_NONE = 0,
        STATUS_RUNNING = 1,
        STATUS_BURST_DONE = 2,
        STATUS_GRENADE_THROWN = 3,
        STATUS_MATE_IN_THE_WAY = 4,
        STATUS_FAILED = 5,
    };
    static constexpr int32_t kCommandPanicBurst = COMMAND_PANIC_BURST;
    static constexpr uint32_t FLAG_GRENADE_RELEASED = 0x80000000u;
    static constexpr uint32_t FLAG_AIM_AT_POSITION = 0x40000000u;
    static constexpr float s_fMaxGrenadeSpeed = 30.0f;
    static constexpr float kMeleeHitDelay = 0.35f;
    static constexpr float kReloadCheckPeriod = 2.0f;
    static constexpr float kGrenadeReleaseTime = 1.0f;
    static constexpr float kGrenadeFinishTime = 2.0f;
    static constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
    static constexpr uint32_t kWeaponTypeSniperRifle = 10;
    static constexpr uint32_t kWeaponTypeSupportArmourCannon = 20;
    static constexpr uint32_t kMeleeWeaponId = 79;
    static constexpr int32_t kHeavyHitterCharType = 25;
    static constexpr uint32_t ANIM_REQUEST_CROUCHED = 0;
    static constexpr uint32_t ANIM_REQUEST_THROW = 40;
    static constexpr uint32_t ANIM_REQUEST_MELEE = 42;

    void SetOwner(KX_AI_System* owner) { m_pxOwner = owner; }
    // The NPC's own weapon, which the NPC actor owns and hands over again whenever it changes; without one
    // the actor's weapon is taken up at the next update.
    void SetWeapon(KX_Weapon* weapon) { m_pxOwnWeapon = weapon; }
    // The weapon in use: the manned gun's while the NPC holds the gun, otherwise his own.
    KX_Weapon* GetWeapon() const { return CurrentWeapon(); }
    // True when it has its owner.
    bool VerifySystem() const { return m_pxOwner != nullptr; }
    void Update();
    // The target GUID a becomes b, or b becomes a.
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b);

    // Each does nothing while a command is in progress. The position may be null.
    void ShootBurst(uint32_t target, const Tavik_Vector_3* position);
    void ShootBurstAtEntity(uint32_t target, const Tavik_Vector_3* position);
    void PanicShootBurst();
    void ThrowGrenade(const Tavik_Vector_3& position);
    // Only the support armour's cannon fires rockets; no command is started.
    void FireRocket(const Tavik_Vector_3& position);
    void MeleeAttack();
    // Stops bursts (a panic burst only when asked); other commands keep running.
    void AbortShootCommands(bool alsoPanic);
    void AbortAllCommands();
    // Mans a gun emplacement: while the NPC holds it, the weapon its holder gets from it is the one used.
    // A gun that goes, or that another user takes over, leaves the NPC his own weapon at once; the link
    // itself lasts until FinishedWithGunEmplacement.
    void UseGunEmplacement(uint32_t guid);
    void FinishedWithGunEmplacement(uint32_t guid);
    void SetWeaponTargetPosition(const Tavik_Vector_3& position);
    const Tavik_Vector_3& GetWeaponTargetPosition() const { return m_xWeaponTargetPosition; }
    // The point the current or last burst was told to aim at (zero when it was given none).
    const Tavik_Vector_3& GetGivenPosition() const { return m_xGivenPosition; }
    float GetBurstPauseTime() const;
    // True when a team-mate stands in the line of fire; each such team-mate is asked to move.
    bool CheckForAndWarnGuysInTheWay(uint32_t target);

    // Where the muzzle is (or the eye, for a sniper rifle); the movement position raised otherwise.
    void CalculateWeaponPosition();
    void AimWeaponToMiss(const KX_ServerEntity_PhysicalObject* target);
    void AimWeaponFromAnim();
    void UpdateThrowGrenade();
    void SetLaunchVelocityAndPositionForGrenade(const Tavik_Vector_3& target, Tavik_Vector_3& velocity,
                                                Tavik_Vector_3& position);
    void SetEmplacementOrientation();

    int32_t GetStatus() const { return m_iStatus; }
    int32_t GetCommand() const { return m_iCommand; }
    uint32_t GetTargetGuid() const { return m_uTargetGuid; }
    // The shot target (999 none), which the weapon and a manned gun aim at.
    void SetTargetGuid(uint32_t guid) { m_uTargetGuid = guid; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetEmplacementGuid() const { return m_uEmplacementGuid; }
    const Tavik_Vector_3& GetAimDirection() const { return m_xAimDirection; }
    const Tavik_Vector_3& GetWeaponPosition() const { return m_xWeaponPosition; }
    float GetGrenadeTime() const { return m_fGrenadeTime; }
    // Local scaled time of its last attack (far in the past before any).
    float GetLastAttackTime() const { return m_fLastAttackTime; }
    void SetLastAttackTime(float time) { m_fLastAttackTime = time; }
    // How many times its shooting was called off.
    uint32_t GetAbortCount() const { return m_uAbortCount; }
    // The last grenade's launch (for the log and tests).
    const Tavik_Vector_3& GetLastGrenadeVelocity() const { return m_xLastGrenadeVelocity; }

private:
    bool RequestSlot();
    void ReleaseSlot();
    void EndCommand(int32_t status);
    bool StartBurst(int32_t command, uint32_t target, const Tavik_Vector_3* position, uint32_t rounds);
    void UpdateShootBurst(bool toMiss);
    void UpdateShootAtEntity();
    void UpdateMelee();
    void UpdateReload(KX_Weapon& weapon);
    Tavik_Vector_3 OwnPosition() const;
    Tavik_Vector_3 ForwardAxis() const;
    // The linked gun while the NPC holds it; null when there is no link, the gun has gone or another
    // holds it. Looked up at each use: the gun builds a new weapon for every holder and destroys it when
    // it goes or changes hands, so nothing of it is kept from one use to the next.
    KX_ServerEntity_GunEmplacement* HeldEmplacement() const;
    // The manned gun's weapon while the NPC holds the gun, otherwise his own.
    KX_Weapon* CurrentWeapon() const;

    KX_AI_System* m_pxOwner = nullptr;
    KX_Weapon* m_pxOwnWeapon = nullptr;
    int32_t m_iStatus = STATUS_NONE;
    int32_t m_iCommand = COMMAND_NONE;
    uint32_t m_uTargetGuid = 999;
    Tavik_Vector_3 m_xGivenPosition;
    Tavik_Vector_3 m_xAimDirection;
    Tavik_Vector_3 m_xWeaponPosition;
    uint32_t m_uEmplacementGuid = 999;
    float m_fReloadCheckTimer = 0.0f;
    float m_fGrenadeTime = 0.0f;
    float m_fMeleeHitTimer = 0.0f;
    uint32_t m_uMeleeTargetGuid = 999;
    float m_fLastAttackTime = -1.0e9f;
    uint32_t m_uFlags = 0;
    uint32_t m_uAbortCount = 0;
    Tavik_Vector_3 m_xLastGrenadeVelocity;
    Tavik_Vector_3 m_xWeaponTargetPosition;
};
