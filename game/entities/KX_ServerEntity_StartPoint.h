// Level entity type 41: a place where players can start, in place of the engine's start point.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "engine/entities/Tavik_ServerEntity_StartPoint.h"

class KX_ServerEntity_StartPoint : public Tavik_ServerEntity_StartPoint,
                                   public Tavik_EntityShell<KX_ServerEntity_StartPoint> {
public:
    static constexpr uint16_t kClassification = 41;

    explicit KX_ServerEntity_StartPoint(uint32_t uGuid);

    // The game's start point, not the engine's, is made for a record and keeps its data.
    using Tavik_EntityShell<KX_ServerEntity_StartPoint>::CreateFromChunkBuffer;
    using Tavik_EntityShell<KX_ServerEntity_StartPoint>::GetCreationData;
};
