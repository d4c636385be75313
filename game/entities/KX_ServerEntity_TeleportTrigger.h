// Level entity type 0x8032: a trigger that teleports what enters it.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_TeleportTrigger : public Tavik_Entity_Server,
                                        public Tavik_EntityShell<KX_ServerEntity_TeleportTrigger> {
public:
    static constexpr uint16_t kClassification = 0x8032;

    explicit KX_ServerEntity_TeleportTrigger(uint32_t uGuid);
};
