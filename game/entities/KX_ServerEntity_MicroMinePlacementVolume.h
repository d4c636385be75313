// Level entity type 0x801B: a volume where micro mines can be placed.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_MicroMinePlacementVolume : public Tavik_Entity_Server,
                                                 public Tavik_EntityShell<KX_ServerEntity_MicroMinePlacementVolume> {
public:
    static constexpr uint16_t kClassification = 0x801B;

    explicit KX_ServerEntity_MicroMinePlacementVolume(uint32_t uGuid);
};
