// Level entity type 19: a door that opens and closes.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_Door : public Tavik_Entity_Server, public Tavik_EntityShell<KX_ServerEntity_Door> {
public:
    static constexpr uint16_t kClassification = 19;

    explicit KX_ServerEntity_Door(uint32_t uGuid);
};
