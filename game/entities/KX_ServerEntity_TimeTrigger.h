// Level entity type 1: a countdown trigger, in place of the engine's time trigger.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_TimeTrigger : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 1;

    // Reads the creation data at the stream's position (a failed read leaves the stream in error).
    KX_ServerEntity_TimeTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
