// Level entity type 7: a static object, filled from its chunk buffer.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_StaticObject : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 7;

    explicit KX_ServerEntity_StaticObject(uint32_t uGuid);

    using Tavik_Entity_Server::InitialiseFromChunkBuffer;
    // Reads the creation data at the stream's position; false when it could not.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // Static objects built in place for other kinds (corpses, shields) take those kinds' types.
    void SetEntityClassification(uint16_t usClassification) { m_usClassification = usClassification; }
    // Collisions off: nothing collides with the object.
    void SetNoCollisionsFlag(bool bNoCollisions) { m_bNoCollisions = bNoCollisions; }
    bool GetNoCollisionsFlag() const { return m_bNoCollisions; }

private:
    Tavik_EntityCreationData m_xCreationData;
    bool m_bNoCollisions = false;
};
