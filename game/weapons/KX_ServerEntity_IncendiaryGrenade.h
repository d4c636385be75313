// Level entity type 0x802E: a thrown incendiary grenade.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_IncendiaryGrenade : public KX_ServerEntity_Projectile,
                                          public Tavik_EntityShell<KX_ServerEntity_IncendiaryGrenade> {
public:
    static constexpr uint16_t kClassification = 0x802E;

    explicit KX_ServerEntity_IncendiaryGrenade(uint32_t uGuid);
};
