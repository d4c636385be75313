// Level entity type 44: a volume that fires after it has been entered a number of times.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_CountedVolumeTrigger : public Tavik_Entity_Server,
                                             public Tavik_EntityShell<KX_ServerEntity_CountedVolumeTrigger> {
public:
    static constexpr uint16_t kClassification = 44;

    explicit KX_ServerEntity_CountedVolumeTrigger(uint32_t uGuid);
};
