// Level entity type 0x8035: a zovadaz gun that a player can man.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_ZovadazEmplacement : public Tavik_Entity_Server,
                                           public Tavik_EntityShell<KX_ServerEntity_ZovadazEmplacement> {
public:
    static constexpr uint16_t kClassification = 0x8035;

    explicit KX_ServerEntity_ZovadazEmplacement(uint32_t uGuid);
};
