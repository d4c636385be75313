// Level entity type 0x8039: a hell cannon that a player can man.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_HellCannonEmplacement : public Tavik_Entity_Server,
                                              public Tavik_EntityShell<KX_ServerEntity_HellCannonEmplacement> {
public:
    static constexpr uint16_t kClassification = 0x8039;

    explicit KX_ServerEntity_HellCannonEmplacement(uint32_t uGuid);
};
