// Level entity type 0x804E: a traitor virud.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerVehicle_TraitorVirud : public Tavik_Entity_Server,
                                      public Tavik_EntityShell<KX_ServerVehicle_TraitorVirud> {
public:
    static constexpr uint16_t kClassification = 0x804E;

    explicit KX_ServerVehicle_TraitorVirud(uint32_t uGuid);
};
