// Level entity type 0x8023: a spawner that makes NPCs from templates.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_NPCSpawner : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8023;

    explicit KX_ServerEntity_NPCSpawner(uint32_t uGuid);

    // Makes the entity for a level record and reads the creation data at the stream's position (a
    // failed read leaves the stream in error). Null when memory runs out.
    static KX_ServerEntity_NPCSpawner* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
