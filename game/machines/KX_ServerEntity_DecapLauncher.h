// Level entity type 0x803D: a decapitator launcher.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_DecapLauncher : public Tavik_Entity_Server,
                                      public Tavik_EntityShell<KX_ServerEntity_DecapLauncher> {
public:
    static constexpr uint16_t kClassification = 0x803D;

    explicit KX_ServerEntity_DecapLauncher(uint32_t uGuid);
};
