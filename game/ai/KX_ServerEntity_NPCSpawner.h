// Level entity type 0x8023: a spawner that makes NPCs from templates.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_NPCSpawner : public Tavik_Entity_Server, public Tavik_EntityShell<KX_ServerEntity_NPCSpawner> {
public:
    static constexpr uint16_t kClassification = 0x8023;

    explicit KX_ServerEntity_NPCSpawner(uint32_t uGuid);
};
