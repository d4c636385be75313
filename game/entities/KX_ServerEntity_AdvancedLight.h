// Level entity type 17: a light with the game's extra settings, in place of the engine's light.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_AdvancedLight : public Tavik_Entity_Server,
                                      public Tavik_EntityShell<KX_ServerEntity_AdvancedLight> {
public:
    static constexpr uint16_t kClassification = 17;

    explicit KX_ServerEntity_AdvancedLight(uint32_t uGuid);
};
