// The Daz Ezidiv bombs, client half, for both launched kinds, each keeping its own classification: it
// follows the server's updates with a trail that is made again whenever it dies.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ClientProjectileTrail.h"

struct Tavik_Message;

class KX_ClientEntity_SunLegionBomb : public KX_ClientEntity_Projectile {
public:
    static constexpr int32_t kRayTestBox = 9;
    static constexpr uint16_t kClassification = 0x802D;
    static constexpr uint32_t kTrailEffect = 0x0A817A68u;
    static constexpr uint16_t kTrailFlags = 15;

    explicit KX_ClientEntity_SunLegionBomb(const Tavik_Message& message);
    ~KX_ClientEntity_SunLegionBomb() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // anything else or without memory.
    static KX_ClientEntity_SunLegionBomb* Create(const Tavik_Message* message);

    // Replaces the projectile's update: the trail rides on the projectile.
    void Update() override;
    // Rays meet the predefined box 9 where the projectile is.
    const Tavik_Collision_Object* GetLOSTestBBOverride() const override;

    uint32_t GetTrailEffect() const { return m_xTrail.GetEffect(); }

private:
    KX_ClientProjectileTrail m_xTrail{kTrailEffect, kTrailFlags, KX_ClientProjectileTrail::Move::POSITION_AND_ORIENTATION,
                                      KX_ClientProjectileTrail::Renewal::REPLACE_WHEN_DEAD};
};
