// Level entity type 0x8014: a placed micro mine.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_MicroMine : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8014;

    explicit KX_ServerEntity_MicroMine(uint32_t uGuid);

    using Tavik_Entity_Server::InitialiseFromChunkBuffer;
    // Reads the creation data at the stream's position; false when it could not.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
