// Level entity type 33: the client half of a placed particle effect.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_Chunk_Stream;

class Tavik_ClientEntity_PFX_Effect : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 33;

    // Takes the GUID the entity system holds for the record being processed (NextClientGuid) and reads
    // the creation data at the stream's position.
    explicit Tavik_ClientEntity_PFX_Effect(Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
