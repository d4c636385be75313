// The NPC mortar's round, client half: it follows the server's updates with a trail that is moved by
// position and then orientation each frame; a trail that dies is not replaced.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ClientProjectileTrail.h"

struct Tavik_Message;

class KX_ClientEntity_NPCMortar : public KX_ClientEntity_Projectile {
public:
    static constexpr int32_t kRayTestBox = 9;
    static constexpr uint16_t kClassification = 0x8048;
    static constexpr uint32_t kTrailEffect = 0xF6C29ED9u;
    static constexpr uint16_t kTrailFlags = 47;

    explicit KX_ClientEntity_NPCMortar(const Tavik_Message& message);
    ~KX_ClientEntity_NPCMortar() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // anything else or without memory.
    static KX_ClientEntity_NPCMortar* Create(const Tavik_Message* message);

    // Replaces the projectile's update: the trail rides on the projectile.
    void Update() override;
    // Rays meet the predefined box 9 where the projectile is.
    const Tavik_Collision_Object* GetLOSTestBBOverride() const override;

    uint32_t GetTrailEffect() const { return m_xTrail.GetEffect(); }

private:
    KX_ClientProjectileTrail m_xTrail{kTrailEffect, kTrailFlags, KX_ClientProjectileTrail::Move::POSITION_THEN_ORIENTATION,
                                      KX_ClientProjectileTrail::Renewal::CREATE_OR_MOVE};
};
