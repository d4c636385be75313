// The patrol boat's mortar shell, client half: its launch is heard within 200 units of where it left
// the boat, and a trail follows it by position; a trail that dies is not replaced. (The boat's bomblets
// have no class of their own.)
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ClientProjectileTrail.h"

struct Tavik_Message;

class KX_ClientEntity_BoatMortarShell : public KX_ClientEntity_Projectile {
public:
    static constexpr int32_t kRayTestBox = 9;
    static constexpr uint16_t kClassification = 0x803F;
    static constexpr uint32_t kTrailEffect = 0xF6C29ED9u;
    static constexpr uint16_t kTrailFlags = 47;
    static constexpr uint32_t kLaunchSound = 1373;
    static constexpr float kLaunchSoundRadius = 200.0f;

    // Plays the launch sound once, at the launch position.
    KX_ClientEntity_BoatMortarShell(const Tavik_Message& message, const Tavik_Vector_3& launchPosition);
    ~KX_ClientEntity_BoatMortarShell() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // anything else or without memory.
    static KX_ClientEntity_BoatMortarShell* Create(const Tavik_Message* message);

    // The projectile's update, then the trail.
    void Update() override;
    // Rays meet the predefined box 9 where the projectile is.
    const Tavik_Collision_Object* GetLOSTestBBOverride() const override;

    uint32_t GetTrailEffect() const { return m_xTrail.GetEffect(); }

private:
    KX_ClientProjectileTrail m_xTrail{kTrailEffect, kTrailFlags, KX_ClientProjectileTrail::Move::POSITION_ONLY,
                                      KX_ClientProjectileTrail::Renewal::CREATE_OR_MOVE};
};
