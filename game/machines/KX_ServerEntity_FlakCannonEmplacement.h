// Level entity type 0x800B: a flak cannon that a player can man.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_FlakCannonEmplacement : public Tavik_Entity_Server,
                                              public Tavik_EntityShell<KX_ServerEntity_FlakCannonEmplacement> {
public:
    static constexpr uint16_t kClassification = 0x800B;

    explicit KX_ServerEntity_FlakCannonEmplacement(uint32_t uGuid);
};
