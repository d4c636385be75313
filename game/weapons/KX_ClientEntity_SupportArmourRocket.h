// The support armour's rocket, client half: it follows the server's updates with a trail that is made
// again whenever it dies, and its flight sound.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ClientProjectileTrail.h"

struct Tavik_Message;

class KX_ClientEntity_SupportArmourRocket : public KX_ClientEntity_Projectile {
public:
    static constexpr int32_t kRayTestBox = 12;
    static constexpr uint16_t kClassification = 0x803E;
    static constexpr uint32_t kTrailEffect = 0x15800303u;
    static constexpr uint16_t kTrailFlags = 15;
    static constexpr uint32_t kFlightSound = 1385;

    explicit KX_ClientEntity_SupportArmourRocket(const Tavik_Message& message);
    // Stops the trail and destroys the flight sound.
    ~KX_ClientEntity_SupportArmourRocket() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // a shorter message or without memory.
    static KX_ClientEntity_SupportArmourRocket* Create(const Tavik_Message* message);

    // Replaces the projectile's update: the trail, then the flight sound, at the rocket.
    void Update() override;
    // Rays meet the predefined box 12 where the projectile is.
    const Tavik_Collision_Object* GetLOSTestBBOverride() const override;

    uint32_t GetTrailEffect() const { return m_xTrail.GetEffect(); }
    int32_t GetFlightSound() const { return m_iFlightSound; }

private:
    KX_ClientProjectileTrail m_xTrail{kTrailEffect, kTrailFlags, KX_ClientProjectileTrail::Move::POSITION_AND_ORIENTATION,
                                      KX_ClientProjectileTrail::Renewal::REPLACE_WHEN_DEAD};
    int32_t m_iFlightSound = -1;
};
