// The bombs the Daz Ezidiv soldiers of the enemy waves drop: a skinned bomb that falls by its own gentle
// acceleration up to a terminal speed (the dynamics add no gravity), passes through other moving bodies,
// turns its nose along its path and bursts at its first contact or when shot. The base burst deals no
// damage; the launched kinds add theirs.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_SunLegionBomb : public KX_ServerEntity_Projectile {
public:
    static constexpr uint32_t kSkin = 0x1471DF14u;
    static constexpr uint32_t kBurstEffect = 0xDCC6244Bu;
    static constexpr int32_t kBox = 4;

    ~KX_ServerEntity_SunLegionBomb() override;

    // The projectile's update, then the burst on contact, or the fall speed grown and the nose turned.
    void Update() override;
    bool ShouldOrientToLaunchDir() const override { return true; }
    // The burst effect and the bomb's end; once.
    void TimerReachedZero() override;

    float GetFallAcceleration() const { return m_fFallAcceleration; }
    float GetMaxFallSpeed() const { return m_fMaxFallSpeed; }

protected:
    KX_ServerEntity_SunLegionBomb(uint32_t guid, uint16_t classification, float fallAcceleration, float maxFallSpeed);
    // The base burst; false when the bomb had already burst.
    bool Burst();

    float m_fFallAcceleration = 3.0f;
    float m_fMaxFallSpeed = 5.0f;
};
