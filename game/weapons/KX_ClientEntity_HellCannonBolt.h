// The hell cannon's bolt, client half: it follows the server's updates with a trail; a trail that dies
// is not replaced.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ClientProjectileTrail.h"

struct Tavik_Message;

class KX_ClientEntity_HellCannonBolt : public KX_ClientEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x803A;
    static constexpr uint32_t kTrailEffect = 0x1A52EAB3u;
    static constexpr uint16_t kTrailFlags = 47;

    explicit KX_ClientEntity_HellCannonBolt(const Tavik_Message& message);
    ~KX_ClientEntity_HellCannonBolt() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // anything else or without memory.
    static KX_ClientEntity_HellCannonBolt* Create(const Tavik_Message* message);

    // Replaces the projectile's update: the trail rides on the projectile.
    void Update() override;

    uint32_t GetTrailEffect() const { return m_xTrail.GetEffect(); }

private:
    KX_ClientProjectileTrail m_xTrail{kTrailEffect, kTrailFlags, KX_ClientProjectileTrail::Move::POSITION_AND_ORIENTATION,
                                      KX_ClientProjectileTrail::Renewal::CREATE_THEN_MOVE};
};
