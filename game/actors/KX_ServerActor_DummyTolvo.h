// Level entity type 0x803B: a hologram decoy of the player's character.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerActor_DummyTolvo : public Tavik_Entity_Server, public Tavik_EntityShell<KX_ServerActor_DummyTolvo> {
public:
    static constexpr uint16_t kClassification = 0x803B;

    explicit KX_ServerActor_DummyTolvo(uint32_t uGuid);
};
