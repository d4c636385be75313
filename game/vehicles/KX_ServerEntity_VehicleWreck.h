// Level entity types 0x8044, 0x804C and 0x804D: the wreck of a vehicle, made as the type of its record.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_VehicleWreck : public Tavik_Entity_Server,
                                     public Tavik_EntityShell<KX_ServerEntity_VehicleWreck> {
public:
    // The classification is the type of the record the wreck is made for.
    KX_ServerEntity_VehicleWreck(uint32_t uGuid, uint16_t usClassification);

    // Makes the wreck for a level record of the given type and keeps the creation data at the
    // stream's position (a failed keep leaves the stream in error). Null when memory runs out.
    static KX_ServerEntity_VehicleWreck* CreateFromChunkBuffer(uint32_t uGuid, uint16_t usClassification,
                                                               Tavik_Chunk_Stream& xData);
};
