// Level entity type 20: a volume that fires its messages when entered.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_AdvancedVolumeTrigger : public Tavik_Entity_Server,
                                              public Tavik_EntityShell<KX_ServerEntity_AdvancedVolumeTrigger> {
public:
    static constexpr uint16_t kClassification = 20;

    explicit KX_ServerEntity_AdvancedVolumeTrigger(uint32_t uGuid);
};
