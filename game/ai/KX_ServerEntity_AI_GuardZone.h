// Level entity type 0x8012: a zone that AI guards keep to.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_AI_GuardZone : public Tavik_Entity_Server,
                                     public Tavik_EntityShell<KX_ServerEntity_AI_GuardZone> {
public:
    static constexpr uint16_t kClassification = 0x8012;

    explicit KX_ServerEntity_AI_GuardZone(uint32_t uGuid);
};
