// The server base of everything lobbed that bounces and explodes on a fuse: the hand grenades, the micro
// mine and the fragment mortar's shell and bomblets. It gives the grenade its model, a random tumble
// while it flies, a fuse (2 s for a player's throw, 3 s for anyone else's), the rule that it lies still
// on the ground, and the standard detonation: an effect for everybody, a noise NPCs hear when a player
// threw it, and a blast through the damage system.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_Upgradeable_Object;

class KX_ServerEntity_Grenade : public KX_ServerEntity_Projectile {
public:
    static constexpr float kPlayerFuse = 2.0f;
    static constexpr float kOtherFuse = 3.0f;
    static constexpr uint32_t kExplosionEffect = 0xDCC6244B;
    static constexpr uint32_t kExplosionNoise = 1331;
    static constexpr float kExplosionNoiseRadius = 40.0f;
    static constexpr uint32_t kGrenadeWeaponID = 82;

    // The model hash names a loaded shape, else a skin posed with the shared rest animation.
    KX_ServerEntity_Grenade(uint32_t modelHash, uint32_t guid, uint16_t classification);
    ~KX_ServerEntity_Grenade() override;

    const KX_DamageBlock* GetResistance() const override { return &s_xResistance; }
    // The projectile's update, then the ground rule: lying on the floor it stops tumbling and other
    // bodies pass over it; airborne again after a stop it tumbles at a rate that grows with its speed.
    void Update() override;
    // The projectile's, then a fuse of 3 s unless a live player threw it.
    void SetFirerGuid(uint32_t guid) override;

    virtual uint32_t GetExplosionEffectHashID() const { return kExplosionEffect; }
    float GetBlastRadius() const override = 0;
    virtual KX_DamageBlock GetDamage() const = 0;
    // The standard detonation; a grenade explodes once.
    void TimerReachedZero() override;

    // Adds 5 to positive bullet damage and 1e30 to positive component-3 damage, so a shot sets it off.
    static const KX_DamageBlock s_xResistance;

protected:
    // A new spin rate about one axis, in [-5 pi, 5 pi) times the scale.
    static float RandomSpin(float scale);
    // Effect, noise (a player's grenade only) and blast at the body's position, after the grenade and
    // its twins are marked destroyed. False when it had already gone off.
    bool Detonate(uint32_t effect, uint32_t weaponID);
    // The save block of a grenade that is also upgradeable: a version word (0), the projectile's block and
    // the upgrades; a read gives the upgrades back to the thrower.
    uint32_t UpgradeableChunkBufferSize(const KX_Upgradeable_Object& upgrades);
    bool FillInUpgradeableChunkBuffer(Tavik_DataWriter& writer, const KX_Upgradeable_Object& upgrades);
    bool InitialiseUpgradeableFromChunkBuffer(Tavik_DataReader& reader, KX_Upgradeable_Object& upgrades);
};
