// Level entity type 0x803E: a rocket of the support armour.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_SupportArmourRocket : public KX_ServerEntity_Projectile,
                                            public Tavik_EntityShell<KX_ServerEntity_SupportArmourRocket> {
public:
    static constexpr uint16_t kClassification = 0x803E;

    // The speed a rocket leaves its tube at.
    static constexpr float s_fLaunchVelocity = 20.0f;

    explicit KX_ServerEntity_SupportArmourRocket(uint32_t uGuid);

    // The entity whose head the rocket follows (999 none); the shell keeps it for the rocket's homing.
    void SetTargetGuid(uint32_t guid) { m_uTargetGuid = guid; }
    uint32_t GetTargetGuid() const { return m_uTargetGuid; }

private:
    uint32_t m_uTargetGuid = 999;
};
