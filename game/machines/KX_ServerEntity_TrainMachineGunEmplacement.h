// Level entity type 0x8026: a machine gun mounted on a train.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class KX_ServerEntity_TrainMachineGunEmplacement : public Tavik_Entity_Server,
                                                   public Tavik_EntityShell<KX_ServerEntity_TrainMachineGunEmplacement> {
public:
    static constexpr uint16_t kClassification = 0x8026;

    explicit KX_ServerEntity_TrainMachineGunEmplacement(uint32_t uGuid);
};
