// Level entity type 0x8036: a trigger that fires when enough players are inside.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_PlayerCountTrigger : public Tavik_Entity_Server,
                                           public Tavik_EntityShell<KX_ServerEntity_PlayerCountTrigger> {
public:
    static constexpr uint16_t kClassification = 0x8036;

    explicit KX_ServerEntity_PlayerCountTrigger(uint32_t uGuid);
};
