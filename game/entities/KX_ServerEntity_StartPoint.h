// Level entity type 41: a place where players can start, in place of the engine's start point.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entities/Tavik_ServerEntity_StartPoint.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_StartPoint : public Tavik_ServerEntity_StartPoint {
public:
    static constexpr uint16_t kClassification = 41;

    explicit KX_ServerEntity_StartPoint(uint32_t uGuid);

    // Makes the entity for a level record and reads the creation data at the stream's position (a
    // failed read leaves the stream in error). Null when memory runs out.
    static KX_ServerEntity_StartPoint* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
